#include "machine/host/terminal_foreground.h"

#include <unistd.h>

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

void stop_for_terminal() { std::raise(SIGTTOU); }

}  // namespace host
