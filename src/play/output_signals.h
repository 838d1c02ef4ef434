#pragma once

#include "machine/host/signal_watch.h"

namespace play {

// The signals that writing sound brings on itself, kept from killing the
// process on the spot, which would leave the temporary files behind:
// while a watch lives, a file-size limit makes the write fail (EFBIG)
// instead of sending SIGXFSZ, and SIGPIPE (the reader of a pipe gone) and
// SIGXCPU (a CPU-time limit) are noted, to end the run as any ending
// signal does (one watch at a time, beside the signal watch).
class OutputSignals {
public:
    OutputSignals();
    ~OutputSignals();
    OutputSignals(const OutputSignals&) = delete;
    OutputSignals& operator=(const OutputSignals&) = delete;
};

// Acts on every signal noted so far, by the signal watch and by the
// output's: an ending one goes to the watch's actions.
void act_on_signals(host::SignalWatch& signals);

}  // namespace play
