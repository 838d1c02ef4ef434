#pragma once

#include <cstdint>
#include <vector>

#include "machine/io_ports.h"
#include "machine/speaker/speaker_hardware.h"
#include "machine/virtual/virtual_clock.h"

namespace vm {

struct PortWrite {
    std::uint64_t time_clocks = 0;
    std::uint16_t port = 0;
    std::uint8_t value = 0;

    std::uint64_t tick() const { return time_clocks / VirtualClock::clocks_per_tick; }
    friend bool operator==(const PortWrite&, const PortWrite&) = default;
};

// Ports over the shared speaker model, logging every write with its time.
// Reading the tick byte is a poll: it moves the virtual clock.
class VirtualPorts : public machine::IoPorts {
public:
    VirtualPorts(VirtualClock& clock, bool speaker_present, std::uint8_t initial_control)
        : clock_(clock), hardware_(speaker_present, initial_control) {}

    std::uint8_t in(std::uint16_t port) override { return hardware_.read(port); }
    void out(std::uint16_t port, std::uint8_t value) override {
        writes_.push_back({clock_.now(), port, value});
        hardware_.write(port, value);
    }
    std::uint8_t tick_byte() override {
        clock_.poll();
        return static_cast<std::uint8_t>(clock_.ticks() & 0xFF);
    }

    const std::vector<PortWrite>& writes() const { return writes_; }
    const machine::SpeakerHardware& hardware() const { return hardware_; }

private:
    VirtualClock& clock_;
    machine::SpeakerHardware hardware_;
    std::vector<PortWrite> writes_;
};

}  // namespace vm
