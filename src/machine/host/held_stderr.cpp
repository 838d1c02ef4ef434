#include "machine/host/held_stderr.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

#include "machine/host/crash_guard.h"

namespace host {

void HeldStderr::hold() {
    if (holding()) return;
    std::fflush(stderr);
    // Memory, not a pipe: a pipe could fill up and stop whoever writes.
    int held = memfd_create("pctune-stderr", MFD_CLOEXEC);
    if (held < 0) return;
    int real = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (real < 0 || dup2(held, STDERR_FILENO) < 0) {
        if (real >= 0) close(real);
        close(held);
        return;
    }
    real_fd_ = real;
    held_fd_ = held;
    crash_guard::arm_stderr(real_fd_, held_fd_);
}

void HeldStderr::release() {
    if (!holding()) return;
    std::fflush(stderr);
    crash_guard::disarm_stderr();
    dup2(real_fd_, STDERR_FILENO);
    close(real_fd_);
    crash_guard::copy_held(held_fd_, STDERR_FILENO);
    close(held_fd_);
    real_fd_ = held_fd_ = -1;
}

}  // namespace host
