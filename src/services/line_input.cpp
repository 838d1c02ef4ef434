#include "services/line_input.h"

#include <algorithm>

#include "services/failure.h"

namespace services {

namespace {
constexpr std::size_t longest_line = 255;
constexpr char enter = 13;
constexpr char backspace = 8;
constexpr char cursor_left = 29;
}  // namespace

// A plain line read: printable bytes are appended, Backspace takes the last
// one back, Enter ends the line. The full editor replaces it.
std::string read_line(Console& console, std::string_view prompt) {
    console.write_bytes(prompt);
    std::string text;
    const ConsoleState& state = console.state();
    machine::Machine& pc = console.machine();
    for (;;) {
        char key = 0;
        if (state.stdin_redirected) {
            auto byte = pc.streams.read_input_byte();
            if (!byte) raise_failure(FailureNumber::InputPastEndOfFile);
            key = static_cast<char>(*byte);
        } else {
            pc.screen.set_cursor_position({state.row, std::min(state.column, state.width)});
            pc.screen.set_cursor_shape(machine::CursorShape::Underline);
            machine::KeyEvent event = pc.keyboard.take_key();
            pc.screen.set_cursor_shape(machine::CursorShape::Hidden);
            if (event.char_code == 0) continue;  // extended keys do nothing here
            key = static_cast<char>(event.char_code);
        }
        if (key == enter) {
            console.end_line();
            return text;
        }
        if (key == backspace) {
            if (!text.empty() && !state.stdout_redirected) {
                text.pop_back();
                console.write_bytes(std::string{cursor_left, ' ', cursor_left});
            }
            continue;
        }
        if (static_cast<unsigned char>(key) >= 32 && text.size() < longest_line) {
            text += key;
            if (!(state.stdin_redirected && state.stdout_redirected)) console.write_bytes(std::string_view(&key, 1));
        }
    }
}

}  // namespace services
