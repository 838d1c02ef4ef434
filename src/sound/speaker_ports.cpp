/*
 * Drives the PC speaker through port 0x61 and timer channel 2. speaker_prepare sets the timer
 * mode, speaker_tone loads a divisor and opens the output, and speaker_off closes it. Prepare must
 * precede the first tone, because its mode command fixes the byte order in which the divisor is
 * sent.
 */
#include "sound/speaker_ports.h"

namespace sound {

namespace {
using namespace machine::control_bit;
constexpr std::uint8_t gate_and_data = speaker_enabled;
constexpr std::uint8_t gate = timer2_gate;
}  // namespace

void SpeakerPorts::and_control(std::uint8_t mask) {
    write_control_port(static_cast<std::uint8_t>(read_control_port() & mask));
}

void SpeakerPorts::or_control(std::uint8_t bits) {
    write_control_port(static_cast<std::uint8_t>(read_control_port() | bits));
}

void SpeakerPorts::speaker_off() { and_control(static_cast<std::uint8_t>(~gate_and_data)); }

void SpeakerPorts::speaker_prepare() {
    // Gate on but data off keeps the speaker silent while the mode is set.
    write_control_port(static_cast<std::uint8_t>((read_control_port() & ~gate_and_data) | gate));
    write_timer_command(square_wave_command);
}

void SpeakerPorts::speaker_tone(std::int16_t divisor) {
    // Unsigned, so a negative divisor keeps its bit pattern; 0x0550 goes out as 0x50, then 0x05.
    auto count = static_cast<std::uint16_t>(divisor);
    write_timer_channel2(static_cast<std::uint8_t>(count & 0xFF));
    write_timer_channel2(static_cast<std::uint8_t>(count >> 8));
    write_timer_command(latch_command);
    // Keep bits 0, 1 and 3 only, then open the gate and the speaker data.
    and_control(gate_and_data | channel_check_off);
    or_control(gate_and_data);
}

// Both bits must be set, so this is false after speaker_prepare alone.
bool SpeakerPorts::speaker_is_on() { return (read_control_port() & gate_and_data) == gate_and_data; }

}  // namespace sound
