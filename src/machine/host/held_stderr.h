#pragma once

#include "machine/unique_fd.h"

namespace host {

// Standard error kept in memory while the program's screen is on the
// terminal: a library's message would garble the picture. It comes out,
// in the order written, once the terminal has been given back.
class HeldStderr {
public:
    HeldStderr() = default;
    ~HeldStderr() { release(); }
    HeldStderr(const HeldStderr&) = delete;
    HeldStderr& operator=(const HeldStderr&) = delete;

    // From now on standard error goes to memory. Nothing changes when that
    // cannot be arranged.
    void hold();
    // Standard error is itself again, and what it held is written to it.
    void release();

    bool holding() const { return real_fd_.valid(); }

private:
    machine::UniqueFd real_fd_;
    machine::UniqueFd held_fd_;
};

}  // namespace host
