/*
 * Passes port traffic to the speaker hardware on a virtual clock that only tick_byte moves, and
 * reports ticks and signal changes to the listener.
 */
#include "tune/tick_ports.h"

namespace tune {

void TickPorts::out(std::uint16_t port, std::uint8_t value) {
    machine::SpeakerSignal before = hardware_.signal();
    hardware_.write(port, value);
    written_ = true;
    tell(before);
}

std::uint8_t TickPorts::tick_byte() {
    // written_ starts true, so the first read returns 0 without moving the clock.
    if (!written_) {
        // Dividing first lands on a tick boundary: from 0 the clock goes to clocks_per_tick, then
        // to twice that.
        now_clocks_ = (now_clocks_ / clocks_per_tick + 1) * clocks_per_tick;
        if (listener_ != nullptr) listener_->time_reached(now_clocks_);
    }
    written_ = false;
    return static_cast<std::uint8_t>(ticks() & 0xFF);
}

void TickPorts::silence() {
    machine::SpeakerSignal before = hardware_.signal();
    hardware_.silence();
    tell(before);
}

void TickPorts::tell(machine::SpeakerSignal before) {
    machine::SpeakerSignal after = hardware_.signal();
    // A write that leaves the signal as it was is not reported.
    if (after != before && listener_ != nullptr) listener_->speaker_changed(now_clocks_, after);
}

}  // namespace tune
