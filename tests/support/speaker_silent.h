#pragma once

#include "machine/virtual/virtual_machine.h"

namespace testing_support {

// The speaker off and nothing sounding, as every end the program takes
// itself leaves it.
inline bool speaker_silent(const vm::VirtualMachine& pc) {
    return (pc.ports.hardware().control_byte() & 0x03) == 0 && !pc.ports.hardware().signal().sounding;
}

}  // namespace testing_support
