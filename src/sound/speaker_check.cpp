#include "sound/speaker_check.h"

#include "machine/io_ports.h"
#include "services/dos_text.h"

namespace sound {

using services::operator""_cp866;

namespace {
constexpr std::int16_t check_divisor = 0x0550;  // about 877 Hz
}

void run_speaker_check(SpeakerPorts& ports, services::Console& console) {
    console.print_line("Проверяется PC-динамик ЭВМ..."_cp866);
    ports.speaker_prepare();
    ports.speaker_tone(check_divisor);
    // Speaker hardware keeps the gate and data bits we just set; without it
    // they read back as 0.
    constexpr std::uint8_t gate_and_data = machine::control_bit::speaker_enabled;
    std::uint8_t control = ports.read_control_port();
    console.print_text("Встроенный PC-динамик "_cp866);
    if ((control & gate_and_data) != gate_and_data) console.print_text("не "_cp866);
    console.print_line("обнаружен."_cp866);
    ports.speaker_off();
    console.print_line({});
    console.print_line("Нажмите симольную клавишу для продолжения..."_cp866);
    while (console.poll_key().empty()) {
    }
}

}  // namespace sound
