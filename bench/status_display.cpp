// One status draw, as the player repeats it for the whole of every tick:
// for a reference note, found at once, and for a divisor that is none of
// the 56, which searches them all.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "machine/virtual/virtual_machine.h"
#include "services/console.h"
#include "sound/note_table.h"
#include "sound/speaker_ports.h"
#include "sound/status_display.h"

namespace {

void draw(benchmark::State& state, std::int16_t divisor) {
    vm::VirtualMachine pc;
    services::Console console(pc.machine());
    sound::SpeakerPorts ports(pc.ports);
    sound::NoteTable notes;
    sound::fill_note_table(notes);
    ports.speaker_prepare();
    ports.speaker_tone(divisor);
    console.set_cursor(20, 1);
    for (auto _ : state) sound::draw_status(console, ports, notes, divisor);
}

// ля, octave 3: the 44th of the 56 in the order they are searched.
void DrawStatusNote(benchmark::State& state) { draw(state, 1355); }
BENCHMARK(DrawStatusNote);

void DrawStatusNoNote(benchmark::State& state) { draw(state, 2000); }
BENCHMARK(DrawStatusNoNote);

}  // namespace
