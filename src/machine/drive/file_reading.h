#pragma once

#include <cstdint>
#include <span>

#include "machine/drive/pending_events.h"

namespace machine {

// Where the reading of one host file stands. NULs that follow NULs are
// known a stretch at a time, a sparse file's hole without asking the host
// for them: a music file may hold a terabyte of them, and asked for 512
// bytes at a time the host would take minutes to hand them over.
struct FileReading {
    std::uint64_t offset = 0;  // of the next byte
    // Known to hold NULs: a hole the host reported, or NULs read ahead.
    std::uint64_t zeros_from = 0;
    std::uint64_t zeros_to = 0;
    // Nothing is looked ahead for before this, so that the bytes after a
    // run of NULs are not asked about again at every read.
    std::uint64_t look_from = 0;
};

// Fills buffer from the file at the reading's offset, as many bytes as
// asked for, fewer only at the end of the file: the count, or -1 with
// errno. Acts on pending events as it goes.
long read_file_bytes(int fd, FileReading& reading, std::span<std::uint8_t> buffer, PendingEvents& events);

}  // namespace machine
