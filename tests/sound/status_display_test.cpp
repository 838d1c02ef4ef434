#include "sound/status_display.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "machine/utf8.h"
#include "machine/virtual/virtual_machine.h"
#include "sound/note_table.h"

namespace {

std::string blanks(std::size_t count) { return std::string(count, ' '); }

std::size_t characters(const std::string& utf8) {
    std::size_t count = 0;
    for (char byte : utf8) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return count;
}

// A screen whose print window is marked in every cell, so that a row shows
// exactly which cells a draw wrote, trailing spaces included.
struct StatusScreen {
    static constexpr char mark = '#';

    explicit StatusScreen(const vm::VirtualMachineOptions& options = {})
        : pc(options), console(pc.machine()), ports(pc.ports) {
        sound::fill_note_table(notes);
        console.clear_screen();
        for (int row = 1; row < pc.screen.rows(); ++row) {
            pc.screen.put(row, 1, std::string(static_cast<std::size_t>(pc.screen.columns()), mark), 0x07);
        }
    }

    // The speaker set for the divisor as the player sets it, then one draw
    // with the cursor at the start of a row.
    void draw(std::int16_t divisor, int row) {
        if (divisor == 0 || divisor == 1) {
            ports.speaker_off();
        } else {
            ports.speaker_prepare();
            ports.speaker_tone(divisor);
        }
        console.set_cursor(row, 1);
        sound::draw_status(console, ports, notes, divisor);
    }

    // What a row holds: the text written, then the marks left over.
    std::string written(const std::string& text) const {
        return text + std::string(static_cast<std::size_t>(pc.screen.columns()) - characters(text), mark);
    }
    std::vector<std::string> rows(int first, int count) const {
        std::vector<std::string> out;
        for (int row = first; row < first + count; ++row) out.push_back(pc.row_cells(row));
        return out;
    }

