#pragma once

#include <signal.h>

// What every signal that matters means to pctune, in one place: the signal
// watch, the crash guard and the threads that must leave the program's
// signals alone all go by it. Signals missing here keep their default
// (those ignored by default, and SIGTTIN and SIGTTOU), but for SIGPIPE,
// which the host machine ignores: output into a pipe whose reader has
// gone is dropped.
namespace host::signal_table {

enum class Treatment {
    // Noted by the handler, acted on at the next moment the machine has
    // control: the run ends with 128 + the number.
    ends,
    stops,      // SIGTSTP
    continues,  // SIGCONT
    resizes,    // SIGWINCH
    // Caused by an instruction of the thread that takes it, which does it
    // again when the handler returns: the terminal is given back in the
    // handler, then the default action (a core dump) follows.
    fault,
    // Also the thread's own, but not repeated (abort, a breakpoint, a
    // forbidden system call): given back, then raised again.
    trap,
    // Sent to the process with a core dump as its default (limits of CPU
    // time and file size): given back, then raised again.
    dumps,
};

struct Use {
    int number;
    Treatment treatment;
};

inline constexpr Use uses[] = {
    {SIGTERM, Treatment::ends},
    {SIGHUP, Treatment::ends},
    {SIGINT, Treatment::ends},
    // Dumps a core by default, but a user at a terminal sends it to end a
    // program (Ctrl-\): it ends the run like SIGTERM.
    {SIGQUIT, Treatment::ends},
    {SIGUSR1, Treatment::ends},
    {SIGUSR2, Treatment::ends},
    {SIGALRM, Treatment::ends},
    {SIGVTALRM, Treatment::ends},
    {SIGPROF, Treatment::ends},
    {SIGIO, Treatment::ends},
#ifdef SIGSTKFLT
    {SIGSTKFLT, Treatment::ends},
#endif
#ifdef SIGPWR
    {SIGPWR, Treatment::ends},
#endif
    {SIGTSTP, Treatment::stops},
    {SIGCONT, Treatment::continues},
    {SIGWINCH, Treatment::resizes},
    {SIGSEGV, Treatment::fault},
    {SIGBUS, Treatment::fault},
    {SIGFPE, Treatment::fault},
    {SIGILL, Treatment::fault},
    {SIGABRT, Treatment::trap},
    {SIGTRAP, Treatment::trap},
    {SIGSYS, Treatment::trap},
    {SIGXCPU, Treatment::dumps},
    {SIGXFSZ, Treatment::dumps},
};
// Every real-time signal (SIGRTMIN to SIGRTMAX, which the C library sets at
// run time) ends the run as well.

// Whether the handler only notes the signal for the machine to act on.
constexpr bool noted(Treatment treatment) {
    return treatment == Treatment::ends || treatment == Treatment::stops || treatment == Treatment::continues ||
           treatment == Treatment::resizes;
}

// Whether the signal belongs to the thread that caused it, so that no
// thread may block it.
constexpr bool thread_bound(Treatment treatment) {
    return treatment == Treatment::fault || treatment == Treatment::trap;
}

}  // namespace host::signal_table
