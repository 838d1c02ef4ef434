#pragma once

#include <cstdint>

#include "machine/io_ports.h"
#include "machine/speaker/speaker_hardware.h"
#include "tune/speaker_listener.h"

namespace tune {

// The speaker ports on a clock that stands still while the program works
// and jumps to the next tick when it waits: a read of the tick byte with
// no port written since the last one is a wait. So a tune takes no longer
// than its sound needs, token k sounds from tick k exactly, and the clock
// never steps through idle polls.
class TickPorts : public machine::IoPorts {
public:
    static constexpr std::uint64_t clocks_per_tick = machine::timer_clocks_per_tick;

    explicit TickPorts(SpeakerListener* listener) : listener_(listener), hardware_(true) {}

    std::uint8_t in(std::uint16_t port) override { return hardware_.read(port); }
    void out(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t tick_byte() override;

    // Timer clocks since the tune started.
    std::uint64_t now() const { return now_clocks_; }
    std::uint64_t ticks() const { return now_clocks_ / clocks_per_tick; }
    machine::SpeakerSignal signal() const { return hardware_.signal(); }

    // The gate and data bits off, as every end of the program leaves them.
    void silence();

private:
    void tell(machine::SpeakerSignal before);

    SpeakerListener* listener_;
    machine::SpeakerHardware hardware_;
    std::uint64_t now_clocks_ = 0;
    bool written_ = true;  // a port written since the last tick read
};

}  // namespace tune
