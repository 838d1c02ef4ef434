#include "machine/host/host_ports.h"

namespace host {

HostPorts::HostPorts(IdleWait& idle, SpeakerSound* sound) : idle_(idle), sound_(sound), hardware_(sound != nullptr) {
    // A program waiting for a tick can only write at that tick's moment or
    // later (tick_byte), so the sound up to it is final already.
    if (sound_ != nullptr)
        idle_.on_tick_wait([this](std::chrono::steady_clock::time_point tick) { sound_->no_change_before(tick); });
}

void HostPorts::out(std::uint16_t port, std::uint8_t value) {
    machine::SpeakerSignal before = heard();
    hardware_.write(port, value);
    idle_.ports_written();
    tell_sound(before, true);
}

std::uint8_t HostPorts::tick_byte() {
    std::uint64_t previous = idle_.last_tick();
    std::uint64_t tick = idle_.read_ticks();
    // The tick after the last one read: what the program does next, it
    // does because of it. Another read of the same tick is waiting again.
    if (tick == previous + 1) {
        tick_moment_ = idle_.clock().moment_of(tick);
    } else {
        tick_moment_.reset();
    }
    return static_cast<std::uint8_t>(tick & 0xFF);
}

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

void HostPorts::tell_sound(machine::SpeakerSignal before, bool by_tick) {
    // Only changes are timed: a write that leaves the wave as it was (the
    // latch command, the low byte of a count) must not restart it.
    machine::SpeakerSignal after = heard();
    if (sound_ == nullptr || after == before) return;
    if (by_tick && tick_moment_) {
        sound_->change(after, *tick_moment_);
    } else {
        sound_->change(after);
    }
}

}  // namespace host
