/*
 * Turns keys into editing actions and applies those actions to a text held in memory, touching
 * neither keyboard nor screen. A caller first looks a key up, then switches insert mode off itself
 * if the meaning says so, and only then hands the action over; bytes to be typed go straight to
 * the placing step. Each step returns an Edit from which the caller sounds the bell or redraws.
 * Between steps the editing position lies from 0 to the text's length, where the end itself is
 * allowed, and the length stays within 255.
 */
#include "services/line_editor.h"

#include <algorithm>

#include "machine/scan_codes.h"

namespace services {

namespace {

using enum EditorAction;

// The flag only reports whether insert mode is to end; the caller must clear the mode before it
// acts on the key.
constexpr KeyMeaning keeps(EditorAction action) { return {action, false}; }
constexpr KeyMeaning ends(EditorAction action) { return {action, true}; }

KeyMeaning meaning_of_byte(std::uint8_t byte) {
    if (byte >= 32) return keeps(Place);
    switch (byte) {
        case 1:
        case 4:
        case 15:
        case 16:
        case 17:
        case 19:
        case 22:
        case 23:
        case 24:
        case 25:
        case 26:
            return keeps(Place);
        case 2:
            return ends(PreviousWord);
        case 3:
            return ends(Break);
        case 5:
            return ends(EraseToEnd);
        case 6:
            return ends(NextWord);
        case 8:
            return keeps(Backspace);
        case 9:
            return keeps(Tab);
        case 10:
            // Silent, unlike the default, yet it still ends insert mode.
            return ends(Nothing);
        case 11:
            return ends(Home);
        case 13:
            return ends(Enter);
        case 14:
            return ends(End);
        case 18:
            return keeps(ToggleInsert);
        case 20:
            return keeps(ToggleKeyLine);
        case 21:
        case 27:
            return ends(EraseAll);
        case 28:
            return ends(Right);
        case 29:
            return ends(Left);
        default:
            return keeps(Bell);  // 0, 7, 12, 30, 31
    }
}

KeyMeaning meaning_of_scan_code(std::uint8_t scan_code) {
    namespace sc = machine::scan_code;
    // Relies on f1 to f10 having consecutive scan codes.
    if (scan_code >= sc::f1 && scan_code <= sc::f10) return keeps(Nothing);
    switch (scan_code) {
        case sc::ctrl_break:
            return ends(Break);
        case sc::home:
            return ends(Home);
        case sc::left:
            return ends(Left);
        case sc::right:
            return ends(Right);
        case sc::end:
            return ends(End);
        case sc::insert:
            return keeps(ToggleInsert);
        case sc::del:
            return keeps(Delete);
        case sc::ctrl_left:
            return ends(PreviousWord);
        case sc::ctrl_right:
            return ends(NextWord);
        case sc::ctrl_end:
            return ends(EraseToEnd);
        case sc::f11:
        case sc::f12:
            return keeps(Nothing);
        default:
            return keeps(Bell);
    }
}

// Words are ASCII letters and digits only; everything else, Cyrillic
// letters too, stands between them.
constexpr bool is_word_byte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Counted from the start of the text, not from the screen's left edge.
constexpr std::size_t tab_stop = 8;

}  // namespace

KeyMeaning meaning_of(EditorKey key) {
    return key.extended ? meaning_of_scan_code(key.code) : meaning_of_byte(key.code);
}

Edit LineEditor::place(std::string_view bytes) {
    std::size_t old_length = text_.size();
    // Overwriting grows the text only by what runs past its end: 5 bytes at position 8 of a
    // 10-byte text give max(10, 13) = 13.
    std::size_t new_length = insert_mode_ ? old_length + bytes.size() : std::max(old_length, index_ + bytes.size());
    // Decided before anything is modified, so a refused step leaves text and position as they
    // were.
    if (new_length > longest_text) return {.refused = true, .old_length = old_length};
    if (insert_mode_) {
        text_.insert(index_, bytes);
    } else {
        text_.resize(new_length);
        text_.replace(index_, bytes.size(), bytes);
    }
    // Must be recorded before the position moves past the new bytes.
    Edit edit{.changed_from = index_, .old_length = old_length};
    index_ += bytes.size();
    return edit;
}

Edit LineEditor::act(EditorAction action) {
    switch (action) {
        case Backspace:
            // At the start it takes the byte under the cursor instead.
            if (index_ > 0) --index_;
            return erase(index_, 1);
        case Delete:
            return erase(index_, 1);
        case Tab:
            // From position 3 this places 5 spaces, reaching 8; from 8 it places 8, reaching 16.
            // With insert mode off they overwrite the text there.
            return place(std::string(tab_stop - index_ % tab_stop, ' '));
        case Left:
            return move_to(index_ > 0 ? index_ - 1 : 0);
        case Right:
            // At the end there is no byte to step over, so the text grows by a space; at 255 bytes
            // that is refused.
            if (index_ == text_.size()) return place(" ");
            return move_to(index_ + 1);
        case Home:
            return move_to(0);
        case End:
            return move_to(text_.size());
        case PreviousWord:
            return move_to(previous_word());
        case NextWord:
            return move_to(next_word());
        case EraseToEnd:
            return erase(index_, text_.size() - index_);
        case EraseAll:
            // Erasing doesn't move the position, which would otherwise be left beyond the emptied
            // text.
            index_ = 0;
            return erase(0, text_.size());
        case ToggleInsert:
            insert_mode_ = !insert_mode_;
            return unchanged();
        case Nothing:
            return unchanged();
        case Place:
        case Enter:
        case Break:
        case ToggleKeyLine:
        case Bell:
            break;
    }
    // The bell is requested through the refused flag, which sets these actions apart from Nothing.
    return {.refused = true, .old_length = text_.size()};
}

Edit LineEditor::erase(std::size_t from, std::size_t count) {
    std::size_t old_length = text_.size();
    // Deleting at the end or in an empty text is a quiet no-op, not a refusal. The test also keeps
    // std::string::erase from throwing on a start past the end.
    if (from >= old_length || count == 0) return unchanged();
    text_.erase(from, count);
    return {.changed_from = from, .old_length = old_length};
}

// Does no range check: callers pass an index no greater than the text's length.
Edit LineEditor::move_to(std::size_t index) {
    index_ = index;
    return unchanged();
}

// Skips back over separators, then over the word before them: in "AB  CD", position 4 leads to 0,
// while 5, inside the second word, leads to its start at 4.
std::size_t LineEditor::previous_word() const {
    std::size_t at = index_;
    while (at > 0 && !is_word_byte(text_[at - 1])) --at;
    while (at > 0 && is_word_byte(text_[at - 1])) --at;
    return at;
}

// Leaves the current word, then the separators after it: in "AB  CD", position 0 leads to 4. With
// no further word it stops at the text's end.
std::size_t LineEditor::next_word() const {
    std::size_t at = index_;
    while (at < text_.size() && is_word_byte(text_[at])) ++at;
    while (at < text_.size() && !is_word_byte(text_[at])) ++at;
    return at;
}

}  // namespace services
