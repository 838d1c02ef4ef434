#include "machine/host/host_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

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

HostStreams::HostStreams(SignalWatch& signals, const HostClock& clock)
    : signals_(signals),
      clock_(clock),
      input_is_console_(isatty(0) == 1),
      output_is_console_(isatty(1) == 1) {}

bool HostStreams::input_ready() {
    signals_.act();
    if (screen_ != nullptr) screen_->refresh_if_due();
    // Nothing yet: rest for a moment, as a poll of the keyboard does. The
    // end of the input and an error count as ready: reading tells them.
    return signals_.wait(0, POLLIN, clock_.poll_rest()) != 0;
}

std::optional<std::uint8_t> HostStreams::read_input_byte() {
    unsigned char byte = 0;
    for (;;) {
        // What the screen shows must not wait for the input.
        if (screen_ != nullptr) screen_->refresh();
        // Waiting here, not in read: a signal must not wait for the input.
        signals_.wait(0, POLLIN, no_limit);
        ssize_t got = ::read(0, &byte, 1);
        if (got == 1) return byte;
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return std::nullopt;  // the end, or an error DOS would not tell apart
    }
}

void HostStreams::write_output(std::string_view bytes) {
    while (!bytes.empty()) {
        signals_.act();
        ssize_t written = ::write(1, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                signals_.wait(1, POLLOUT, no_limit);
                continue;
            }
            return;  // a closed pipe: DOS would not have noticed either
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace host
