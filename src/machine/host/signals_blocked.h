#pragma once

#include <signal.h>

#include "machine/host/signal_table.h"

namespace host {

// While one lives, this thread takes no asynchronous signal, and neither
// does any thread started meanwhile, which keeps them so: the program's
// signals must reach the thread that acts on them. Faults stay
// deliverable: they belong to the thread that causes them.
class SignalsBlocked {
public:
    SignalsBlocked() {
        sigset_t blocked;
        sigfillset(&blocked);
        for (const signal_table::Use& use : signal_table::uses) {
            if (signal_table::thread_bound(use.treatment)) sigdelset(&blocked, use.number);
        }
        pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
    }
    ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

}  // namespace host
