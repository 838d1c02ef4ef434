#include "machine/host/host_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "machine/host/crash_guard.h"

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
    : signals_(signals), idle_(idle), input_is_console_(isatty(0) == 1), output_is_console_(isatty(1) == 1) {
    if (output_is_console_) return;
    gathered_ = std::make_unique<char[]>(buffer_bytes);
    crash_guard::arm_output(1, gathered_.get(), written_, gathered_length_);
}

HostStreams::~HostStreams() {
    flush_output();
    if (gathered_ != nullptr) crash_guard::disarm_output();
}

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
    if (write_error_ != 0) return;
    if (output_is_console_) {
        write_all(bytes);
        return;
    }
    if (screen_ != nullptr) screen_->refresh();  // only when it changed
    if (gathered_length_.load() + bytes.size() > buffer_bytes) flush_output();
    if (bytes.size() >= buffer_bytes) {
        write_all(bytes);
        return;
    }
    std::size_t length = gathered_length_.load();
    std::copy(bytes.begin(), bytes.end(), gathered_.get() + length);
    // Counted only once the bytes are there, for a crash in the middle.
    gathered_length_.store(length + bytes.size());
}

std::string_view HostStreams::unwritten() const {
    std::size_t written = written_.load();
    return {gathered_.get() + written, gathered_length_.load() - written};
}

void HostStreams::flush_output() {
    // Written from where it stands: a signal acted on meanwhile may end the
    // run, and the end writes out the rest from there.
    while (!unwritten().empty()) {
        std::size_t written = write_some(unwritten());
        if (written == 0) break;  // nowhere to write to
        written_ += written;
    }
    forget_gathered();
}

void HostStreams::forget_gathered() {
    gathered_length_.store(0);
    written_.store(0);
}

void HostStreams::flush_output_within(std::chrono::milliseconds bound) {
    std::string_view rest = unwritten();
    if (!rest.empty()) written_ += crash_guard::write_within(1, rest.data(), rest.size(), bound);
    forget_gathered();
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
        note_write_error(errno);
        return 0;
    }
}

void HostStreams::note_write_error(int error) {
    if (write_error_ != 0) return;
    write_error_ = error;
    // What is gathered can go nowhere now.
    forget_gathered();
    if (write_failed_) write_failed_(error);
}

}  // namespace host
