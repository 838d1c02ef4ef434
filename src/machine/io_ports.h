#pragma once

#include <cstdint>

namespace machine {

inline constexpr std::uint16_t timer_channel2_port = 0x42;
inline constexpr std::uint16_t timer_command_port = 0x43;
inline constexpr std::uint16_t system_control_port = 0x61;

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
