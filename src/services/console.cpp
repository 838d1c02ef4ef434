/*
 * Keeps a text console's cursor and print window in state_ and turns bytes into screen or stream
 * output. print decides whether text must start on a new line, then write_bytes sends it to
 * standard output when that is redirected, or else to the screen, where printable runs and control
 * bytes are handled apart. The screen column may stand one past the width: the line is full, but
 * the wrap waits for the next printable byte, and several methods allow for that. Keys come from
 * the keyboard or from redirected input through poll_key. The constructor hides the cursor and
 * restore gives it back, so restore belongs at the end of the run.
 */
#include "services/console.h"

#include <algorithm>

#include "services/failure.h"
#include "services/program_end.h"

namespace services {

namespace {

constexpr std::uint8_t bell_byte = 7;
constexpr std::uint8_t tab_byte = 9;
constexpr std::uint8_t line_feed = 10;
constexpr std::uint8_t home_byte = 11;
constexpr std::uint8_t form_feed = 12;
constexpr std::uint8_t carriage_return = 13;
constexpr std::uint8_t cursor_right_byte = 28;
constexpr std::uint8_t cursor_left_byte = 29;
constexpr std::uint8_t cursor_up_byte = 30;
constexpr std::uint8_t cursor_down_byte = 31;

// Bytes that act instead of being shown; all others are printable.
constexpr bool is_control(std::uint8_t byte) {
    // Bytes 7, 9 to 13 and 28 to 31. Others below 32, such as 8 and 27, are put on the screen as
    // glyphs.
    return byte == bell_byte || (byte >= tab_byte && byte <= carriage_return) ||
           (byte >= cursor_right_byte && byte <= cursor_down_byte);
}

}  // namespace

// Character codes 0xE0 and 0xF0 are also letters in code page 866, so they mark an extended key
// only together with a non-zero scan code. Character code 0 marks one whatever the scan code.
bool is_extended_key(machine::KeyEvent key) {
    bool enhanced_prefix = (key.char_code == 0xE0 || key.char_code == 0xF0) && key.scan_code != 0;
    return key.char_code == 0 || enhanced_prefix;
}

Console::Console(machine::Machine machine) : machine_(machine), initial_shape_(machine.screen.cursor_shape()) {
    state_.width = machine_.screen.columns();
    state_.rows = machine_.screen.rows();
    state_.window_top = 1;
    // The last row stays outside the window, for the function-key line: on 25 rows the window is 1
    // to 24, and scrolling never moves row 25.
    state_.window_bottom = state_.rows - 1;
    machine::CellPosition at = machine_.screen.cursor_position();
    state_.row = std::clamp(at.row, 1, state_.rows);
    state_.column = std::clamp(at.column, 1, state_.width);
    state_.stdout_redirected = !machine_.streams.output_is_console();
    state_.stdin_redirected = !machine_.streams.input_is_console();
    machine_.screen.set_cursor_shape(machine::CursorShape::Hidden);
}

void Console::print(std::string_view text, bool line_end) {
    int column = state_.stdout_redirected ? state_.stream_column : state_.column;
    // The cap keeps the conversion to int in range for very long text.
    int length = static_cast<int>(std::min<std::size_t>(text.size(), 32767));
    // Text that does not fit in the rest of the line starts on a new one, unless it is already at
    // column 1. With width 80 and column 75 there is room for 6 bytes, so 7 go to the next line.
    // The length counts control bytes too.
    if (column > 1 && length > state_.width - column + 1) end_line();
    write_bytes(text);
    if (line_end) end_line();
}

void Console::write_bytes(std::string_view bytes) {
    if (state_.stdout_redirected) {
        write_to_stream(bytes);
    } else {
        write_bytes_on_screen(bytes);
    }
}

void Console::write_bytes_on_screen(std::string_view bytes) {
    while (!bytes.empty()) {
        // When no control byte is left, the search gives the end, and all the rest is one run.
        auto control =
            std::find_if(bytes.begin(), bytes.end(), [](char b) { return is_control(static_cast<std::uint8_t>(b)); });
        auto run = static_cast<std::size_t>(control - bytes.begin());
        if (run > 0) {
            write_printable_run(bytes.substr(0, run));
            bytes.remove_prefix(run);
        } else {
            write_byte(static_cast<std::uint8_t>(bytes.front()));
            bytes.remove_prefix(1);
        }
    }
}

void Console::end_line() {
    if (state_.stdout_redirected) {
        // write_to_stream turns this into CR LF and sets the column back to 1.
        write_to_stream("\r");
        return;
    }
    end_line_on_screen();
}

void Console::write_to_stream(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 2);
    for (char b : bytes) {
        auto byte = static_cast<std::uint8_t>(b);
        // Either byte alone becomes a full line end, so a CR LF pair in the text comes out as two.
        if (byte == carriage_return || byte == line_feed) {
            out += "\r\n";
        } else {
            out += b;
        }
        // Home and form feed go out unchanged but also count as a return to column 1.
        if (byte >= line_feed && byte <= carriage_return) {
            state_.stream_column = 1;
        } else if (byte == tab_byte) {
            state_.stream_column = (state_.stream_column + 8) / 8 * 8 + 1;
        } else {
            ++state_.stream_column;
        }
    }
    machine_.streams.write_output(out);
}

