#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "machine/sample_rate.h"

namespace play {

enum class NotesFormat { text, csv };

struct PlayOptions {
    std::vector<std::string> music_files;  // in the order played; "-" is standard input
    std::string output;                    // empty: play; "-": WAV on standard output
    int sample_rate = machine::default_sample_rate;
    bool check = false;
    std::string device = "default";             // the ALSA device played through
    bool quiet = false;                         // no progress line
    int repeat = 1;                             // times the list is played; 0: until stopped
    int volume = 100;                           // percent of the synthesis' full amplitude
    std::uint64_t start_tick = 0;               // where each tune's part begins
    std::optional<std::uint64_t> length_ticks;  // how long it lasts; none: to the end
    bool notes = false;                         // the tune's table instead of its sound
    NotesFormat notes_format = NotesFormat::text;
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
