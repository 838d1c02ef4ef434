/*
 * Implements the importer's command line, from arguments to written files. run_command() parses
 * and checks the arguments, then run_import() reads the input, settles its kind, converts it and
 * writes the music. Faults in the input's content are printed there with their place; other
 * failures travel as exceptions to run_command(), which prints them under the program's name.
 * Messages about the run go to err, so out can carry the music itself.
 */
#include "import/command.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <sstream>

#include "import/importer.h"
#include "import/input_error.h"
#include "import/input_file.h"
#include "import/input_kind.h"
#include "import/output_file.h"
#include "import/shown_text.h"
#include "import/tune_file_names.h"
#include "tune/command_line.h"
#include "tune/same_file.h"

namespace importer {

namespace fs = std::filesystem;
using tune::exit_done;
using tune::exit_failed;

namespace {

constexpr std::string_view program = "pctune-import";
constexpr std::string_view standard_stream = "-";

struct Arguments {
    std::string input;
    std::string output;
    ImportOptions options;
    bool force = false;
};

// Where the tunes go: OUTPUT, or INPUT with the extension .txt; with
// --all, files named after the ringtones in OUTPUT's directory or INPUT's.
// An input of another kind has no ringtones to name files after, and goes
// where it would without --all.
std::vector<fs::path> targets(const Arguments& arguments, const std::vector<ImportedTune>& tunes) {
    std::vector<fs::path> paths;
    // front() needs at least one tune. Its title decides for the whole list, as a tune without one
    // has nothing to be named after.
    if (arguments.options.each_ringtone && tunes.front().title) {
        fs::path directory =
            arguments.output.empty() ? fs::path(arguments.input).parent_path() : fs::path(arguments.output);
        // A bare file name has an empty parent path, which stands for the current directory.
        if (directory.empty()) directory = ".";
        if (!fs::is_directory(directory)) throw std::runtime_error(directory.string() + ": not a directory");
        std::vector<std::string> titles;
        titles.reserve(tunes.size());
        for (const ImportedTune& tune : tunes) titles.push_back(tune.title.value_or(""));
        paths = ringtone_file_names(directory, titles);
    } else {
        paths.push_back(arguments.output.empty() ? fs::path(arguments.input).replace_extension(".txt")
                                                 : fs::path(arguments.output));
    }
    // All targets are checked before run_import() writes the first one, so a clash on the third
    // file does not leave two new files behind.
    for (const fs::path& path : paths) {
        // Tested even with --force, which permits replacing an old output but not the input.
        if (arguments.input != standard_stream && tune::same_file(path, arguments.input)) {
            throw std::runtime_error(path.string() + ": would overwrite the input; name another OUTPUT");
        }
        if (fs::is_directory(path)) throw std::runtime_error(path.string() + ": is a directory");
        // symlink_status() looks at the link itself, so a link whose target is gone still counts
        // as existing.
        if (!arguments.force && fs::exists(fs::symlink_status(path))) {
            throw std::runtime_error(path.string() + ": exists already (--force replaces it)");
        }
    }
    return paths;
}

// A fault of the input on its line: "LABEL:LINE:COLUMN: what", with the
// kind the input was read as after the place when only its content told it.
class InputFaults {
public:
    InputFaults(std::string label, std::string read_as) : label_(std::move(label)), read_as_(std::move(read_as)) {}

