#pragma once

#include <cstdint>

namespace machine {

inline constexpr std::uint16_t timer_channel2_port = 0x42;
inline constexpr std::uint16_t timer_command_port = 0x43;
inline constexpr std::uint16_t system_control_port = 0x61;

// The timer's input clock: a divisor D on channel 2 sounds
// timer_clock_hz / D hertz.
inline constexpr std::int32_t timer_clock_hz = 1193180;

// The BIOS tick comes every 65536 of those clocks: one music token sounds
// for one tick.
inline constexpr std::uint32_t timer_clocks_per_tick = 65536;
inline constexpr double tick_seconds = static_cast<double>(timer_clocks_per_tick) / timer_clock_hz;

// Bits of port 0x61 that concern the speaker.
namespace control_bit {
inline constexpr std::uint8_t timer2_gate = 0x01;
inline constexpr std::uint8_t speaker_data = 0x02;
inline constexpr std::uint8_t speaker_enabled = timer2_gate | speaker_data;
// Set, bit 3 masks the I/O channel check; a tone keeps it with the speaker
// bits and clears the others.
inline constexpr std::uint8_t channel_check_off = 0x08;
}  // namespace control_bit

// The counting modes of a timer channel (bits 1-3 of a mode command). Modes 6
// and 7 are the 8254's other spelling of 2 and 3.
enum class TimerMode : std::uint8_t {
    InterruptOnTerminalCount = 0,
    OneShot = 1,
    RateGenerator = 2,
    SquareWave = 3,
    SoftwareStrobe = 4,
    HardwareStrobe = 5,
    RateGeneratorAlias = 6,
    SquareWaveAlias = 7,
};

// Byte-wide I/O ports and the one byte of BIOS memory the program reads:
// the low byte of the timer tick count at 0000:046C.
class IoPorts {
public:
    virtual ~IoPorts() = default;

    virtual std::uint8_t in(std::uint16_t port) = 0;
    virtual void out(std::uint16_t port, std::uint8_t value) = 0;
    virtual std::uint8_t tick_byte() = 0;
};

}  // namespace machine
