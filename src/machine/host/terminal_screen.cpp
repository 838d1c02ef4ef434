#include "machine/host/terminal_screen.h"

#include <curses.h>

#include <algorithm>
#include <array>

#include "machine/host/screen_characters.h"

namespace host {

namespace {
constexpr auto refresh_interval = std::chrono::milliseconds(5);

bool blank_byte(char byte) { return byte == ' ' || byte == '\0' || byte == '\xFF'; }
}  // namespace

struct TerminalScreen::Characters {
    std::array<cchar_t, 256> cells{};  // for each byte
    std::array<cchar_t, 256> run{};    // a run of changed cells, as sent
};

TerminalScreen::TerminalScreen(Terminal& terminal, int columns, int rows)
    : terminal_(terminal),
      characters_(std::make_unique<Characters>()),
      cells_(columns, rows),
      // Curses starts from a blank screen, and so do we.
      sent_bytes_(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), ' ') {
    // Every attribute shows as light grey on black: the program writes
    // nothing else, so only the bytes decide what must be sent. Every cell
    // is curses' colour pair 0, which is light grey on black once colours
    // are started: curses sets those colours with each clearing of the
    // screen and, with no other attribute ever used, never needs to send an
    // attribute again, neither around an update nor after it.
    constexpr short pair = 0;
    std::array<wchar_t, 256> characters = screen_characters();
    for (std::size_t byte = 0; byte < characters.size(); ++byte) {
        wchar_t text[2] = {characters[byte], L'\0'};
        setcchar(&characters_->cells[byte], text, A_NORMAL, pair, nullptr);
    }
}

TerminalScreen::~TerminalScreen() = default;

void TerminalScreen::note_change() {
    if (on_change_) on_change_();
    changed_ = true;
}

// Only what the terminal would show differently counts as a change: a
// status redrawn with the same text costs no compare and no update. (The
// attribute is not shown.)
void TerminalScreen::put(int row, int column, std::string_view bytes, std::uint8_t attribute) {
    if (row >= 1 && row <= rows() && column >= 1 && column <= columns()) {
        std::string_view now = cells_.row_bytes(row).substr(static_cast<std::size_t>(column - 1));
        if (now.substr(0, bytes.size()) != bytes.substr(0, now.size())) note_change();
    }
    cells_.put(row, column, bytes, attribute);
}

void TerminalScreen::scroll_up(int top, int bottom, std::uint8_t attribute) {
    std::string before = rows_text(top, bottom);
    cells_.scroll_up(top, bottom, attribute);
    if (rows_text(top, bottom) != before) note_change();
}

void TerminalScreen::blank(int top, int bottom, std::uint8_t attribute) {
    std::string before = rows_text(top, bottom);
    cells_.blank(top, bottom, attribute);
    if (rows_text(top, bottom) != before) note_change();
}

std::string TerminalScreen::rows_text(int top, int bottom) const {
    std::string text;
    for (int row = std::max(top, 1); row <= std::min(bottom, rows()); ++row) text += cells_.row_bytes(row);
    return text;
}

void TerminalScreen::set_cursor_position(machine::CellPosition position) {
    if (position == cells_.cursor_position()) return;
    cells_.set_cursor_position(position);
    note_change();
}

void TerminalScreen::set_cursor_shape(machine::CursorShape shape) {
    if (shape == cells_.cursor_shape()) return;
    cells_.set_cursor_shape(shape);
    note_change();
}

void TerminalScreen::bell() {
    if (terminal_.taken()) beep();
}

void TerminalScreen::redraw() {
    redraw_ = true;
    changed_ = true;
    shown_shape_.reset();
    clearok(curscr, TRUE);
}

machine::CellPosition TerminalScreen::below_text() const {
    int last = 0;
    for (int row = cells_.rows(); row >= 1 && last == 0; --row) {
        std::string_view bytes = cells_.row_bytes(row);
        if (!std::all_of(bytes.begin(), bytes.end(), blank_byte)) last = row;
    }
    return {std::max(last, cells_.cursor_position().row) + 1, 1};
}

bool TerminalScreen::send_row(int row, int width) {
    std::string_view want = cells_.row_bytes(row);
    auto differs = [&](int column) {
        return redraw_ || want[static_cast<std::size_t>(column - 1)] != sent_bytes_[cell_index(row, column)];
    };
    bool sent = false;
    std::array<cchar_t, 256>& run = characters_->run;
    int column = 1;
    while (column <= width) {
        if (!differs(column)) {
            ++column;
            continue;
        }
        int first = column;
        int length = 0;
        for (; column <= width && differs(column); ++column) {
            std::size_t at = cell_index(row, column);
            sent_bytes_[at] = want[static_cast<std::size_t>(column - 1)];
            run[static_cast<std::size_t>(length++)] = characters_->cells[static_cast<std::uint8_t>(sent_bytes_[at])];
        }
        mvwadd_wchnstr(stdscr, row - 1, first - 1, run.data(), length);
        sent = true;
    }
    return sent;
}

void TerminalScreen::refresh() {
    // Drawn when the terminal is ours again: curses would take it back.
    if (!changed_ || !terminal_.taken()) return;
    // A terminal made smaller than the text mode shows what fits.
    int visible_rows = std::min(cells_.rows(), LINES);
    int visible_columns = std::min(cells_.columns(), COLS);
    bool drawing = false;
    for (int row = 1; row <= visible_rows; ++row) drawing |= send_row(row, visible_columns);
    redraw_ = false;
    if (drawing) {
        // The cursor is not seen travelling over the screen. Curses sends
        // the cells only at doupdate, so hiding it here comes first.
        if (shown_shape_ != machine::CursorShape::Hidden) {
            terminal_.show_cursor(machine::CursorShape::Hidden);
            shown_shape_ = machine::CursorShape::Hidden;
        }
        terminal_.set_fault_cursor(below_text());
    }
    // A hidden cursor is left where the drawing ends, not moved back.
    bool hidden = cells_.cursor_shape() == machine::CursorShape::Hidden;
    leaveok(stdscr, hidden ? TRUE : FALSE);
    if (!hidden) {
        machine::CellPosition at = cells_.cursor_position();
        wmove(stdscr, std::clamp(at.row, 1, visible_rows) - 1, std::clamp(at.column, 1, visible_columns) - 1);
    }
    wnoutrefresh(stdscr);
    doupdate();
    machine::CursorShape shape = cells_.cursor_shape();
    if (shape != shown_shape_) {
        terminal_.show_cursor(shape);
        shown_shape_ = shape;
    }
    changed_ = false;
    last_refresh_ = std::chrono::steady_clock::now();
}

void TerminalScreen::refresh_if_due() {
    if (changed_ && std::chrono::steady_clock::now() - last_refresh_ >= refresh_interval) refresh();
}

}  // namespace host
