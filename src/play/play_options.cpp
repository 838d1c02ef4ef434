#include "play/play_options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <string>

#include "play/version.h"

namespace play {

ParsedOptions parse_play_options(int argc, const char* const* argv) {
    PlayOptions options;
    CLI::App app{
        "Plays a pctune music file through the sound device, or saves it as a sound\nfile, exactly as "
        "pctune plays it.",
        "pctune-play"};
    app.footer("Exit status: 0 done, 1 a file that cannot be played or written, 2 bad usage.");
    app.set_version_flag("--version", std::string("pctune-play ") + pctune_version);
    CLI::Option* output = app.add_option("-o,--output", options.output,
                                         "Write the sound to FILE instead of playing it; the\nformat follows the "
                                         "extension (.wav, .flac, .ogg,\n...); - writes WAV to standard output")
                              ->type_name("FILE");
    app.add_option("--rate", options.sample_rate,
                   "Sample rate of the written sound (default " + std::to_string(machine::default_sample_rate) + ")")
        ->type_name("HZ")
        ->check(CLI::Range(8000, 192000))
        ->needs(output);
    app.add_flag("--check", options.check,
                 "Read the whole file without sounding it: nothing\nis said of a playable file, otherwise one "
                 "line\nFILE:LINE:COLUMN says what is wrong")
        ->excludes(output);
    app.add_option("MUSIC-FILE", options.music_file, "The music file")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            app.exit(error, std::cout, std::cerr);
            return {std::nullopt, 0};
        }
        std::cerr << "pctune-play: " << error.what() << "\nTry 'pctune-play --help' for more information.\n";
        return {std::nullopt, 2};
    }
    return {options, 0};
}

}  // namespace play
