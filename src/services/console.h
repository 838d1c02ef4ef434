#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/machine.h"
#include "machine/text_screen.h"
#include "services/console_state.h"

namespace services {

// Whether a key is an extended one (cursor, editing and function keys,
// Ctrl-Break), which is told by its scan code rather than its character.
bool is_extended_key(machine::KeyEvent key);

// The text console all output goes through: printing that wraps and
// scrolls inside the print window, the cursor, the function-key line, and
// the keyboard polled without waiting.
class Console {
public:
    static constexpr std::uint8_t attribute = machine::normal_attribute;

    // Takes the screen as the machine has it at the start of the run.
    explicit Console(machine::Machine machine);

    // The text at the cursor, wrapped at the right edge; print_line ends
    // the line after it.
    void print_text(std::string_view text) { print(text, false); }
    void print_line(std::string_view text) { print(text, true); }
    void write_bytes(std::string_view bytes);
    void end_line();
    void clear_screen();

    // Output to the screen even when standard output is redirected: the line
    // editor shows what is typed there.
    void write_bytes_on_screen(std::string_view bytes);
    void end_line_on_screen();

    std::int16_t cursor_row() const;
    std::int16_t cursor_column() const;
    std::int16_t screen_width() const { return static_cast<std::int16_t>(state_.width); }
    void set_cursor(int row, int column);
    // The cursor to a cell of the screen, any row, without the checks of
    // set_cursor: for the line editor, which goes only to cells its text
    // stands on.
    void set_cursor_unchecked(int row, int column);

    // A waiting key as text: empty, one byte, or 0 and the scan code.
    std::string poll_key();

    // The function-key line on the last row, drawn or blanked.
    void set_key_line(bool shown);

    // Gives the screen back at the end of the run: the cursor in its first
    // shape at the console's position, no function-key line.
    void restore();

    const ConsoleState& state() const { return state_; }
    machine::Machine& machine() { return machine_; }

private:
    void print(std::string_view text, bool line_end);
    void write_byte(std::uint8_t byte);
    void write_to_stream(std::string_view bytes);
    void write_printable_run(std::string_view run);
    void draw_key_line();
    bool inside_window() const { return state_.row >= state_.window_top && state_.row <= state_.window_bottom; }

    machine::Machine machine_;
    ConsoleState state_;
    machine::CursorShape initial_shape_;
};

}  // namespace services
