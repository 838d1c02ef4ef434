#pragma once

namespace machine {

// What may have happened outside while the machine is busy with host data
// (a signal, on the host) and must be acted on before it goes on. Loops
// that can run long over files and directories call act() every few
// iterations, so it must cost no more than a few loads when nothing is
// pending. This one has nothing to act on.
class PendingEvents {
public:
    virtual ~PendingEvents() = default;
    virtual void act() {}
};

// For machines whose time is their own: nothing comes from outside.
inline PendingEvents no_pending_events;

}  // namespace machine
