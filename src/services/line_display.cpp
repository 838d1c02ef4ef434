#include "services/line_display.h"

#include <algorithm>
#include <string>

namespace services {

void LineDisplay::follow(const LineEditor& editor, const Edit& edit) {
    if (!shown_) return;
    if (edit.changed_from) {
        // The changed position is never past the cursor, so its cell is on
        // the screen already.
        std::size_t from = *edit.changed_from;
        Cell start = cell_of(from);
        console_.set_cursor_unchecked(start.row, start.column);
        const std::string& text = editor.text();
        std::string tail = text.substr(from);
        // Blanks over what a longer text left behind.
        if (edit.old_length > text.size()) tail.append(edit.old_length - text.size(), ' ');
        console_.write_bytes_on_screen(tail);
        at_ = std::max(text.size(), edit.old_length);
    }
    place_cursor(editor);
}

void LineDisplay::show_cursor(bool insert_mode) {
    if (!shown_) return;
    machine::TextScreen& screen = console_.machine().screen;
    const ConsoleState& state = console_.state();
    screen.set_cursor_position({state.row, state.column});
    screen.set_cursor_shape(insert_mode ? machine::CursorShape::HalfBlock : machine::CursorShape::Underline);
}

void LineDisplay::hide_cursor() {
    if (shown_) console_.machine().screen.set_cursor_shape(machine::CursorShape::Hidden);
}

void LineDisplay::end_line() {
    // Writing the rest of the text again and coming back to the cursor would
    // leave the screen as it is: only the line end shows.
    if (shown_) console_.end_line_on_screen();
}

void LineDisplay::pass_text_end(const LineEditor& editor) {
    if (!shown_) return;
    console_.write_bytes_on_screen(std::string_view(editor.text()).substr(editor.index()));
    at_ = editor.text().size();
}

LineDisplay::Cell LineDisplay::cell_of(std::size_t position) const {
    const ConsoleState& state = console_.state();
    long long width = state.width;
    // Counted in cells from the screen's first; column width + 1 is the
    // first cell of the next row.
    long long linear =
        (state.row - 1) * width + (state.column - 1) + static_cast<long long>(position) - static_cast<long long>(at_);
    linear = std::max(linear, 0LL);
    return {static_cast<int>(linear / width) + 1, static_cast<int>(linear % width) + 1};
}

bool LineDisplay::on_screen(Cell cell) const {
    // The text goes on past the window's last row only by scrolling, except
    // where it started on the screen's last row and has not wrapped yet.
    const ConsoleState& state = console_.state();
    return cell.row <= std::max(state.row, state.window_bottom);
}

void LineDisplay::place_cursor(const LineEditor& editor) {
    if (!shown_) return;
    std::size_t index = editor.index();
    const ConsoleState& state = console_.state();
    if (index == at_ && state.column > state.width) {
        wrap_onto_next_row(editor);
        return;
    }
    Cell cell = cell_of(index);
    if (on_screen(cell)) {
        console_.set_cursor_unchecked(cell.row, cell.column);
        at_ = index;
        return;
    }
    // Only the cell after the last one of the bottom row can be missing:
    // step onto it as the text itself would, by writing the byte before it.
    Cell before = cell_of(index - 1);
    console_.set_cursor_unchecked(before.row, before.column);
    console_.write_bytes_on_screen(std::string_view(editor.text()).substr(index - 1, 1));
    at_ = index;
    wrap_onto_next_row(editor);
}

void LineDisplay::wrap_onto_next_row(const LineEditor& editor) {
    // The cursor would stand past the row's last column: the byte under it
    // (a blank at the end of the text) is written on the next row, which
    // scrolls if need be, and the cursor comes back onto that cell.
    std::size_t index = editor.index();
    const std::string& text = editor.text();
    console_.write_bytes_on_screen(index < text.size() ? std::string_view(text).substr(index, 1) : " ");
    console_.set_cursor_unchecked(console_.state().row, 1);
}

}  // namespace services
