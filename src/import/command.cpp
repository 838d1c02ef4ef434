#include "import/command.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>

#include "import/importer.h"
#include "import/input_error.h"
#include "import/output_file.h"
#include "import/shown_text.h"
#include "import/tune_file_names.h"
#include "tune/command_line.h"

namespace importer {

namespace fs = std::filesystem;
using tune::exit_done;
using tune::exit_failed;

namespace {

struct Arguments {
    std::string input;
    std::string output;
    ImportOptions options;
    bool force = false;
};

std::string read_input(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    if (!file) throw std::runtime_error(name + ": " + std::strerror(errno));
    if (fs::is_directory(name)) throw std::runtime_error(name + ": is a directory");
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) throw std::runtime_error(name + ": cannot be read");
    return bytes;
}

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

// Where the tunes go: OUTPUT, or INPUT with the extension .txt; with
// --all, files named after the ringtones in OUTPUT's directory or INPUT's.
// An input of another kind has no ringtones to name files after, and goes
// where it would without --all.
std::vector<fs::path> targets(const Arguments& arguments, const std::vector<ImportedTune>& tunes) {
    std::vector<fs::path> paths;
    if (arguments.options.each_ringtone && tunes.front().title) {
        fs::path directory =
            arguments.output.empty() ? fs::path(arguments.input).parent_path() : fs::path(arguments.output);
        if (directory.empty()) directory = ".";
        if (!fs::is_directory(directory)) throw std::runtime_error(directory.string() + ": not a directory");
        std::vector<std::string> titles;
        for (const ImportedTune& tune : tunes) titles.push_back(tune.title.value_or(""));
        paths = ringtone_file_names(directory, titles);
    } else {
        paths.push_back(arguments.output.empty() ? fs::path(arguments.input).replace_extension(".txt")
                                                 : fs::path(arguments.output));
    }
    for (const fs::path& path : paths) {
        if (same_file(path, arguments.input)) {
            throw std::runtime_error(path.string() + ": would overwrite the input; name another OUTPUT");
        }
        if (fs::is_directory(path)) throw std::runtime_error(path.string() + ": is a directory");
        if (!arguments.force && fs::exists(fs::symlink_status(path))) {
            throw std::runtime_error(path.string() + ": exists already (--force replaces it)");
        }
    }
    return paths;
}

}  // namespace

int run_command(const std::vector<std::string>& arguments_given, std::ostream& out, std::ostream& err) {
    tune::CommandLine command_line("pctune-import",
                                   "Turns RTTTL ringtones, BASIC PLAY strings and MIDI files into pctune music files.");
    CLI::App& app = command_line.app();
    app.footer("Exit status: 0 done, 1 a fault of the input or the output, 2 bad usage.");
    Arguments arguments;
    std::string from;
    std::vector<int> tracks;
    std::vector<int> channels;
    app.add_option("INPUT", arguments.input, "the tune to import")->required()->type_name("");
    app.add_option("OUTPUT", arguments.output, "the music file to write; - for standard output")->type_name("");
    app.add_option("--from", from, "the input's kind, when its name and content do not tell")
        ->type_name("KIND")
        ->check(CLI::IsMember({"rtttl", "mml", "midi", "music"}));
    app.add_flag("--all", arguments.options.each_ringtone, "a music file for each ringtone, named after it");
    app.add_flag("-f,--force", arguments.force, "replace an OUTPUT that exists");
    app.add_option("--tempo", arguments.options.tempo_percent, "play at PERCENT of the tune's speed")
        ->type_name("PERCENT")
        ->check(CLI::Range(1.0, 1000.0));
    app.add_option("--transpose", arguments.options.transpose_semitones, "move every note by N semitones")
        ->type_name("N")
        ->check(CLI::Range(-48, 48));
    // One number for each --track or --channel, so that "--track 2 song.mid"
    // leaves the file name to INPUT.
    app.add_option("--track", tracks, "take the melody from this MIDI track (from 1; repeatable)")
        ->type_name("N")
        ->allow_extra_args(false)
        ->check(CLI::Range(1, 65535));
    app.add_option("--channel", channels, "take the melody from this MIDI channel (1 to 16; repeatable)")
        ->type_name("N")
        ->allow_extra_args(false)
        ->check(CLI::Range(1, 16));
    if (std::optional<int> status = command_line.parse(arguments_given, out, err)) return *status;
    if (!from.empty()) arguments.options.from = kind_named(from);
    arguments.options.midi.tracks.insert(tracks.begin(), tracks.end());
    arguments.options.midi.channels.insert(channels.begin(), channels.end());
    if (arguments.options.each_ringtone && arguments.output == "-") {
        return command_line.usage_error(err, "--all writes a file for each ringtone, not standard output");
    }

    try {
        const std::string bytes = read_input(arguments.input);
        std::vector<std::string> warnings;
        std::vector<ImportedTune> tunes;
        std::size_t left_out = 0;
        try {
            tunes = import_tunes(arguments.input, bytes, arguments.options, warnings, &left_out);
        } catch (const InputError& error) {
            err << shown_text(error.located(arguments.input)) << '\n';
            return exit_failed;
        } catch (const RefusedTune& refused) {
            // Named after the input: a music file input keeps its lines, so
            // the place is one in it; a tune made by a reader is refused
            // only by a fault of the importer.
            err << refused.refusal().line(arguments.input) << '\n';
            return exit_failed;
        } catch (const std::runtime_error& error) {
            err << shown_text(arguments.input + ": " + error.what()) << '\n';
            return exit_failed;
        }
        for (const std::string& warning : warnings) err << shown_text(warning) << '\n';
        // What was written is whole, but the input was not all taken.
        const int done = left_out > 0 ? exit_failed : exit_done;
        if (arguments.output == "-") {
            out << tunes.front().music;
            out.flush();
            if (!out) throw std::runtime_error("standard output cannot be written");
            return done;
        }
        const std::vector<fs::path> paths = targets(arguments, tunes);
        for (std::size_t k = 0; k < tunes.size(); ++k) write_whole_file(paths[k], tunes[k].music);
        return done;
    } catch (const std::bad_alloc&) {
        err << "pctune-import: out of memory\n";
        return exit_failed;
    } catch (const std::exception& error) {
        err << shown_text(std::string("pctune-import: ") + error.what()) << '\n';
        return exit_failed;
    }
}

}  // namespace importer
