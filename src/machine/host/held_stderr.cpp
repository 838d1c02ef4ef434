/*
 * Points descriptor 2 at a memory file while held, then restores it and replays the text; in
 * between, the crash guard is armed to do the same if the process dies.
 */
#include "machine/host/held_stderr.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "machine/host/crash_guard.h"

namespace host {

void HeldStderr::hold() {
    if (holding()) return;
    std::fflush(stderr);
    // Memory, not a pipe: a pipe could fill up and stop whoever writes.
    machine::UniqueFd held(memfd_create("pctune-stderr", MFD_CLOEXEC));
    if (!held.valid()) return;
    machine::UniqueFd real(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3));
    if (!real.valid() || dup2(held.get(), STDERR_FILENO) < 0) return;
    real_fd_ = std::move(real);
    held_fd_ = std::move(held);
    crash_guard::arm_stderr(real_fd_.get(), held_fd_.get());
}

void HeldStderr::release() {
    if (!holding()) return;
    std::fflush(stderr);
    // Disarmed before the descriptors close, so the guard can neither use them afterwards nor
    // write the text twice.
    crash_guard::disarm_stderr();
    dup2(real_fd_.get(), STDERR_FILENO);
    real_fd_.reset();
    crash_guard::copy_held(held_fd_.get(), STDERR_FILENO);
    held_fd_.reset();
}

}  // namespace host
