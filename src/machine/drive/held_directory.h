#pragma once

#include <fcntl.h>

#include <cerrno>

#include "machine/unique_fd.h"

namespace machine {

// A directory held open by a descriptor, through which everything in it is
// reached, so that its path (which may be gone, or too long for the host's
// path calls) is never needed again. One that cannot be opened for reading
// keeps why, and is held for what needs no reading (its free space) where
// the host allows.
struct HeldDirectory {
    UniqueFd fd;
    int error = 0;  // errno of the failed open; fd, if valid, is then only a place

    bool readable() const { return error == 0; }
};

inline HeldDirectory hold_directory(const char* path) {
    HeldDirectory held{UniqueFd(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC))};
    if (held.fd.valid()) return held;
    held.error = errno;
    held.fd = UniqueFd(::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC));
    return held;
}

}  // namespace machine
