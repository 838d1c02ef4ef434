#include "machine/drive/file_reading.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "machine/leading_nuls.h"

namespace machine {

namespace {

// What is known of a hole at once: the file may be written meanwhile, so
// it is asked about again this far on.
constexpr std::uint64_t zeros_stretch = std::uint64_t{16} * 1024 * 1024;
// NULs that were written, not a hole, are read ahead this far at a time.
constexpr std::size_t written_stretch = std::size_t{256} * 1024;

bool all_nul(std::span<const std::uint8_t> bytes) { return leading_nuls(bytes) == bytes.size(); }

// How far a hole of the file goes from at; 0 where there is none.
std::uint64_t hole_end(int fd, off_t at) {
    off_t data = ::lseek(fd, at, SEEK_DATA);
    if (data > at) return static_cast<std::uint64_t>(data);
    if (data >= 0 || errno != ENXIO) return 0;
    // No data from here on: a hole to the end of the file.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > at) return static_cast<std::uint64_t>(info.st_size);
    return 0;
}

// After NULs were read: whether more follow at the offset, and how far. A
// hole says so itself; written NULs are read ahead. Only NULs are ever
// known ahead: any other byte is read when its turn comes, as it is then.
void look_ahead(int fd, FileReading& reading) {
    auto at = static_cast<off_t>(reading.offset);
    std::uint64_t end = hole_end(fd, at);
    if (end == 0) {
        auto ahead = std::make_unique_for_overwrite<std::uint8_t[]>(written_stretch);
        ssize_t got = ::pread(fd, ahead.get(), written_stretch, at);
        auto count = static_cast<std::size_t>(std::max<ssize_t>(got, 0));
        end = reading.offset + leading_nuls({ahead.get(), count});
    }
    if (end <= reading.offset) {
        // Not asked again at every read of the bytes that come next.
        reading.look_from = reading.offset + written_stretch;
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
        if (reading.offset >= reading.look_from && all_nul(rest.first(count))) look_ahead(fd, reading);
    }
    return static_cast<long>(done);
}

}  // namespace machine
