#pragma once

#include <termios.h>

namespace play {

// The keys of the terminal on standard input while a tune plays: typed
// keys are taken one by one, unechoed (Ctrl-C and the like still send
// their signals), and the terminal is given back as it was at the end, and
// while the process is stopped. Nothing is watched when standard input is
// no terminal, or one of which the process is not in the foreground.
class KeyWatch {
public:
    KeyWatch();
    ~KeyWatch();
    KeyWatch(const KeyWatch&) = delete;
    KeyWatch& operator=(const KeyWatch&) = delete;

    // Whether a key has been typed since the last call; it is taken.
    bool pressed();
    // The terminal as it was, and again as the watch wants it: around a stop.
    void give_back();
    void take_again();

private:
    bool watching_ = false;
    bool taken_ = false;
    termios saved_{};
};

}  // namespace play
