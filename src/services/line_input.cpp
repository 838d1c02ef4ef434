#include "services/line_input.h"

#include <csignal>
#include <cstdint>
#include <optional>
#include <utility>

#include "machine/exit_status.h"
#include "services/failure.h"
#include "services/line_display.h"
#include "services/line_editor.h"
#include "services/program_end.h"

namespace services {

namespace {

constexpr std::size_t longest_group = 16;
constexpr int break_exit_status = machine::signal_exit_status(SIGINT);  // as Ctrl-C ends a Linux program

// Where the keys come from: the keyboard, or standard input byte by byte.
class KeySource {
public:
    explicit KeySource(Console& console)
        : keyboard_(console.machine().keyboard),
          streams_(console.machine().streams),
          redirected_(console.state().stdin_redirected) {}

    EditorKey take() {
        if (redirected_) {
            std::optional<std::uint8_t> byte = streams_.read_input_byte();
            if (!byte) raise_failure(FailureNumber::InputPastEndOfFile);
            return {*byte, false};
        }
        machine::KeyEvent key = keyboard_.take_key();
        if (is_extended_key(key)) return {key.scan_code, true};
        return {key.char_code, false};
    }

    // Whether another key can be taken at once. Redirected input is acted on
    // one byte at a time.
    bool key_waiting() { return !redirected_ && keyboard_.key_waiting(); }

    void discard_waiting() {
        if (redirected_) return;
        while (keyboard_.key_waiting()) keyboard_.take_key();
    }

private:
    machine::Keyboard& keyboard_;
    machine::StandardStreams& streams_;
    bool redirected_;
};

// A moment for the keys of the break to come in, so that they are thrown
// away with the rest: a fixed count of steps, which the volatile keeps.
void busy_pause() {
    volatile std::uint32_t steps = 0;
    while (steps < 200u * 1000u) steps = steps + 1;
}

[[noreturn]] void break_off(Console& console, const LineEditor& editor, LineDisplay& display, KeySource& keys) {
    display.pass_text_end(editor);
    keys.discard_waiting();
    console.write_bytes("*Break*");
    const ConsoleState& state = console.state();
    if (!state.stdin_redirected && !state.stdout_redirected) {
        console.end_line();
        console.write_bytes("Press any key to return to system");
        busy_pause();
        keys.discard_waiting();
        keys.take();
        keys.discard_waiting();
        console.end_line();
    }
    throw ProgramEnd{break_exit_status};
}

}  // namespace

std::string read_line(Console& console, std::string_view prompt) {
    console.write_bytes(prompt);
    const ConsoleState& state = console.state();
    LineEditor editor;
    LineDisplay display(console, !(state.stdin_redirected && state.stdout_redirected));
    KeySource keys(console);
    display.start(editor);

    auto follow = [&](const Edit& edit) {
        if (edit.refused) console.machine().screen.bell();
        display.follow(editor, edit);
    };

    // A key taken while collecting printable ones, to be acted on next.
    std::optional<EditorKey> held;
    for (;;) {
        EditorKey key;
        if (held) {
            key = *std::exchange(held, std::nullopt);
        } else {
            display.show_cursor(editor.insert_mode());
            key = keys.take();
            display.hide_cursor();
        }
        KeyMeaning meaning = meaning_of(key);

        if (meaning.action == EditorAction::Place) {
            // Keys typed ahead go in together, up to 16 at a time.
            std::string group(1, static_cast<char>(key.code));
            while (keys.key_waiting()) {
                EditorKey next = keys.take();
                if (meaning_of(next).action != EditorAction::Place || group.size() == longest_group) {
                    held = next;
                    break;
                }
                group += static_cast<char>(next.code);
            }
            follow(editor.place(group));
            continue;
        }

        if (meaning.ends_insert_mode) editor.end_insert_mode();
        switch (meaning.action) {
            case EditorAction::Enter:
                display.end_line();
                if (state.stdout_redirected) {
                    console.write_bytes(editor.text());
                    console.end_line();
                }
                return editor.text();
            case EditorAction::Break:
                break_off(console, editor, display, keys);
            case EditorAction::ToggleKeyLine:
                console.set_key_line(!state.key_line_shown);
                break;
            default:
                follow(editor.act(meaning.action));
                break;
        }
    }
}

}  // namespace services
