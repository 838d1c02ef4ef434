/*
 * Carries bytes from a pipe of its own to an output descriptor. collect empties the pipe into a
 * buffer without waiting; pass_on collects and then writes the buffer out through write_to_stream,
 * which may wait on a reader. close shuts the pipe's write end first, so that the last pass_on
 * takes everything, and only then closes the output.
 */
#include "play/stream_relay.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "play/stream_write.h"

namespace play {

namespace {

[[noreturn]] void fail(const std::string& name, int error) {
    throw std::runtime_error(
        "cannot write the sound to " + name + ": " +
        (error == EFBIG ? std::string("the file size limit was reached") : std::system_category().message(error)));
}

}  // namespace

StreamRelay::StreamRelay(std::string name, int fd, std::function<void()> interrupted)
    : name_(std::move(name)), fd_(fd), interrupted_(std::move(interrupted)) {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) {
        // Kept before close, which may overwrite errno. The destructor does not run when a
        // constructor throws, so the descriptor is closed here.
        int error = errno;
        ::close(fd_);
        fail(name_, error);
    }
    // Read without waiting: what is there is all the library wrote.
    ::fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
    if (::fcntl(pipe_[1], F_GETPIPE_SZ) < static_cast<int>(relay_room)) {
        ::fcntl(pipe_[1], F_SETPIPE_SZ, static_cast<int>(relay_room));
    }
}

StreamRelay::~StreamRelay() {
    for (int end : pipe_) {
        if (end >= 0) ::close(end);
    }
    if (fd_ >= 0) ::close(fd_);
}

void StreamRelay::collect() {
    char block[16384];
    for (;;) {
        ssize_t count = ::read(pipe_[0], block, sizeof block);
        if (count > 0) {
            bytes_.insert(bytes_.end(), block, block + count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            // An empty pipe gives EAGAIN and a closed write end gives 0: either way nothing is
            // left to take.
            break;
        }
    }
}

void StreamRelay::pass_on() {
    collect();
    write_to_stream(name_, fd_, bytes_.data(), bytes_.size(), interrupted_);
    bytes_.clear();
}

void StreamRelay::abandon() {
    if (pipe_[1] >= 0) ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
}

void StreamRelay::close() {
    ::close(pipe_[1]);
    pipe_[1] = -1;
    pass_on();
    int fd = fd_;
    // Forgotten before the close, so that the destructor does not close it again when fail throws.
    fd_ = -1;
    if (::close(fd) != 0) fail(name_, errno);
}

}  // namespace play
