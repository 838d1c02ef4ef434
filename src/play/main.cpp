// pctune-play: a music file played or saved as sound, without the dialogue.
#include "play/play_command.h"
#include "play/play_options.h"

int main(int argc, char** argv) {
    play::ParsedOptions parsed = play::parse_play_options(argc, argv);
    if (!parsed.options) return parsed.exit_status;
    return play::run_play_command(*parsed.options);
}
