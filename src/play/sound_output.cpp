/*
 * Turns an output target into a sink ready for samples, choosing by the target's kind and format.
 * WAV to standard output or a stream goes straight to a WAV sink, other stream formats go through
 * a relay, and a file goes into a temporary one beside it. The descriptor opened here is handed to
 * the sink or relay, and errors before that are thrown with the target's name.
 */
#include "play/sound_output.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "play/sound_file_sink.h"
#include "play/stream_relay.h"
#include "play/wav_stream_sink.h"

namespace play {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void cannot_write(const std::string& name, int error) {
    throw std::runtime_error("cannot write " + name + ": " + std::system_category().message(error));
}

bool is_wav(int format) { return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV; }

// A FIFO or a device, opened as it is: a FIFO waits for its reader, and
// a signal meanwhile is acted on.
int open_stream(const OutputTarget& target, const std::function<void()>& interrupted) {
    for (;;) {
        int fd = ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            if (::isatty(fd)) {
                ::close(fd);
                throw OutputRefused(2, "will not write sound to a terminal (" + target.name + ")");
            }
            // Writes that never wait inside the system: a reader that holds
            // the sound up is waited on where signals are seen.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            return fd;
        }
        // Saved first, since the callback may change errno.
        int error = errno;
        if (interrupted) interrupted();
        // After EINTR, a callback that returns without throwing lets the open be tried again; any
        // other error ends it.
        if (error != EINTR) cannot_write(target.name, error);
    }
}

// A new file beside the one it is to replace, with the mode that one has,
// or a new file's.
int open_temporary(const OutputTarget& target, fs::path& temporary) {
    fs::path directory = target.path.parent_path();
    // A bare file name has no parent; the temporary must still share the target's directory, so
    // that the rename stays within one file system.
    if (directory.empty()) directory = ".";
    std::string hidden(1, '.');
    // For tune.flac the pattern is .tune.flac.XXXXXX; mkstemp overwrites the six X in place, so
    // pattern then holds the real name.
    hidden.append(target.path.filename().string()).append(".XXXXXX");
    std::string pattern = (directory / hidden).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) cannot_write(target.name, errno);
    temporary = pattern;
    struct stat replaced {};
    mode_t mode = 0;
    if (::stat(target.path.c_str(), &replaced) == 0) {
        mode = replaced.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. With mask 022 a new
        // file gets 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // mkstemp makes the file 0600, and the rename on commit would keep that.
    if (::fchmod(fd, mode) != 0) {
        int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        cannot_write(target.name, error);
    }
    return fd;
}

}  // namespace

std::unique_ptr<SoundOutput> open_sound_output(const OutputTarget& target, int sample_rate, std::int64_t total_samples,
                                               std::function<void()> interrupted) {
    switch (target.kind) {
        case OutputTarget::Kind::standard_output:
            return std::make_unique<WavStreamSink>("standard output", STDOUT_FILENO, false, sample_rate, total_samples,
                                                   std::move(interrupted));
        case OutputTarget::Kind::stream: {
            int fd = open_stream(target, interrupted);
            if (is_wav(target.format)) {
                return std::make_unique<WavStreamSink>(target.name, fd, true, sample_rate, total_samples,
                                                       std::move(interrupted));
            }
            // The callback is copied here because the sink below takes it by move.
            auto relay = std::make_unique<StreamRelay>(target.name, fd, interrupted);
            return std::make_unique<SoundFileSink>(target.name, std::move(relay), sample_rate, target.format,
                                                   std::move(interrupted));
        }
        case OutputTarget::Kind::file:
            break;
    }
    fs::path temporary;
    int fd = open_temporary(target, temporary);
    // From here the sink closes the descriptor and unlinks the temporary, even if its own opening
    // fails.
    return std::make_unique<SoundFileSink>(target.name, fd, temporary, target.path, sample_rate, target.format,
                                           std::move(interrupted));
}

}  // namespace play