// Fills rows piece by piece, breaking a line only when another byte must be shown. With width 80
// and column 78, five bytes put three in columns 78 to 80, leave the column at 81, then end the
// line and put two on the next row. Ending the line at once would scroll the window as soon as its
// bottom row was full.
void Console::write_printable_run(std::string_view run) {
    while (!run.empty()) {
        if (state_.column > state_.width) end_line_on_screen();
        auto room = static_cast<std::size_t>(state_.width - state_.column + 1);
        auto count = std::min(room, run.size());
        machine_.screen.put(state_.row, state_.column, run.substr(0, count), attribute);
        state_.column += static_cast<int>(count);
        run.remove_prefix(count);
    }
}

void Console::write_byte(std::uint8_t byte) {
    switch (byte) {
        case bell_byte:
            machine_.screen.bell();
            break;
        case tab_byte:
            // Writes at least one space, then goes on to the next of columns 1, 9, 17 and so on:
            // from column 1 it writes eight and stops at 9.
            do {
                write_printable_run(" ");
            } while ((state_.column - 1) % 8 != 0);
            break;
        case line_feed:
        case carriage_return:
            end_line_on_screen();
            break;
        case home_byte:
            state_.row = state_.window_top;
            state_.column = 1;
            break;
        case form_feed:
            clear_screen();
            break;
        case cursor_right_byte:
            if (state_.column < state_.width) {
                ++state_.column;
            } else if (inside_window() && state_.row != state_.window_bottom) {
                ++state_.row;
                state_.column = 1;
            }
            break;
        case cursor_left_byte:
            if (state_.column > 1) {
                // From one past the width this gives the last column, so a full line is stepped
                // back into.
                state_.column = std::min(state_.column - 1, state_.width);
            } else if (inside_window() && state_.row != state_.window_top) {
                --state_.row;
                state_.column = state_.width;
            }
            break;
        case cursor_up_byte:
            // Up and down stop at the window's edges, and do nothing while the cursor is on the
            // last row of the screen.
            if (inside_window()) state_.row = std::max(state_.row - 1, state_.window_top);
            break;
        case cursor_down_byte:
            if (inside_window()) state_.row = std::min(state_.row + 1, state_.window_bottom);
            break;
        default:
            break;  // only control bytes come here
    }
}

void Console::end_line_on_screen() {
    state_.column = 1;
    // A line ended on the screen's last row goes on in the window: with 25 rows, row 25 counts as
    // 24, so rows 1 to 24 scroll and the cursor stays on 24.
    if (state_.row == state_.rows) state_.row = state_.window_bottom;
    if (state_.row == state_.window_bottom) {
        machine_.screen.scroll_up(state_.window_top, state_.window_bottom, attribute);
    } else {
        ++state_.row;
    }
}

