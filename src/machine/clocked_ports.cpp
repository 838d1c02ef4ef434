/*
 * Runs port writes and tick reads against the virtual clock, and tells the listener, if there is
 * one, only when the speaker's signal really changed.
 */
#include "machine/clocked_ports.h"

namespace machine {

void ClockedPorts::out(std::uint16_t port, std::uint8_t value) {
    if (log_writes_) writes_.push_back({clock_.now(), port, value});
    SpeakerSignal before = hardware_.signal();
    hardware_.write(port, value);
    written_ = true;
    tell(before);
}

std::uint8_t ClockedPorts::tick_byte() {
    // Poll before reading the time, so that a clock which moves in poll() shows its new tick here.
    clock_.poll(!written_);
    written_ = false;
    return static_cast<std::uint8_t>(ticks() & 0xFF);
}

void ClockedPorts::silence() {
    SpeakerSignal before = hardware_.signal();
    hardware_.silence();
    tell(before);
}

void ClockedPorts::tell(SpeakerSignal before) {
    SpeakerSignal after = hardware_.signal();
    if (after != before && listener_ != nullptr) listener_->speaker_changed(clock_.now(), after);
}

}  // namespace machine
