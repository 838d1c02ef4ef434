// pctune-play: a music file played or saved as sound, without the dialogue.
#include <cstdio>
#include <exception>

#include "play/play_command.h"
#include "play/play_options.h"

int main(int argc, char** argv) {
    play::ParsedOptions parsed = play::parse_play_options(argc, argv);
    if (!parsed.options) return parsed.exit_status;
    try {
        return play::run_play_command(*parsed.options);
    } catch (const std::exception& error) {
        // Not a problem of the file or the command line: say so plainly.
        std::fprintf(stderr, "pctune-play: internal error: %s\n", error.what());
        return 70;
    }
}
