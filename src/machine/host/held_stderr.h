#pragma once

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

    bool holding() const { return real_fd_ >= 0; }

private:
    int real_fd_ = -1;
    int held_fd_ = -1;
};

}  // namespace host
