/*
 * Decides where the sound goes and in which format, before anything is opened for writing.
 * find_output_target sorts the name into standard output, a stream or a file, compares it with the
 * music file, and then settles the libsndfile format. Each refusal leaves as an OutputRefused
 * exception carrying its exit status, so a returned target has passed all the checks.
 */
#include "play/output_target.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <system_error>

#include "play/sound_file_sink.h"
#include "tune/same_file.h"

namespace play {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void refuse(int status, const std::string& message) { throw OutputRefused(status, message); }

// The file a name stands for, every symbolic link followed, though the
// last one may lead nowhere yet (the file is then made there), as a
// shell's redirection does.
fs::path followed(const std::string& name) {
    fs::path path = name;
    // As many links as the kernel follows before it gives up.
    for (int links = 0; links < 40; ++links) {
        // lstat looks at the link itself, where stat would look through it. A path that does not
        // exist ends the walk too, and is returned as the place to make the file.
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        std::error_code error;
        fs::path to = fs::read_symlink(path, error);
        if (error) return path;
        // A relative link counts from its own directory, not the working one: out/a.wav linking to
        // b.wav gives out/b.wav.
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    refuse(1, "cannot write " + name + ": " + std::system_category().message(ELOOP));
}

std::string unknown_format(const std::string& name, int sample_rate) {
    return "cannot tell a sound format at " + std::to_string(sample_rate) + " Hz from the name " + name +
           "; the extensions known are " + known_sound_extensions(sample_rate);
}

}  // namespace

std::string empty_output_problem(const std::string& name) {
    return name.empty() ? "an empty name names no file (- is standard output)" : "";
}

OutputTarget find_output_target(const std::string& name, const fs::path& music_file, int sample_rate) {
    if (name.empty()) refuse(2, "-o: an empty name names no file; - is standard output");
    OutputTarget target;
    target.name = name;
    if (name == "-") {
        target.kind = OutputTarget::Kind::standard_output;
        if (::isatty(STDOUT_FILENO)) {
            refuse(2, "will not write sound to a terminal; redirect standard output or pipe it to a player");
        }
        if (tune::same_file(STDOUT_FILENO, music_file))
            refuse(2, "standard output is the music file " + music_file.string());
        target.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        return target;
    }
    struct stat status {};
    // stat follows links, so a link to a FIFO is taken as a stream, and a link leading nowhere
    // counts as not existing and goes on to followed().
    bool exists = ::stat(name.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) refuse(1, "cannot write " + name + ": it is a directory");
    if (exists && (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode))) {
        // Opened by its name, which also reaches what /dev/stdout and the
        // like stand for.
        target.kind = OutputTarget::Kind::stream;
        target.path = name;
    } else if (exists && !S_ISREG(status.st_mode)) {
        refuse(1, "cannot write " + name + ": neither a file, a FIFO nor a character device");
    } else {
        target.path = followed(name);
    }
    if (tune::same_file(name, music_file)) refuse(2, name + ": would overwrite the music file; name another output");
    // The format is looked up from the name as given, not from the path its links lead to.
    std::optional<int> format = sound_format_for(name, sample_rate);
    // Only a stream may go without an extension: /dev/stdout gets WAV, while a regular file named
    // "tune" gets no such default.
    if (!format && target.kind == OutputTarget::Kind::stream && fs::path(name).extension().empty()) {
        format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    }
    if (!format) refuse(2, unknown_format(name, sample_rate));
    if (target.kind == OutputTarget::Kind::stream && !written_as_it_goes(*format, sample_rate)) {
        refuse(2, name +
                      ": a FIFO or a device takes only a format written from start to end, such as wav, flac "
                      "or ogg");
    }
    target.format = *format;
    return target;
}

}  // namespace play
