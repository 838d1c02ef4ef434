#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace play {

// Writes all the bytes to fd, a pipe, a FIFO or a device that a reader may
// hold up, blocking or not: whenever a signal breaks in or the write waits
// (at most a tenth of a second at a time), interrupted is called, to act
// on the signals that came. Failures throw std::runtime_error naming the
// output.
void write_to_stream(const std::string& name, int fd, const char* bytes, std::size_t count,
                     const std::function<void()>& interrupted);

}  // namespace play
