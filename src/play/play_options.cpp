/*
 * Declares the command line of pctune-play and turns its arguments into PlayOptions. CLI11 writes
 * each value straight into the options object, checks it against its validator, and enforces which
 * options may stand together. The result holds either the filled options or just an exit status.
 */
#include "play/play_options.h"

#include <CLI/CLI.hpp>

#include <string>

#include "play/output_target.h"
#include "tune/command_line.h"

namespace play {

ParsedOptions parse_play_options(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    // CLI11 keeps references to these members until parsing is over, so the object has to outlive
    // the parse; members whose option is absent keep their defaults.
    PlayOptions options;
    tune::CommandLine command_line("pctune-play",
                                   "Plays a pctune music file through the sound device, or saves it as a sound "
                                   "file, exactly as pctune plays it.");
    CLI::App& app = command_line.app();
    app.footer("Exit status: 0 done, 1 a file that cannot be played or written, 2 bad usage.");
    CLI::Option* output = app.add_option("-o,--output", options.output,
                                         "write the sound to FILE instead of playing it; the format follows the "
                                         "extension (.wav, .flac, .ogg, ...); - writes WAV to standard output")
                              ->type_name("FILE")
                              ->check(CLI::Validator(empty_output_problem, ""));
    app.add_option("--rate", options.sample_rate,
                   "sample rate of the written sound (default " + std::to_string(machine::default_sample_rate) + ")")
        ->type_name("HZ")
        ->check(CLI::Range(8000, 192000))
        ->needs(output);
    app.add_option("-D,--device", options.device,
                   "the ALSA device to play through, named as for aplay -D (default: default)")
        ->type_name("NAME");
    app.add_flag("--check", options.check,
                 "read the whole file without sounding it: nothing is said of a playable file, otherwise one "
                 "line FILE:LINE:COLUMN says what is wrong")
        ->excludes(output);
    app.add_option("MUSIC-FILE", options.music_file, "the music file")->required();
    // A status here means the run is over, so no options are handed back.
    if (std::optional<int> status = command_line.parse(arguments, out, err)) return {std::nullopt, *status};
    return {options, tune::exit_done};
}

}  // namespace play
