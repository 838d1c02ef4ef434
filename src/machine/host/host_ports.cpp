#include "machine/host/host_ports.h"

namespace host {

HostPorts::HostPorts(IdleWait& idle, SpeakerSound* sound) : idle_(idle), sound_(sound), hardware_(sound != nullptr) {}

void HostPorts::out(std::uint16_t port, std::uint8_t value) {
    machine::SpeakerSignal before = heard();
    hardware_.write(port, value);
    idle_.ports_written();
    tell_sound(before);
}

std::uint8_t HostPorts::tick_byte() { return static_cast<std::uint8_t>(idle_.read_ticks() & 0xFF); }

void HostPorts::silence() {
    machine::SpeakerSignal before = heard();
    hardware_.silence();
    tell_sound(before);
}

void HostPorts::mute(bool muted) {
    machine::SpeakerSignal before = heard();
    muted_ = muted;
    tell_sound(before);
}

void HostPorts::tell_sound(machine::SpeakerSignal before) {
    // Only changes are timed: a write that leaves the wave as it was (the
    // latch command, the low byte of a count) must not restart it.
    machine::SpeakerSignal after = heard();
    if (sound_ != nullptr && after != before) sound_->change(after);
}

}  // namespace host
