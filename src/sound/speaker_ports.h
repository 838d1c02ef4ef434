#pragma once

#include <cstdint>

#include "machine/io_ports.h"

namespace sound {

// The speaker as the program drives it: timer channel 2, the gate and data
// bits of port 0x61, and the BIOS tick byte that paces everything.
class SpeakerPorts {
public:
    explicit SpeakerPorts(machine::IoPorts& ports) : ports_(ports) {}

    std::uint8_t read_control_port() { return ports_.in(machine::system_control_port); }
    void write_control_port(std::uint8_t value) { ports_.out(machine::system_control_port, value); }
    void write_timer_command(std::uint8_t command) { ports_.out(machine::timer_command_port, command); }
    void write_timer_channel2(std::uint8_t value) { ports_.out(machine::timer_channel2_port, value); }
    std::uint8_t read_tick_byte() { return ports_.tick_byte(); }

    void speaker_off();
    void speaker_prepare();
    void speaker_tone(std::int16_t divisor);
    bool speaker_is_on();

    // Port 0x61 read, masked and written back, in one read and one write.
    void and_control(std::uint8_t mask);
    void or_control(std::uint8_t bits);

private:
    machine::IoPorts& ports_;
};

// Channel 2, low byte then high byte, mode 3 (square wave), binary.
inline constexpr std::uint8_t square_wave_command = 0xB6;
// Channel 2 counter latch.
inline constexpr std::uint8_t latch_command = 0x80;

}  // namespace sound
