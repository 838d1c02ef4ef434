#pragma once

#include <cstdint>
#include <vector>

#include "machine/io_ports.h"
#include "machine/speaker/speaker_hardware.h"
#include "machine/speaker_listener.h"

namespace machine {

// Virtual time for the ports, in timer clocks.
class PortClock {
public:
    virtual ~PortClock() = default;

    virtual std::uint64_t now() const = 0;
    // The program reads the tick byte; idle when no port was written since
    // its last read, that is, when it is waiting for the next tick.
    virtual void poll(bool idle) = 0;
};

struct PortWrite {
    std::uint64_t time_clocks = 0;
    std::uint16_t port = 0;
    std::uint8_t value = 0;

    std::uint64_t tick() const { return time_clocks / timer_clocks_per_tick; }
    friend bool operator==(const PortWrite&, const PortWrite&) = default;
};

struct ClockedPortsOptions {
    bool speaker_present = true;
    std::uint8_t initial_control = 0;
    bool log_writes = false;              // keep every write with its time
    SpeakerListener* listener = nullptr;  // told of every change of the speaker
};

// The ports over the shared speaker model on a virtual clock: the test
// PC's, and those of a tune run without the dialogue. Reading the tick
// byte is a poll of the clock.
class ClockedPorts : public IoPorts {
public:
    ClockedPorts(PortClock& clock, const ClockedPortsOptions& options)
        : clock_(clock),
          hardware_(options.speaker_present, options.initial_control),
          log_writes_(options.log_writes),
          listener_(options.listener) {}

    std::uint8_t in(std::uint16_t port) override { return hardware_.read(port); }
    void out(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t tick_byte() override;

    std::uint64_t now() const { return clock_.now(); }
    std::uint64_t ticks() const { return clock_.now() / timer_clocks_per_tick; }
    const SpeakerHardware& hardware() const { return hardware_; }
    // Empty unless the options asked for the log.
    const std::vector<PortWrite>& writes() const { return writes_; }

    // The gate and data bits off, as every end of the program leaves them.
    void silence();

private:
    void tell(SpeakerSignal before);

    PortClock& clock_;
    SpeakerHardware hardware_;
    bool log_writes_;
    SpeakerListener* listener_;
    std::vector<PortWrite> writes_;
    bool written_ = true;  // a port written since the last tick read
};

}  // namespace machine
