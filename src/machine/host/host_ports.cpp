#include "machine/host/host_ports.h"

#include <algorithm>
#include <chrono>

namespace host {

HostPorts::HostPorts(const HostClock& clock, SignalWatch& signals, bool speaker_present)
    : clock_(clock), signals_(signals), hardware_(speaker_present) {}

std::uint8_t HostPorts::tick_byte() {
    std::uint64_t tick = clock_.ticks();
    if (tick == last_tick_) {
        // Asked again within the same tick: the program is waiting for the
        // tick to change. Let the core rest a little, never past the tick.
        signals_.wait(-1, 0, std::min(clock_.until_next_tick(), std::chrono::microseconds(1000)));
        tick = clock_.ticks();
    }
    last_tick_ = tick;
    return static_cast<std::uint8_t>(tick & 0xFF);
}

void HostPorts::silence() { hardware_.silence(); }

}  // namespace host
