#include "machine/host/left_behind.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace host {

namespace {

// Registered with on_exit, which hands it the exit status. Exit handlers
// run last registered first, and this one is registered after everything
// the program set up, so it runs before any of their ends. _exit rather
// than std::quick_exit: a return from main cannot take that path.
void end_at_once(int status, void*) {
    std::fflush(nullptr);
    _exit(status);
}

}  // namespace

void leave_behind(std::thread& thread) {
    thread.detach();
    on_exit(end_at_once, nullptr);
}

}  // namespace host
