#pragma once

#include "machine/io_ports.h"

namespace importer {

// The PC timer's input clock: a divisor D sounds timer_clock_hz / D hertz,
// and the BIOS tick comes every 65536 of its clocks.
inline constexpr double timer_clock_hz = machine::timer_clock_hz;

// The length of one BIOS tick in seconds: what one music token sounds.
inline constexpr double tick_seconds = 65536.0 / timer_clock_hz;

}  // namespace importer
