#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace services {

// A key as the line editor reads it: a byte, or an extended key by its scan
// code (Ctrl-Break is the extended key 0).
struct EditorKey {
    std::uint8_t code = 0;
    bool extended = false;

    friend bool operator==(const EditorKey&, const EditorKey&) = default;
};

enum class EditorAction : std::uint8_t {
    Place,  // the key's byte goes into the text
    Enter,
    Break,
    Backspace,
    Delete,
    Tab,
    Left,
    Right,
    Home,
    End,
    PreviousWord,
    NextWord,
    EraseToEnd,
    EraseAll,
    ToggleInsert,
    ToggleKeyLine,
    Nothing,
    Bell,  // a key the editor has no use for
};

struct KeyMeaning {
    EditorAction action = EditorAction::Bell;
    bool ends_insert_mode = false;

    friend bool operator==(const KeyMeaning&, const KeyMeaning&) = default;
};

// What each key does at a prompt.
KeyMeaning meaning_of(EditorKey key);

// What an editing step did, for the screen to follow it.
struct Edit {
    bool refused = false;                     // nothing done: the bell sounds
    std::optional<std::size_t> changed_from;  // first position whose byte changed
    std::size_t old_length = 0;               // the length before the step
};

// The line being typed at a prompt: at most 255 bytes, the editing position
// and the mode. Typed bytes replace the byte under the cursor unless insert
// mode is on.
class LineEditor {
public:
    static constexpr std::size_t longest_text = 255;

    const std::string& text() const { return text_; }
    std::size_t index() const { return index_; }
    bool insert_mode() const { return insert_mode_; }

    void end_insert_mode() { insert_mode_ = false; }

    // Puts the bytes at the editing position, all or, when the text would
    // grow past its longest, none.
    Edit place(std::string_view bytes);
    // Every action of the key table that concerns the text alone (not
    // Place, Enter, Break or ToggleKeyLine).
    Edit act(EditorAction action);

private:
    Edit unchanged() const { return {.old_length = text_.size()}; }
    Edit erase(std::size_t from, std::size_t count);
    Edit move_to(std::size_t index);
    std::size_t previous_word() const;
    std::size_t next_word() const;

    std::string text_;
    std::size_t index_ = 0;
    bool insert_mode_ = false;
};

}  // namespace services
