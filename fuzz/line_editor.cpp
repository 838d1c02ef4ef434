// Any keys at all typed at a prompt of any length on any row of the window,
// some typed ahead and some one by one: the screen always shows the prompt
// and the answer in consecutive cells with only blanks after them, the
// cursor stands where the editor's position is, and the answer never grows
// past 255 bytes. Keys that end the line (Enter, the breaks) are left out;
// End and then Enter close every run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/virtual/virtual_machine.h"
#include "services/console.h"
#include "services/line_editor.h"
#include "services/line_input.h"

namespace {

struct ScriptedKey {
    machine::KeyEvent key;
    std::uint64_t tick;
};

struct Script {
    int start_row = 1;
    std::string prompt;
    std::vector<ScriptedKey> keys;
};

Script script_of(const std::uint8_t* data, std::size_t size) {
    Script script;
    if (size < 2) return script;
    script.start_row = data[0] % 24 + 1;
    script.prompt.assign(data[1] % 121, '>');
    std::uint64_t tick = 0;
    for (std::size_t at = 2; at + 2 < size && script.keys.size() < 1000; at += 3) {
        machine::KeyEvent key{data[at], data[at + 1]};
        bool extended = services::is_extended_key(key);
        services::EditorKey editor_key{extended ? key.scan_code : key.char_code, extended};
        services::EditorAction action = services::meaning_of(editor_key).action;
        if (action == services::EditorAction::Enter || action == services::EditorAction::Break) continue;
        if (data[at + 2] & 1) tick += 2;  // typed after a pause, not ahead
        script.keys.push_back({key, tick});
    }
    return script;
}

struct Run {
    // Nothing here touches the drive: any directory will do, and none is made.
    vm::VirtualMachine pc{{.time_limit_clocks = 1ULL << 40, .drive_directory = std::filesystem::temp_directory_path()}};
    services::Console console{pc.machine()};

    explicit Run(const Script& script, machine::KeyEvent last) {
        console.clear_screen();
        console.set_cursor(script.start_row, 1);
        std::uint64_t tick = 0;
        for (const ScriptedKey& key : script.keys) {
            pc.keyboard.press_at_tick(key.tick, key.key);
            tick = key.tick;
        }
        pc.keyboard.press_at_tick(tick + 2, last);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Script script = script_of(data, size);

    Run answered(script, {13, 0x1C});
    std::string text = services::read_line(answered.console, script.prompt);
    if (text.size() > services::LineEditor::longest_text) std::abort();

    // The same keys and End: the cursor then stands right after the text.
    Run ended(script, {0, 0x4F});
    try {
        services::read_line(ended.console, script.prompt);
        std::abort();
    } catch (const vm::NoMoreKeys&) {
    }
    machine::CellPosition cursor = ended.pc.screen.cursor_position();
    if (cursor.row < 1 || cursor.row > 24 || cursor.column < 1 || cursor.column > 80) std::abort();
    if (ended.pc.screen.cursor_shape() != machine::CursorShape::Underline) std::abort();

    std::string window;
    for (int row = 1; row <= 24; ++row) window += ended.pc.screen.row_bytes(row);
    auto at = static_cast<std::size_t>((cursor.row - 1) * 80 + cursor.column - 1);
    std::string line = script.prompt + text;
    if (line.size() > at || window.compare(at - line.size(), line.size(), line) != 0) std::abort();
    if (window.find_first_not_of(' ', at) != std::string::npos) std::abort();
    return 0;
}
