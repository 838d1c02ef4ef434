#pragma once

#include <cstdint>

#include "machine/io_ports.h"
#include "machine/machine.h"
#include "music/token_list.h"
#include "music/variable_table.h"
#include "services/console.h"
#include "services/text_file_input.h"
#include "sound/note_table.h"
#include "sound/speaker_ports.h"

namespace sound {

// What the program keeps for the whole run, built over a machine: the
// console, the speaker, the channel table and the three tables, which the
// player works on. The dialogue owns one; a tune run without the dialogue
// owns one to run it as the dialogue would.
struct ProgramState {
    // The speaker on ports of its own, where the caller listens to them.
    ProgramState(machine::Machine machine, machine::IoPorts& speaker_io)
        : console(machine), ports(speaker_io), files(machine.dos) {}
    explicit ProgramState(machine::Machine machine) : ProgramState(machine, machine.ports) {}

    services::Console console;
    SpeakerPorts ports;
    services::TextFileInput files;
    NoteTable notes;
    music::VariableTable variables;
    music::TokenList tokens;
    std::int16_t current_divisor = 0;
};

}  // namespace sound
