#pragma once

#include <cstdint>

#include "machine/io_ports.h"

namespace machine {

// What the speaker cone is asked to do right now.
struct SpeakerSignal {
    bool sounding = false;      // a square wave reaches the speaker
    std::uint32_t divisor = 0;  // 1 to 65536 timer clocks per period while sounding

    friend bool operator==(const SpeakerSignal&, const SpeakerSignal&) = default;
};

// Timer channel 2 of the 8253/8254 and the speaker bits of port 0x61, the
// part of the PC both machine builds share. Without speaker hardware the
// gate and data bits read back as 0, as on a PC that has none.
class SpeakerHardware {
public:
    explicit SpeakerHardware(bool speaker_present, std::uint8_t initial_control = 0x00);

    // Port reads and writes for 0x42, 0x43 and 0x61; other ports read 0xFF.
    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);

    // The gate and data bits off, whatever the program left: for the end
    // of the run, however it comes.
    void silence() { control_ = static_cast<std::uint8_t>(control_ & ~control_bit::speaker_enabled); }

    std::uint8_t control_byte() const { return control_; }
    std::uint8_t mode() const { return static_cast<std::uint8_t>(mode_); }
    std::uint32_t divisor() const { return count_ == 0 ? 65536u : count_; }
    bool count_loaded() const { return count_loaded_; }
    SpeakerSignal signal() const;

private:
    enum class Access : std::uint8_t { Latch = 0, LowOnly = 1, HighOnly = 2, LowThenHigh = 3 };

    void write_command(std::uint8_t command);
    void write_count(std::uint8_t value);
    std::uint8_t read_count();

    bool speaker_present_;
    std::uint8_t control_;
    Access access_ = Access::LowThenHigh;
    TimerMode mode_ = TimerMode::SquareWave;
    std::uint16_t count_ = 0;
    bool count_loaded_ = false;
    bool write_high_next_ = false;
    std::uint8_t pending_low_ = 0;
    bool latched_ = false;
    std::uint16_t latch_ = 0;
    bool read_high_next_ = false;
};

}  // namespace machine
