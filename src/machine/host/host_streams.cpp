#include "machine/host/host_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

namespace host {

namespace {
constexpr std::chrono::microseconds no_limit{-1};
}

void open_closed_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor, which is this one: those below are open.
        int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) ::close(opened);
    }
}

HostStreams::HostStreams(SignalWatch& signals, IdleWait& idle)
    : signals_(signals), idle_(idle), input_is_console_(isatty(0) == 1), output_is_console_(isatty(1) == 1) {}

bool HostStreams::input_ready() {
    signals_.act();
    if (screen_ != nullptr) screen_->refresh_if_due();
    // The end of the input and an error count as ready: reading tells them.
    // Never blocked on: a pipe may stay empty while a tick is awaited.
    if (signals_.wait(0, POLLIN, std::chrono::microseconds(0)) != 0) {
        idle_.key_found();
        return true;
    }
    if (!idle_.empty_poll()) return false;
    // Polled again with nothing done since: sleep until data or a signal.
    idle_.show();
    bool ready = signals_.wait(0, POLLIN, no_limit) != 0;
    if (ready) idle_.key_found();
    return ready;
}

std::optional<std::uint8_t> HostStreams::read_input_byte() {
    unsigned char byte = 0;
    idle_.key_found();
    for (;;) {
        // Waiting here, not in read: a signal must not wait for the input.
        // What the screen shows and what was written must not wait for it
        // either.
        if (signals_.wait(0, POLLIN, std::chrono::microseconds(0)) == 0) {
            idle_.show();
            signals_.wait(0, POLLIN, no_limit);
        }
        ssize_t got = ::read(0, &byte, 1);
        if (got == 1) return byte;
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return std::nullopt;  // the end, or an error DOS would not tell apart
    }
}

void HostStreams::write_output(std::string_view bytes) {
    idle_.wrote();
    if (output_is_console_) {
        write_all(bytes);
        return;
    }
    if (screen_ != nullptr) screen_->refresh();  // only when it changed
    if (pending_.size() + bytes.size() > buffer_bytes) flush_output();
    if (bytes.size() >= buffer_bytes) {
        write_all(bytes);
        return;
    }
    pending_ += bytes;
}

void HostStreams::flush_output() {
    // Written from where it stands: a signal acted on meanwhile may end the
    // run, and the end writes out the rest from there.
    while (written_ < pending_.size()) {
        std::size_t before = written_;
        written_ += write_some(std::string_view(pending_).substr(written_));
        if (written_ == before) break;  // nowhere to write to
    }
    pending_.clear();
    written_ = 0;
}

void HostStreams::flush_output_within(std::chrono::milliseconds bound) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (written_ < pending_.size()) {
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || (signals_.wait(1, POLLOUT, left) & POLLOUT) == 0) break;
        // No more than a pipe with room takes at once, so the write never
        // blocks.
        std::size_t piece = std::min<std::size_t>(pending_.size() - written_, PIPE_BUF);
        ssize_t got = ::write(1, pending_.data() + written_, piece);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        written_ += static_cast<std::size_t>(got);
    }
    pending_.clear();
    written_ = 0;
}

void HostStreams::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t written = write_some(bytes);
        if (written == 0) return;
        bytes.remove_prefix(written);
    }
}

std::size_t HostStreams::write_some(std::string_view bytes) {
    for (;;) {
        signals_.act();
        ssize_t written = ::write(1, bytes.data(), bytes.size());
        if (written >= 0) return static_cast<std::size_t>(written);
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
            signals_.wait(1, POLLOUT, no_limit);
            continue;
        }
        return 0;  // a closed pipe: DOS would not have noticed either
    }
}

}  // namespace host
