#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "machine/sample_rate.h"

namespace play {

struct PlayOptions {
    std::string music_file;
    std::string output;  // empty: play; "-": WAV on standard output
    int sample_rate = machine::default_sample_rate;
    bool check = false;
    std::string device = "default";  // the ALSA device played through
};

// The options of a command line, or the exit status when there is nothing
// more to do: done after --help or --version (printed on out), usage after
// a usage error (said on err).
struct ParsedOptions {
    std::optional<PlayOptions> options;
    int exit_status = 0;
};

// The arguments start with the program's name.
ParsedOptions parse_play_options(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace play
