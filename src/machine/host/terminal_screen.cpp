#include "machine/host/terminal_screen.h"

#include <curses.h>

#include <algorithm>
#include <array>
#include <vector>

#include "services/code_page_866.h"

namespace host {

namespace {

constexpr auto refresh_interval = std::chrono::milliseconds(5);

int curses_visibility(machine::CursorShape shape) {
    switch (shape) {
        case machine::CursorShape::Hidden: return 0;
        case machine::CursorShape::Underline: return 1;
        case machine::CursorShape::HalfBlock: return 2;
    }
    return 1;
}

// The character each byte shows. Every attribute shows as light grey on
// black for now: the program writes nothing else.
const cchar_t& curses_cell(std::uint8_t byte) {
    static const std::array<cchar_t, 256> cells = [] {
        std::array<cchar_t, 256> table{};
        short pair = has_colors() ? 1 : 0;
        for (std::size_t b = 0; b < table.size(); ++b) {
            wchar_t text[2] = {static_cast<wchar_t>(services::cp866_characters[b]), L'\0'};
            setcchar(&table[b], text, A_NORMAL, pair, nullptr);
        }
        return table;
    }();
    return cells[byte];
}

}  // namespace

TerminalScreen::TerminalScreen(int columns, int rows)
    : cells_(columns, rows),
      // Curses starts from a blank screen, and so do we.
      sent_bytes_(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), ' '),
      sent_attributes_(sent_bytes_.size(), machine::CellScreen::blank_attribute) {}

void TerminalScreen::put(int row, int column, std::string_view bytes, std::uint8_t attribute) {
    cells_.put(row, column, bytes, attribute);
    changed_ = true;
}

void TerminalScreen::scroll_up(int top, int bottom, std::uint8_t attribute) {
    cells_.scroll_up(top, bottom, attribute);
    changed_ = true;
}

void TerminalScreen::blank(int top, int bottom, std::uint8_t attribute) {
    cells_.blank(top, bottom, attribute);
    changed_ = true;
}

void TerminalScreen::set_cursor_position(machine::CellPosition position) {
    cells_.set_cursor_position(position);
    changed_ = true;
}

void TerminalScreen::set_cursor_shape(machine::CursorShape shape) {
    cells_.set_cursor_shape(shape);
    changed_ = true;
}

void TerminalScreen::bell() { beep(); }

void TerminalScreen::redraw() {
    redraw_ = true;
    changed_ = true;
    clearok(curscr, TRUE);
}

bool TerminalScreen::row_differs(int row) const {
    if (redraw_) return true;
    std::string_view want = cells_.row_bytes(row);
    if (want != std::string_view(sent_bytes_).substr(cell_index(row, 1), want.size())) return true;
    for (int column = 1; column <= cells_.columns(); ++column) {
        if (cells_.attribute_at(row, column) != sent_attributes_[cell_index(row, column)]) return true;
    }
    return false;
}

void TerminalScreen::send_row(int row) {
    std::string_view want = cells_.row_bytes(row);
    int width = cells_.columns();
    auto differs = [&](int column) {
        std::size_t at = cell_index(row, column);
        return redraw_ || want[static_cast<std::size_t>(column - 1)] != sent_bytes_[at] ||
               cells_.attribute_at(row, column) != sent_attributes_[at];
    };
    std::vector<cchar_t> run;
    int column = 1;
    while (column <= width) {
        if (!differs(column)) {
            ++column;
            continue;
        }
        int first = column;
        run.clear();
        for (; column <= width && differs(column); ++column) {
            std::size_t at = cell_index(row, column);
            sent_bytes_[at] = want[static_cast<std::size_t>(column - 1)];
            sent_attributes_[at] = cells_.attribute_at(row, column);
            run.push_back(curses_cell(static_cast<std::uint8_t>(sent_bytes_[at])));
        }
        mvwadd_wchnstr(stdscr, row - 1, first - 1, run.data(), static_cast<int>(run.size()));
    }
}

void TerminalScreen::refresh() {
    if (!changed_) return;
    for (int row = 1; row <= cells_.rows(); ++row) {
        if (row_differs(row)) send_row(row);
    }
    redraw_ = false;
    machine::CellPosition at = cells_.cursor_position();
    wmove(stdscr, std::clamp(at.row, 1, cells_.rows()) - 1, std::clamp(at.column, 1, cells_.columns()) - 1);
    int visibility = curses_visibility(cells_.cursor_shape());
    // Hide before drawing and show after it, so the cursor is never seen
    // travelling over the screen.
    if (visibility == 0 && shown_shape_ != 0) curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
    if (visibility != 0 && shown_shape_ != visibility) {
        if (curs_set(visibility) == ERR && visibility == 2) curs_set(1);
    }
    shown_shape_ = visibility;
    changed_ = false;
    last_refresh_ = std::chrono::steady_clock::now();
}

void TerminalScreen::refresh_if_due() {
    if (changed_ && std::chrono::steady_clock::now() - last_refresh_ >= refresh_interval) refresh();
}

}  // namespace host
