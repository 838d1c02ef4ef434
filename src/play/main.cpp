// pctune-play: a music file played or saved as sound, without the dialogue.
#include <iostream>
#include <string>
#include <vector>

#include "play/play_command.h"

int main(int argc, char** argv) {
    return play::run_command(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
