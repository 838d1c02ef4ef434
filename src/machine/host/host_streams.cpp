#include "machine/host/host_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace host {

namespace {
constexpr std::chrono::microseconds no_limit{-1};
}

HostStreams::HostStreams(SignalWatch& signals)
    : signals_(signals), input_is_console_(isatty(0) == 1), output_is_console_(isatty(1) == 1) {}

std::optional<std::uint8_t> HostStreams::read_input_byte() {
    unsigned char byte = 0;
    for (;;) {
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
