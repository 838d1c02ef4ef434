/*
 * Turns a name from the command line into a path that can be opened repeatedly. A regular file
 * keeps its own path. Standard input, or a pipe opened by name, is read to its end into a string,
 * then copied to an anonymous memory file whose /proc path stands in. The object owns that
 * memory's descriptor, and the path works only while the descriptor is open, so the object has to
 * outlive every use of path().
 */
#include "play/music_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace play {

namespace {

std::string error_text(int error) { return std::strerror(error); }

// Everything fd gives until its end, at most held_music_limit bytes; the
// problem, if any.
std::string read_whole(int fd, const std::string& name, host::SignalWatch& signals, std::string& bytes) {
    char block[65536];
    for (;;) {
        // A FIFO opened without blocking reads as ended while no writer has come, so each read
        // comes after a wait for data.
        signals.wait(fd, POLLIN, std::chrono::microseconds(-1));
        ssize_t count = ::read(fd, block, sizeof block);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (count < 0) return name + ": " + error_text(errno);
        if (count == 0) return "";
        // Checked before appending, so bytes never grows past the limit; input of exactly the
        // limit is accepted.
        if (bytes.size() + static_cast<std::size_t>(count) > held_music_limit) {
            return name + ": more than " + std::to_string(held_music_limit >> 20) +
                   " MiB came through the pipe, far more than any music file; not played";
        }
        bytes.append(block, static_cast<std::size_t>(count));
    }
}

}  // namespace

std::optional<MusicInput> MusicInput::open(const std::string& name, host::SignalWatch& signals, std::string& problem) {
    int fd = -1;
    bool owned = false;
    if (name == "-") {
        if (::isatty(STDIN_FILENO)) {
            problem = "-: standard input is a terminal; redirect a music file into it, or pipe one";
            return std::nullopt;
        }
        fd = STDIN_FILENO;
    } else {
        struct stat status {};
        if (::stat(name.c_str(), &status) != 0) {
            problem = name + ": " + error_text(errno);
            return std::nullopt;
        }
        if (S_ISDIR(status.st_mode)) {
            problem = name + ": is a directory, not a music file";
            return std::nullopt;
        }
        if (S_ISREG(status.st_mode)) {
            if (::access(name.c_str(), R_OK) != 0) {
                problem = name + ": " + error_text(errno);
                return std::nullopt;
            }
            // With -1 as the descriptor the destructor has nothing to close.
            return MusicInput(name, name, -1);
        }
        if (!S_ISFIFO(status.st_mode) && !S_ISSOCK(status.st_mode)) {
            problem = name + ": not a regular file or a pipe (pctune reads music files)";
            return std::nullopt;
        }
        // Opened without waiting for a writer, then waited on with the
        // signals watched.
        fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            problem = name + ": " + error_text(errno);
            return std::nullopt;
        }
        owned = true;
    }
    std::string bytes;
    problem = read_whole(fd, name, signals, bytes);
    // Standard input was not opened here, so it stays open.
    if (owned) ::close(fd);
    if (!problem.empty()) return std::nullopt;
    int held = ::memfd_create("pctune-music", MFD_CLOEXEC);
    if (held < 0) {
        problem = name + ": cannot hold the music in memory: " + error_text(errno);
        return std::nullopt;
    }
    // A write may take only part of the bytes, so at advances by what was written. Empty input
    // skips the loop and gives an empty memory file.
    for (std::size_t at = 0; at < bytes.size();) {
        ssize_t count = ::write(held, bytes.data() + at, bytes.size() - at);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            problem = name + ": cannot hold the music in memory: " + error_text(errno);
            ::close(held);
            return std::nullopt;
        }
        at += static_cast<std::size_t>(count);
    }
    // The tune run reads it by a name, which only /proc gives it.
    std::string path = "/proc/self/fd/" + std::to_string(held);
    // Opening this path starts at the first byte, although the writes left held positioned at its
    // end. The check fails where /proc is not available.
    if (::access(path.c_str(), R_OK) != 0) {
        problem = name + ": cannot hold the music in memory: " + path + ": " + error_text(errno);
        ::close(held);
        return std::nullopt;
    }
    return MusicInput(name, path, held);
}

// The source is left with -1, so the memory is closed once, by the object that now holds it.
MusicInput::MusicInput(MusicInput&& other) noexcept
    : label_(std::move(other.label_)), path_(std::move(other.path_)), held_fd_(std::exchange(other.held_fd_, -1)) {}

MusicInput& MusicInput::operator=(MusicInput&& other) noexcept {
    if (this != &other) {
        // The memory held so far is closed before its descriptor is overwritten, or it would stay
        // open until the process ends.
        if (held_fd_ >= 0) ::close(held_fd_);
        label_ = std::move(other.label_);
        path_ = std::move(other.path_);
        held_fd_ = std::exchange(other.held_fd_, -1);
    }
    return *this;
}

MusicInput::~MusicInput() {
    if (held_fd_ >= 0) ::close(held_fd_);
}

std::string MusicInput::stem() const {
    if (label_ == "-") return "stdin";
    // Only the last extension goes: "tunes/a.b.txt" gives "a.b".
    std::string stem = std::filesystem::path(label_).stem().string();
    return stem.empty() ? "stdin" : stem;
}

}  // namespace play
