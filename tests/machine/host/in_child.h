#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

// Runs body in a child process of its own and gives how the child ended
// (a wait status): for what changes how a process ends, such as a thread
// left behind or a signal that ends the run. The child ends with what body
// returns, unless body ends it first; one that hangs is ended by SIGALRM.
inline int status_of_child(const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        alarm(60);
        int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    int status = -1;
    if (child > 0) waitpid(child, &status, 0);
    return status;
}

inline int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status); }