    std::string line(const InputError& error) const {
        std::string line = error.located(label_);
        // Counts back from the end, which relies on located() ending with the text of what().
        // "a.txt:3:5: bad note" thus gets the kind just before "bad note". With an empty read_as_
        // the line stays as it was.
        line.insert(line.size() - std::strlen(error.what()), read_as_);
        return line;
    }
    std::string line(const RefusedTune& refused) const {
        tune::Diagnosis diagnosis = refused.refusal().diagnosis;
        diagnosis.what.insert(0, read_as_);
        return tune::diagnosis_line(label_, diagnosis, refused.refusal().outcome);
    }
    std::string line(const std::exception& error) const { return label_ + ": " + read_as_ + error.what(); }

private:
    std::string label_;
    std::string read_as_;
};

void write_standard_output(std::ostream& out, std::string_view music) {
    // Cleared first so that an old error is not reported as the cause; if it is still 0 after a
    // failure, the message gives no reason.
    errno = 0;
    out << music;
    // Without the flush, a failure could stay hidden in the buffer until after success was
    // reported.
    out.flush();
    if (!out) {
        // Saved at once, because building the message may change errno.
        const int error = errno;
        throw std::runtime_error("standard output cannot be written" +
                                 (error == 0 ? std::string() : ": " + write_error_text(error)));
    }
}

int run_import(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    const bool from_standard_input = arguments.input == standard_stream;
    const std::string label = from_standard_input ? "standard input" : arguments.input;
    std::string bytes;
    try {
        bytes = read_input_file(arguments.input);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(label + ": " + error.what());
    }

    ImportOptions options = arguments.options;
    std::string read_as;
    // The kind comes from --from first, then from the file's name, then from its content. Only the
    // last is a guess worth showing, so read_as stays empty in the other cases. Standard input has
    // no name and goes straight to the content.
    if (!options.from) {
        if (!from_standard_input) options.from = kind_of_name(arguments.input);
        if (!options.from) {
            options.from = input_kind(label, bytes);
            read_as = "(read as " + std::string(kind_title(*options.from)) + ") ";
        }
    }
    const InputFaults faults(label, read_as);
    std::vector<std::string> warnings;
    std::vector<ImportedTune> tunes;
    std::size_t left_out = 0;
    try {
        tunes = import_tunes(label, bytes, options, warnings, &left_out);
    } catch (const InputError& error) {
        err << shown_text(faults.line(error)) << '\n';
        return exit_failed;
    } catch (const RefusedTune& refused) {
        // A music file input keeps its lines, so the place is one in it; a
        // tune made by a reader is refused only by a fault of the importer.
        err << shown_text(faults.line(refused)) << '\n';
        return exit_failed;
    } catch (const std::runtime_error& error) {
        err << shown_text(faults.line(error)) << '\n';
        return exit_failed;
    }
    // Warnings are shown once the import has succeeded; after a fault, the fault alone is printed.
    for (const std::string& warning : warnings) err << shown_text(warning) << '\n';
    // What was written is whole, but the input was not all taken.
    const int done = left_out > 0 ? exit_failed : exit_done;
    // Takes one tune only. run_command() has already refused --all together with standard output.
    if (arguments.output == standard_stream) {
        write_standard_output(out, tunes.front().music);
        return done;
    }
    const std::vector<fs::path> paths = targets(arguments, tunes);
    // paths[k] belongs to tunes[k], so targets() has to return a path for each tune, in the same
    // order.
    for (std::size_t k = 0; k < tunes.size(); ++k) write_whole_file(paths[k], tunes[k].music);
    return done;
}

}  // namespace

int run_command(const std::vector<std::string>& arguments_given, std::ostream& out, std::ostream& err) {
    tune::CommandLine command_line(std::string(program),
                                   "Turns RTTTL ringtones, BASIC PLAY strings and MIDI files into pctune music files.");
    CLI::App& app = command_line.app();
    app.footer("Exit status: 0 done, 1 a fault of the input or the output, 2 bad usage.");
    // The options below are bound to these variables by reference: parse() fills them, and they
    // must live until it returns.
    Arguments arguments;
    std::string from;
    std::vector<int> tracks;
    std::vector<int> channels;
    app.add_option("INPUT", arguments.input, "the tune to import; - for standard input")->required()->type_name("");
    app.add_option("OUTPUT", arguments.output,
                   "the music file to write; - for standard output (the default for standard input)")
        ->type_name("");
    app.add_option("--from", from, "the input's kind, when its name and content do not tell: rtttl, mml, midi, music")
        ->type_name("KIND")
        ->transform(tune::one_of({"rtttl", "mml", "midi", "music"}));
    app.add_flag("--all", arguments.options.each_ringtone, "a music file for each ringtone, named after it");
    app.add_flag("-f,--force", arguments.force, "replace an OUTPUT that exists");
    app.add_option("--tempo", arguments.options.tempo_percent, "play at PERCENT of the tune's speed (1 to 1000)")
        ->type_name("PERCENT")
        ->transform(tune::number_in(1.0, 1000.0));
    app.add_option("--transpose", arguments.options.transpose_semitones, "move every note by N semitones (-48 to 48)")
        ->type_name("N")
        ->transform(tune::whole_number_in(-48, 48));
    // One number for each --track or --channel, so that "--track 2 song.mid"
    // leaves the file name to INPUT.
    app.add_option("--track", tracks, "take the melody from this MIDI track (from 1; repeatable)")
        ->type_name("N")
        ->allow_extra_args(false)
        ->transform(tune::whole_number_in(1, 65535));
    app.add_option("--channel", channels, "take the melody from this MIDI channel (1 to 16; repeatable)")
        ->type_name("N")
        ->allow_extra_args(false)
        ->transform(tune::whole_number_in(1, 16));
    // A status here means that the command is finished already, and nothing is imported.
    if (std::optional<int> status = command_line.parse(arguments_given, out, err)) return *status;
    if (!from.empty()) arguments.options.from = kind_named(from);
    arguments.options.midi.tracks.insert(tracks.begin(), tracks.end());
    arguments.options.midi.channels.insert(channels.begin(), channels.end());
    // Standard input has no name to give the output one.
    if (arguments.input == standard_stream && arguments.output.empty()) arguments.output = standard_stream;
    // Tested after the default above is filled in, so --all with standard input and no OUTPUT is
    // refused too, while naming a directory as OUTPUT is accepted.
    if (arguments.options.each_ringtone && arguments.output == standard_stream) {
        return command_line.usage_error(err, "--all writes a file for each ringtone, not standard output");
    }

    try {
        // bad_alloc is also a std::exception, so its handler has to come first. It prints fixed
        // pieces and builds no string, as memory has just run out.
        return run_import(arguments, out, err);
    } catch (const std::bad_alloc&) {
        err << program << ": out of memory\n";
        return exit_failed;
    } catch (const std::exception& error) {
        err << shown_text(std::string(program) + ": " + error.what()) << '\n';
        return exit_failed;
    }
}

}  // namespace importer
