/*
 * Models timer channel 2 and the speaker control byte as plain state, which port writes change and
 * signal() condenses into a tone or silence. A mode command picks the byte order and stops the
 * tone; the count bytes written next set the divisor and let it sound again. Count reads follow
 * the same byte order, from the latch while one is held. No time passes here: an unlatched read
 * gives the count last loaded, not one counting down.
 */
#include "machine/speaker/speaker_hardware.h"

#include "machine/io_ports.h"

namespace machine {

namespace {
constexpr std::uint8_t gate_and_data = control_bit::speaker_enabled;
}

SpeakerHardware::SpeakerHardware(bool speaker_present, std::uint8_t initial_control)
    : speaker_present_(speaker_present), control_(initial_control) {}

std::uint8_t SpeakerHardware::read(std::uint16_t port) {
    switch (port) {
        case system_control_port:
            // Only the value read is masked; control_ keeps the bits as written, and
            // control_byte() still shows them.
            return speaker_present_ ? control_ : static_cast<std::uint8_t>(control_ & ~gate_and_data);
        case timer_channel2_port:
            return read_count();
        default:
            return 0xFF;  // 0x43 cannot be read on the 8253
    }
}

void SpeakerHardware::write(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case system_control_port:
            control_ = value;
            break;
        case timer_command_port:
            write_command(value);
            break;
        case timer_channel2_port:
            write_count(value);
            break;
        default:
            break;
    }
}

SpeakerSignal SpeakerHardware::signal() const {
    bool on = speaker_present_ && (control_ & gate_and_data) == gate_and_data && count_loaded_ &&
              (mode_ == TimerMode::SquareWave || mode_ == TimerMode::SquareWaveAlias);
    if (!on) return {};
    return {true, divisor()};
}

void SpeakerHardware::write_command(std::uint8_t command) {
    unsigned counter = command >> 6;
    if (counter == 3) {
        // 8254 read-back: bit 3 selects counter 2, bit 5 clear latches its count.
        if ((command & 0x08) != 0 && (command & 0x20) == 0 && !latched_) {
            latched_ = true;
            latch_ = count_;
            read_high_next_ = false;
        }
        return;
    }
    if (counter != 2) return;  // channels 0 and 1 are the BIOS's, not modelled
    // For example, 0xB6 splits into counter 2, access 3 (low then high) and mode 3, the square
    // wave.
    auto access = static_cast<Access>((command >> 4) & 0x03);
    if (access == Access::Latch) {
        if (!latched_) {
            latched_ = true;
            latch_ = count_;
            read_high_next_ = false;
        }
        return;
    }
    access_ = access;
    mode_ = static_cast<TimerMode>((command >> 1) & 0x07);
    // A mode command stops the counter until a new count is written.
    count_loaded_ = false;
    // Reads and writes both start over at the low byte and a held latch is dropped, so a
    // half-finished transfer cannot shift the bytes of the next.
    write_high_next_ = false;
    read_high_next_ = false;
    latched_ = false;
}

void SpeakerHardware::write_count(std::uint8_t value) {
    switch (access_) {
        case Access::LowOnly:
            count_ = value;
            count_loaded_ = true;
            break;
        case Access::HighOnly:
            count_ = static_cast<std::uint16_t>(value << 8);
            count_loaded_ = true;
            break;
        default:
            // The low byte waits in pending_low_, so a running tone keeps its old divisor until
            // the high byte comes: 0xA9 then 0x04 makes 0x04A9, or 1193, about 1000 Hz.
            if (!write_high_next_) {
                pending_low_ = value;
                write_high_next_ = true;
            } else {
                count_ = static_cast<std::uint16_t>(pending_low_ | (value << 8));
                write_high_next_ = false;
                count_loaded_ = true;
            }
            break;
    }
}

std::uint8_t SpeakerHardware::read_count() {
    std::uint16_t value = latched_ ? latch_ : count_;
    std::uint8_t byte = 0;
    switch (access_) {
        case Access::LowOnly:
            byte = static_cast<std::uint8_t>(value & 0xFF);
            latched_ = false;
            break;
        case Access::HighOnly:
            byte = static_cast<std::uint8_t>(value >> 8);
            latched_ = false;
            break;
        default:
            if (!read_high_next_) {
                byte = static_cast<std::uint8_t>(value & 0xFF);
                read_high_next_ = true;
            } else {
                byte = static_cast<std::uint8_t>(value >> 8);
                read_high_next_ = false;
                // The latch is let go only after the high byte, so both halves belong to one count
                // even if a new one is written between the reads.
                latched_ = false;
            }
            break;
    }
    return byte;
}

}  // namespace machine
