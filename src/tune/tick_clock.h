#pragma once

#include <cstdint>

#include "machine/clocked_ports.h"
#include "machine/speaker_listener.h"

namespace tune {

// A clock that stands still while the program works and jumps to the next
// tick when it waits: a read of the tick byte with no port written since
// the last one is a wait. So a tune takes no longer than its sound needs,
// token k sounds from tick k exactly, and the clock never steps through
// idle polls. The listener (none: nobody) hears every tick reached.
class TickClock : public machine::PortClock {
public:
    explicit TickClock(machine::SpeakerListener* listener) : listener_(listener) {}

    std::uint64_t now() const override { return now_clocks_; }
    void poll(bool idle) override {
        if (!idle) return;
        now_clocks_ = (now_clocks_ / machine::timer_clocks_per_tick + 1) * machine::timer_clocks_per_tick;
        if (listener_ != nullptr) listener_->time_reached(now_clocks_);
    }

private:
    machine::SpeakerListener* listener_;
    std::uint64_t now_clocks_ = 0;
};

}  // namespace tune
