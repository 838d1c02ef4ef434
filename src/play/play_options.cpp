#include "play/play_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <string>

#include "play/option_values.h"
#include "play/output_target.h"
#include "tune/command_line.h"

namespace play {

ParsedOptions parse_play_options(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    PlayOptions options;
    tune::CommandLine command_line("pctune-play",
                                   "Plays pctune music files through the sound device, or saves them as sound, "
                                   "exactly as pctune plays them.");
    CLI::App& app = command_line.app();
    app.footer(
        "Exit status: 0 done (or stopped by a key), 1 a file that cannot be played or written, or a sound device "
        "that cannot be opened or fails, 2 bad usage, 70 an internal error, 128+N ended by signal N.");
    CLI::Option* output = app.add_option("-o,--output", options.output,
                                         "write the sound to FILE instead of playing it; the format follows the "
                                         "extension (.wav, .flac, .ogg, ...); - writes WAV to standard output; "
                                         "a folder takes FOLDER/NAME.wav for each file")
                              ->type_name("FILE")
                              ->check(CLI::Validator(empty_output_problem, ""));
    app.add_option("--rate", options.sample_rate,
                   "sample rate of the written sound (default " + std::to_string(machine::default_sample_rate) + ")")
        ->type_name("HZ")
        ->transform(tune::whole_number_in(8000, 192000))
        ->needs(output);
    app.add_option("-D,--device", options.device,
                   "the ALSA device to play through, named as for aplay -D (default: default)")
        ->type_name("NAME");
    app.add_flag("-q,--quiet", options.quiet, "show no progress line");
    app.add_option("--repeat", options.repeat, "play the list N times; 0: until a key or a signal (default 1)")
        ->type_name("N")
        ->transform(tune::whole_number_in(0, 1000000));
    app.add_option("--volume", options.volume, "the loudness, 0 to 100 percent of the full level (default 100)")
        ->type_name("PERCENT")
        ->transform(tune::whole_number_in(0, 100));
    std::string start;
    std::string length;
    app.add_option("--start", start, "begin each tune at TIME (m:ss or seconds), snapped to a tick")
        ->type_name("TIME")
        ->check(time_value());
    app.add_option("--length", length, "play only TIME of each tune (m:ss or seconds), snapped to a tick")
        ->type_name("TIME")
        ->check(time_value());
    CLI::Option* check =
        app.add_flag("--check", options.check,
                     "read the files whole without sounding them: nothing is said of a playable file, of each "
                     "other one line FILE:LINE:COLUMN says what is wrong")
            ->excludes(output);
    CLI::Option* notes = app.add_flag("--notes", options.notes,
                                      "print the tune as a table, a row for each token (repeats collapsed), "
                                      "without sounding it")
                             ->excludes(output)
                             ->excludes(check);
    std::string format = "text";
    app.add_option("--format", format, "the table of --notes as text (default) or csv")
        ->type_name("text|csv")
        ->transform(tune::one_of({"text", "csv"}))
        ->needs(notes);
    app.add_option("MUSIC-FILE", options.music_files, "the music files, played in order; - is standard input")
        ->type_name("")
        ->required();
    if (std::optional<int> status = command_line.parse(arguments, out, err)) return {std::nullopt, *status};
    if (std::count(options.music_files.begin(), options.music_files.end(), "-") > 1) {
        return {std::nullopt, command_line.usage_error(err, "- is named twice; standard input can be read only once")};
    }
    if (options.repeat == 0 && (!options.output.empty() || options.check || options.notes)) {
        return {std::nullopt, command_line.usage_error(err, "--repeat 0 plays without end: only when playing")};
    }
    if (!start.empty()) options.start_tick = *time_in_ticks(start);
    if (!length.empty()) options.length_ticks = time_in_ticks(length);
    options.notes_format = format == "csv" ? NotesFormat::csv : NotesFormat::text;
    return {options, tune::exit_done};
}

}  // namespace play
