#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "machine/host/idle_wait.h"
#include "machine/host/speaker_sound.h"
#include "machine/io_ports.h"
#include "machine/speaker/speaker_hardware.h"

namespace host {

// The speaker ports over the shared timer model, heard through sound when
// there is any (without it there is no speaker), and the tick byte from
// the host clock, read through the idle wait.
class HostPorts : public machine::IoPorts {
public:
    HostPorts(IdleWait& idle, SpeakerSound* sound);

    std::uint8_t in(std::uint16_t port) override { return hardware_.read(port); }
    void out(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t tick_byte() override;

    // The gate and data bits off, whatever the program left: at every end
    // of the run.
    void silence();
    // Not heard while muted (the process stopped), whatever the ports say;
    // heard as the ports say again once unmuted.
    void mute(bool muted);

private:
    machine::SpeakerSignal heard() const { return muted_ ? machine::SpeakerSignal{} : hardware_.signal(); }
    void tell_sound(machine::SpeakerSignal before, bool by_tick = false);

    IdleWait& idle_;
    SpeakerSound* sound_;
    machine::SpeakerHardware hardware_;
    bool muted_ = false;
    // Set while the program acts on the tick it waited for: its writes
    // are heard at that tick's moment.
    std::optional<std::chrono::steady_clock::time_point> tick_moment_;
};

}  // namespace host
