#include "play/stream_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace play {

void write_to_stream(const std::string& name, int fd, const char* bytes, std::size_t count,
                     const std::function<void()>& interrupted) {
    while (count > 0) {
        ssize_t written = ::write(fd, bytes, count);
        if (written < 0) {
            int error = errno;
            if (error == EAGAIN || error == EWOULDBLOCK) {
                // Bounded, so that a signal that came just before is seen.
                pollfd room{fd, POLLOUT, 0};
                ::poll(&room, 1, 100);
            }
            // A signal that broke in, or a reader gone (SIGPIPE), ends the
            // run as signals do.
            if (interrupted) interrupted();
            if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK) continue;
            throw std::runtime_error("cannot write the sound to " + name + ": " +
                                     (error == EFBIG ? std::string("the file size limit was reached")
                                                     : std::system_category().message(error)));
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
        // Cut short, perhaps by a signal.
        if (count > 0 && interrupted) interrupted();
    }
}

}  // namespace play
