/*
 * Reads keys from the terminal on standard input without waiting for a whole line. The settings
 * saved by the constructor serve both ways: take_again derives its mode from them and give_back
 * restores them. taken_ tells which mode holds, so repeating either call does nothing.
 */
#include "play/key_watch.h"

#include <poll.h>
#include <unistd.h>

namespace play {

namespace {

bool in_foreground() { return ::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp(); }

}  // namespace

KeyWatch::KeyWatch() {
    if (!in_foreground() || ::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    watching_ = true;
    take_again();
}

KeyWatch::~KeyWatch() { give_back(); }

void KeyWatch::take_again() {
    if (!watching_ || taken_ || !in_foreground()) return;
    termios keys = saved_;
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // With both at zero a read returns at once, even with nothing typed.
    keys.c_cc[VMIN] = 0;
    keys.c_cc[VTIME] = 0;
    taken_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0;
}

void KeyWatch::give_back() {
    if (!taken_) return;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    taken_ = false;
}

bool KeyWatch::pressed() {
    if (!taken_) return false;
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0 || (ready.revents & POLLIN) == 0) return false;
    // One read takes up to 64 waiting bytes, so a key that sends several, such as an arrow, counts
    // once.
    char keys[64];
    return ::read(STDIN_FILENO, keys, sizeof keys) > 0;
}

}  // namespace play
