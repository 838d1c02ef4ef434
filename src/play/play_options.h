#pragma once

#include <optional>
#include <string>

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
// more to do: 0 after --help or --version (printed on standard output), 2
// after a usage error (said on standard error).
struct ParsedOptions {
    std::optional<PlayOptions> options;
    int exit_status = 0;
};

ParsedOptions parse_play_options(int argc, const char* const* argv);

}  // namespace play