// Blanks the window and treats the last row apart, so that a shown key line survives. The cursor
// goes to the window's top left.
void Console::clear_screen() {
    machine_.screen.blank(state_.window_top, state_.window_bottom, attribute);
    if (state_.key_line_shown) {
        draw_key_line();
    } else {
        machine_.screen.blank(state_.rows, state_.rows, attribute);
    }
    state_.row = state_.window_top;
    state_.column = 1;
}

std::int16_t Console::cursor_row() const {
    int row = state_.row;
    // A full line whose wrap is still to come reports the row the next byte will land on: row 5
    // gives 6, while the window's bottom row gives itself, since the wrap will scroll.
    if (state_.column == state_.width + 1) {
        row = (row == state_.window_bottom || row == state_.rows) ? state_.window_bottom : row + 1;
    }
    return static_cast<std::int16_t>(row);
}

std::int16_t Console::cursor_column() const {
    return static_cast<std::int16_t>(state_.stdout_redirected ? state_.stream_column : state_.column);
}

// Values off the screen are pulled to its nearest edge: row 30 of 25 becomes 25.
void Console::set_cursor_unchecked(int row, int column) {
    state_.row = std::clamp(row, 1, state_.rows);
    state_.column = std::clamp(column, 1, state_.width);
}

void Console::set_cursor(int row, int column) {
    if (row < 0 || row > 255 || column < 0 || column > 255) raise_failure(FailureNumber::IllegalFunctionCall);
    // The last row can be chosen only while the key line is not shown there. Row 0 passes the
    // range check above but is refused here, as column 0 is below.
    bool row_allowed =
        (row >= state_.window_top && row <= state_.window_bottom) || (row == state_.rows && !state_.key_line_shown);
    if (!row_allowed || column < 1 || column > state_.width) raise_failure(FailureNumber::IllegalFunctionCall);
    state_.row = row;
    state_.column = column;
}

std::string Console::poll_key() {
    if (state_.stdin_redirected) {
        // A pipe may have nothing yet: that is no key, as with a keyboard.
        if (!machine_.streams.input_ready()) return {};
        auto byte = machine_.streams.read_input_byte();
        // Ready input that yields no byte ends the program with 0; an empty result would look like
        // a key not yet pressed.
        if (!byte) throw ProgramEnd{0};
        return std::string(1, static_cast<char>(*byte));
    }
    if (!machine_.keyboard.key_waiting()) return {};
    machine::KeyEvent key = machine_.keyboard.take_key();
    if (is_extended_key(key)) {
        // The braces build a string of exactly two characters, so the leading zero does not end
        // it.
        return std::string{'\0', static_cast<char>(key.scan_code)};
    }
    return std::string(1, static_cast<char>(key.char_code));
}

void Console::set_key_line(bool shown) {
    state_.key_line_shown = shown;
    if (shown) {
        draw_key_line();
    } else {
        machine_.screen.blank(state_.rows, state_.rows, attribute);
    }
}

void Console::draw_key_line() {
    // No key has a label here, so each field of 8 shows just its number.
    std::string line(static_cast<std::size_t>(state_.width), ' ');
    // Width 80 gives ten fields, with the 10 at columns 73 and 74; width 40 gives five.
    for (int key = 1; key <= state_.width / 8; ++key) {
        std::string number = std::to_string(key);
        line.replace(static_cast<std::size_t>((key - 1) * 8), number.size(), number);
    }
    // Put straight on the screen, so the console's cursor does not move.
    machine_.screen.put(state_.rows, 1, line, attribute);
}

void Console::restore() {
    if (state_.key_line_shown) set_key_line(false);
    // The position kept in state_ is handed to the screen here. A column one past the width is no
    // cell, so 81 becomes 80.
    machine_.screen.set_cursor_position({state_.row, std::min(state_.column, state_.width)});
    machine_.screen.set_cursor_shape(initial_shape_);
}

}  // namespace services
