// The console's hot paths: the player redraws its status rows with these
// for the whole of every tick.
#include <benchmark/benchmark.h>

#include <string>

#include "machine/virtual/virtual_machine.h"
#include "services/console.h"
#include "services/dos_text.h"

namespace {

using services::operator""_cp866;

struct Bench {
    vm::VirtualMachine pc;
    services::Console console{pc.machine()};
};

void PrintText40(benchmark::State& state) {
    Bench b;
    std::string row(40, 'x');
    for (auto _ : state) {
        b.console.set_cursor(10, 1);
        b.console.print_text(row);
    }
}
BENCHMARK(PrintText40);

void CursorRow(benchmark::State& state) {
    Bench b;
    b.console.set_cursor(12, 5);
    for (auto _ : state) benchmark::DoNotOptimize(b.console.cursor_row());
}
BENCHMARK(CursorRow);

void SetCursor(benchmark::State& state) {
    Bench b;
    int row = 1;
    for (auto _ : state) {
        b.console.set_cursor(row, 1);
        row = row % 24 + 1;
    }
}
BENCHMARK(SetCursor);

// One status draw: three rows of text, then back to the first row.
void StatusDraw(benchmark::State& state) {
    Bench b;
    std::string frequency = std::string("Частота волны: 881 Гц."_cp866) + std::string(40, ' ');
    std::string note = std::string("Нота: \"ля\".  "_cp866);
    std::string octave = std::string("Номер октавы: 3."_cp866);
    b.console.set_cursor(20, 1);
    for (auto _ : state) {
        b.console.print_line(frequency);
        b.console.print_line(note);
        b.console.print_text(octave);
        b.console.set_cursor(b.console.cursor_row() - 2, 1);
    }
}
BENCHMARK(StatusDraw);

}  // namespace
