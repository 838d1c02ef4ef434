// What the screen costs the terminal: the bytes it is sent for a status
// area redrawn without change, for one that changes, and for a whole
// screen drawn anew. The
// terminal is a pseudo-terminal whose other side counts every byte.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "machine/host/terminal_screen.h"
#include "services/dos_text.h"
#include "support/pseudo_terminal.h"

namespace {

using services::operator""_cp866;
constexpr std::uint8_t grey = machine::normal_attribute;

struct Screen {
    PseudoTerminal pty{"xterm-256color"};
    std::unique_ptr<host::TerminalScreen> screen;

    Screen() {
        if (!pty.ready()) return;
        screen = std::make_unique<host::TerminalScreen>(pty.terminal(), 80, 25);
        screen->set_cursor_shape(machine::CursorShape::Hidden);
    }
    void fill(const std::string& row_text) {
        for (int row = 1; row <= 25; ++row) screen->put(row, 1, row_text, grey);
    }
};

std::string playing_status() { return std::string("Частота волны: 881 Гц."_cp866) + std::string(40, ' '); }

// The player's loop between two ticks: the status rows again and again,
// each time followed by a poll, which refreshes when one is due.
void UnchangedStatusRedraw(benchmark::State& state) {
    Screen s;
    if (!s.screen) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    s.screen->put(2, 1, "Путь для просмотра (<Enter> - продолжить дальше)> "_cp866, grey);
    s.screen->put(3, 1, "Имя музыкального файла (<Enter> - выход)> TUNE.TXT"_cp866, grey);
    std::string frequency = playing_status();
    std::string note(std::string_view("Нота: \"ля\".  "_cp866));
    std::string octave(std::string_view("Номер октавы: 3."_cp866));
    s.screen->put(5, 1, frequency, grey);
    s.screen->put(6, 1, note, grey);
    s.screen->put(7, 1, octave, grey);
    s.screen->refresh();
    s.pty.output();

    std::size_t bytes = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        s.screen->put(5, 1, frequency, grey);
        s.screen->put(6, 1, note, grey);
        s.screen->put(7, 1, octave, grey);
        s.screen->refresh_if_due();
        if ((state.iterations() & 1023) == 0) bytes += s.pty.output().size();
    }
    s.screen->refresh();
    bytes += s.pty.output().size();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["terminal_bytes_per_second"] = static_cast<double>(bytes) / seconds;
}
BENCHMARK(UnchangedStatusRedraw)->MinTime(1.0);

// The status area as a tune moves from one note to another and back: the
// bytes each update sends, against the bytes of the characters that
// changed (in UTF-8), which is the least any update could send.
void ChangedStatusUpdate(benchmark::State& state) {
    Screen s;
    if (!s.screen) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    s.screen->put(3, 1, "Имя музыкального файла (<Enter> - выход)> TUNE.TXT"_cp866, grey);
    const std::string_view statuses[2][3] = {
        {"Частота волны: 881 Гц."_cp866, "Нота: \"ля\".  "_cp866, "Номер октавы: 3."_cp866},
        {"Частота волны: 1193 Гц."_cp866, "Нота: \"до\".  "_cp866, "Номер октавы: 4."_cp866},
    };
    auto show = [&](int which) {
        for (int row = 0; row < 3; ++row) s.screen->put(5 + row, 1, statuses[which][row], grey);
        s.screen->set_cursor_position({5, 1});
        s.screen->refresh();
    };
    show(0);
    s.pty.output();
    // "881" to "1193", "ля" to "до", "3" to "4": 4 + 4 + 1 bytes in 3 runs.
    constexpr double changed_bytes = 9;
    std::size_t bytes = 0;
    int which = 0;
    for (auto _ : state) {
        which = 1 - which;
        show(which);
        bytes += s.pty.output().size();
    }
    state.counters["bytes_per_update"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    state.counters["changed_character_bytes"] = changed_bytes;
}
BENCHMARK(ChangedStatusUpdate);

// Every cell of an 80 x 25 screen drawn anew, as after a resize.
void FullRepaint(benchmark::State& state, const std::string& row_text) {
    Screen s;
    if (!s.screen) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    s.fill(row_text);
    s.screen->refresh();
    s.pty.output();
    std::size_t bytes = 0;
    for (auto _ : state) {
        s.screen->redraw();
        s.screen->refresh();
        bytes += s.pty.output().size();
    }
    state.counters["bytes_per_repaint"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

std::string repeated(std::string_view unit, std::size_t length) {
    std::string row;
    while (row.size() < length) row += unit;
    row.resize(length);
    return row;
}

BENCHMARK_CAPTURE(FullRepaint, latin_text, repeated("Latin text, ", 80));
BENCHMARK_CAPTURE(FullRepaint, russian_text, repeated("Путь для просмотра "_cp866, 80));
BENCHMARK_CAPTURE(FullRepaint, cyrillic_letters_only, repeated("абвгдежзийклмноп"_cp866, 80));
BENCHMARK_CAPTURE(FullRepaint, box_drawing_only, repeated("═║╔╗╚╝"_cp866, 80));

}  // namespace