    vm::VirtualMachine pc;
    services::Console console;
    sound::SpeakerPorts ports;
    sound::NoteTable notes;
};

const std::string no_note = blanks(11);
const std::string no_octave = blanks(16);

struct Case {
    std::int16_t divisor;
    bool speaker_present;
    std::vector<std::string> rows;
};

TEST(StatusDisplay, ThreeRowsThenBackToTheFirst) {
    const Case cases[] = {
        {1355, true, {"Частота волны: 881 Гц." + blanks(40), "Нота: \"ля\".  ", "Номер октавы: 3."}},
        {2000, true, {"Частота волны: 597 Гц." + blanks(40), no_note, no_octave}},
        {760, true, {"Частота волны: 1570 Гц." + blanks(40), "Нота: \"соль\".  ", "Номер октавы: 4."}},
        {18356, true, {"Частота волны: 65 Гц." + blanks(40), "Нота: \"до\".  ", "Номер октавы: 0."}},
        {75, true, {"Частота волны: 15909 Гц." + blanks(40), "Нота: \"си\".  ", "Номер октавы: 7."}},
        {76, true, {"Частота волны: 15700 Гц." + blanks(40), no_note, no_octave}},
        {37, true, {"Частота волны: 32248 Гц." + blanks(40), no_note, no_octave}},
        {36, true, {"Звука нет." + blanks(20), no_note, no_octave}},
        {30, true, {"Звука нет." + blanks(20), no_note, no_octave}},
        {-5, true, {"Звука нет." + blanks(20), no_note, no_octave}},
        {-32768, true, {"Звука нет." + blanks(20), no_note, no_octave}},
        {1, true, {"Пауза." + blanks(24), no_note, no_octave}},
        {0, true, {"Пауза." + blanks(24), no_note, no_octave}},
        // A speaker that does not keep its bits set sounds nothing.
        {1355, false, {"Звука нет." + blanks(20), no_note, no_octave}},
        {1, false, {"Пауза." + blanks(24), no_note, no_octave}},
    };
    for (const Case& c : cases) {
        StatusScreen screen({.speaker_present = c.speaker_present});
        screen.draw(c.divisor, 10);
        const std::string what = std::to_string(c.divisor) + (c.speaker_present ? "" : " without a speaker");
        EXPECT_EQ(screen.rows(9, 5),
                  (std::vector<std::string>{screen.written(""), screen.written(c.rows[0]), screen.written(c.rows[1]),
                                            screen.written(c.rows[2]), screen.written("")}))
            << what;
        EXPECT_EQ(screen.console.state().row, 10) << what;
        EXPECT_EQ(screen.console.state().column, 1) << what;
    }
}

TEST(StatusDisplay, EachDrawOverwritesTheSameRows) {
    StatusScreen screen;
    for (std::int16_t divisor : std::initializer_list<std::int16_t>{37, 1355, 1, 2000, 30, 1355})
        screen.draw(divisor, 10);
    EXPECT_EQ(screen.rows(10, 4), (std::vector<std::string>{screen.written("Частота волны: 881 Гц." + blanks(42)),
                                                            screen.written("Нота: \"ля\".  "),
                                                            screen.written("Номер октавы: 3."), screen.written("")}))
        << "each row as wide as the widest text drawn on it, the earlier texts erased";
}

TEST(StatusDisplay, AtTheBottomTheScreenScrollsOnceAndTheRowsStay) {
    for (int first : {23, 24}) {
        StatusScreen screen;
        screen.console.clear_screen();  // the marks would scroll too
        screen.pc.screen.put(5, 1, "marker", 0x07);
        screen.draw(1355, first);
        const int scrolled = first - 22;
        EXPECT_EQ(screen.console.state().row, 22) << first;
        for (int again = 0; again < 3; ++again) {
            sound::draw_status(screen.console, screen.ports, screen.notes, 1355);
        }
        EXPECT_EQ(screen.console.state().row, 22) << first;
        EXPECT_EQ(screen.pc.row_cells(5 - scrolled).substr(0, 6), "marker") << first << ": scrolled once only";
        EXPECT_EQ(screen.pc.row_text(22), "Частота волны: 881 Гц.") << first;
        EXPECT_EQ(screen.pc.row_text(23), "Нота: \"ля\".") << first;
        EXPECT_EQ(screen.pc.row_text(24), "Номер октавы: 3.") << first;
        EXPECT_EQ(screen.pc.row_text(25), "") << "the last row is outside the print window";
    }
}

// A row that would run past the right edge would wrap and push the status
// area one row down at every draw: its padding stops at the edge.
TEST(StatusDisplay, OnFortyColumnsTheRowsFitTheirRows) {
    StatusScreen screen({.columns = 40});
    for (std::int16_t divisor : std::initializer_list<std::int16_t>{1355, 37, 1355}) screen.draw(divisor, 10);
    for (int again = 0; again < 3; ++again) sound::draw_status(screen.console, screen.ports, screen.notes, 37);
    EXPECT_EQ(screen.console.state().row, 10);
    EXPECT_EQ(screen.rows(9, 5),
              (std::vector<std::string>{screen.written(""), "Частота волны: 32248 Гц." + blanks(16),
                                        screen.written(blanks(13)), screen.written(no_octave), screen.written("")}));
}

// Redirected output goes to the stream, one row after another (the last row
// of a draw ends no line, so the next draw follows on it); the screen's
// cursor stays where it was, so drawing never runs it off the top. Nothing
// wraps in a stream, so each row keeps all its spaces, however narrow the
// screen; a frequency row that does not fit after the octave row starts on
// a line of its own.
TEST(StatusDisplay, RedirectedOutputGetsTheRowsInTurn) {
    struct Width {
        int columns;
        std::string between_draws;
    };
    for (const Width& c : {Width{80, ""}, Width{40, "\r\n"}}) {
        vm::VirtualMachine pc({.columns = c.columns});
        pc.streams.redirect_output();
        services::Console console(pc.machine());
        console.clear_screen();
        sound::SpeakerPorts ports(pc.ports);
        sound::NoteTable notes;
        sound::fill_note_table(notes);
        ports.speaker_prepare();
        ports.speaker_tone(1355);
        for (int draw = 0; draw < 3; ++draw) sound::draw_status(console, ports, notes, 1355);
        const std::string rows = "Частота волны: 881 Гц." + blanks(40) + "\r\nНота: \"ля\".  \r\nНомер октавы: 3.";
        std::string three = rows;
        for (int again = 0; again < 2; ++again) three.append(c.between_draws).append(rows);
        EXPECT_EQ(pc.streams.output(), machine::utf8_to_cp866(three)) << c.columns << " columns";
        EXPECT_EQ(console.state().row, 1) << c.columns << " columns";
    }
}

}  // namespace
