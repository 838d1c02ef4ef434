#include "machine/host/terminal_foreground.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace host {

namespace {

bool stops_process(int number) {
    sigset_t blocked;
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    if (sigismember(&blocked, number) == 1) return false;
    struct sigaction action {};
    sigaction(number, nullptr, &action);
    return action.sa_handler != SIG_IGN;
}

}  // namespace

bool in_foreground(int tty_fd) {
    pid_t foreground = tcgetpgrp(tty_fd);
    // Not a terminal with job control: nothing to wait for.
    if (foreground < 0) return true;
    return foreground == getpgrp() || !stops_process(SIGTTOU);
}

bool stop_for_terminal(int tty_fd) {
    termios modes{};
    if (tcgetattr(tty_fd, &modes) != 0) return false;
    // Setting the modes the terminal has changes nothing, and from the
    // background it is what the system stops a job for, or refuses.
    if (tcsetattr(tty_fd, TCSANOW, &modes) == 0) return true;  // in the foreground meanwhile
    return errno == EINTR;                                     // continued, and the signal noted
}

}  // namespace host
