/*
 * Reads a whole file, or standard input, into a string, holding at most one byte more than the
 * limit. A small owner of the descriptor closes it on every way out, exceptions included. The
 * reading loop appends block after block until the input ends, and system failures come out as
 * std::runtime_error with the system's own words.
 */
#include "import/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace importer {

namespace {

class InputDescriptor {
public:
    explicit InputDescriptor(const std::string& name)
        : fd_(name == "-" ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC)), owned_(name != "-") {}
    ~InputDescriptor() {
        if (owned_ && fd_ >= 0) close(fd_);
    }
    // A copy would close the same descriptor a second time.
    InputDescriptor(const InputDescriptor&) = delete;
    InputDescriptor& operator=(const InputDescriptor&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
    bool owned_;
};

}  // namespace

std::string read_input_file(const std::string& name) {
    const InputDescriptor input(name);
    if (input.fd() < 0) throw std::runtime_error(std::strerror(errno));
    struct stat status {};
    if (fstat(input.fd(), &status) != 0) throw std::runtime_error(std::strerror(errno));
    if (S_ISDIR(status.st_mode)) throw std::runtime_error("is a directory");

    constexpr std::size_t block = 1 << 16;
    std::string bytes;
    // The size is only a hint for the first allocation; the end of the input is what read reports.
    if (S_ISREG(status.st_mode) && status.st_size > 0) {
        bytes.reserve(std::min(static_cast<std::size_t>(status.st_size), most_input_bytes) + 1);
    }
    // One byte past the most tells an input that is too large from one
    // that is just that size.
    while (bytes.size() <= most_input_bytes) {
        const std::size_t at = bytes.size();
        // At least 1 inside the loop, so a read of 0 bytes can only mean the end.
        const std::size_t wanted = at + std::min(block, most_input_bytes + 1 - at);
        // Grown by doubling, but never past the most (and one byte): an
        // input without end holds no more memory than that.
        if (wanted > bytes.capacity()) {
            const std::size_t doubled = std::max(wanted, 2 * bytes.capacity());
            bytes.reserve(doubled >= most_input_bytes ? most_input_bytes + 1 : doubled);
        }
        bytes.resize(wanted);
        const ssize_t got = read(input.fd(), bytes.data() + at, bytes.size() - at);
        if (got < 0) {
            // Saved first, since later calls may change errno. An interrupted read is tried again
            // with the bytes so far kept.
            const int error = errno;
            bytes.resize(at);
            if (error == EINTR) continue;
            throw std::runtime_error(error == EISDIR ? "is a directory" : std::strerror(error));
        }
        bytes.resize(at + static_cast<std::size_t>(got));
        if (got == 0) return bytes;
    }
    throw std::runtime_error("larger than " + std::to_string(most_input_bytes >> 20) +
                             " MB, more than any tune: not read");
}

}  // namespace importer
