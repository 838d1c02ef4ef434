#pragma once

#include <cstdint>
#include <span>

#include "machine/drive/pending_events.h"

namespace machine {

// Where the reading of one host file stands. A hole of a sparse file reads
// as NULs without asking the host for them, a stretch at a time: a music
// file may hold a terabyte of them, and asked for 512 bytes at a time the
// host would take minutes to hand them over.
struct FileReading {
    std::uint64_t offset = 0;  // of the next byte
    // Known to hold NULs, from a hole the host reported.
    std::uint64_t zeros_from = 0;
    std::uint64_t zeros_to = 0;
    // No hole is looked for before this: after NULs that were data, not
    // a hole, the host is not asked again at every read.
    std::uint64_t look_from = 0;
};

// Fills buffer from the file at the reading's offset, as many bytes as
// asked for, fewer only at the end of the file: the count, or -1 with
// errno. Acts on pending events as it goes.
long read_file_bytes(int fd, FileReading& reading, std::span<std::uint8_t> buffer, PendingEvents& events);

}  // namespace machine
