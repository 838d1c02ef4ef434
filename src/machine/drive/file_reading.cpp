#include "machine/drive/file_reading.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace machine {

namespace {

// What is known of a hole at once: the file may be written meanwhile, so
// it is asked about again this far on.
constexpr std::uint64_t zeros_stretch = 16 * 1024 * 1024;
// NULs that were written, not a hole, are read for this long before the
// host is asked about holes again.
constexpr std::uint64_t look_gap = 1024 * 1024;

bool all_nul(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; });
}

// After NULs read at offset: whether a hole follows, and how far.
void look_for_hole(int fd, FileReading& reading) {
    auto at = static_cast<off_t>(reading.offset);
    off_t data = ::lseek(fd, at, SEEK_DATA);
    std::uint64_t end = 0;
    if (data > at) {
        end = static_cast<std::uint64_t>(data);
    } else if (data < 0 && errno == ENXIO) {
        // No data from here on: a hole to the end of the file.
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_size > at) end = static_cast<std::uint64_t>(info.st_size);
    }
    if (end == 0) {
        reading.look_from = reading.offset + look_gap;
        return;
    }
    reading.zeros_from = reading.offset;
    reading.zeros_to = std::min(end, reading.offset + zeros_stretch);
}

}  // namespace

long read_file_bytes(int fd, FileReading& reading, std::span<std::uint8_t> buffer, PendingEvents& events) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        // Also after an interrupted read: the signal is acted on first.
        events.act();
        std::span<std::uint8_t> rest = buffer.subspan(done);
        if (reading.offset >= reading.zeros_from && reading.offset < reading.zeros_to) {
            std::size_t zeros = std::min<std::uint64_t>(rest.size(), reading.zeros_to - reading.offset);
            std::memset(rest.data(), 0, zeros);
            done += zeros;
            reading.offset += zeros;
            continue;
        }
        ssize_t got = ::pread(fd, rest.data(), rest.size(), static_cast<off_t>(reading.offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        auto count = static_cast<std::size_t>(got);
        done += count;
        reading.offset += count;
        if (reading.offset >= reading.look_from && all_nul(rest.first(count))) look_for_hole(fd, reading);
    }
    return static_cast<long>(done);
}

}  // namespace machine
