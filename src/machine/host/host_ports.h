#pragma once

#include <cstdint>

#include "machine/host/host_clock.h"
#include "machine/host/signal_watch.h"
#include "machine/io_ports.h"
#include "machine/speaker_hardware.h"

namespace host {

// The speaker ports over the shared timer model, and the tick byte from the
// host clock.
class HostPorts : public machine::IoPorts {
public:
    HostPorts(const HostClock& clock, SignalWatch& signals, bool speaker_present);

    std::uint8_t in(std::uint16_t port) override { return hardware_.read(port); }
    void out(std::uint16_t port, std::uint8_t value) override { hardware_.write(port, value); }
    std::uint8_t tick_byte() override;

    // The gate and data bits off, whatever the program left: at every end
    // of the run and before the process stops.
    void silence();

private:
    const HostClock& clock_;
    SignalWatch& signals_;
    machine::SpeakerHardware hardware_;
    std::uint64_t last_tick_ = ~std::uint64_t{0};
};

}  // namespace host
