#pragma once

#include <memory>
#include <string>

#include "machine/machine.h"

namespace host {

// The PC as the user's Linux system provides it: the terminal for screen and
// keyboard, the host clock for the BIOS tick, the start directory as drive C:.
class HostMachine {
public:
    // Takes over the terminal. When that cannot be done (a terminal smaller
    // than 40 x 25, for one) it touches nothing, says why in problem and
    // gives nullptr.
    static std::unique_ptr<HostMachine> start(std::string& problem);

    virtual ~HostMachine() = default;  // silences the speaker, gives the terminal back

    virtual machine::Machine machine() = 0;
};

}  // namespace host
