/*
 * Turns PLAY music strings into timed notes. PlayStringReader::play takes a PlayText through a
 * StringReader one command at a time, changing the Voice and appending notes; for X it calls
 * itself on another variable's text with the same Voice and note list. PlayText keeps its
 * characters beside a list of runs, so that a fault at an offset can be raised at its place in the
 * input. The Voice, the remaining character budget and the stack of X variables carry over from
 * string to string.
 */
#include "import/play_string.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "import/input_error.h"

namespace importer {

// An empty string adds no run. Each run so holds at least one character and the offsets ascend,
// which the binary searches in place_of and pointer_at need.
void PlayText::append(std::string_view text, SourcePlace place) {
    if (text.empty()) return;
    runs_.push_back({text_.size(), place, {}});
    text_ += text;
}

// The '\0' gives the pointer an offset of its own. The run, not the character, marks it as a
// pointer.
void PlayText::append_pointer(const std::string& variable, SourcePlace place) {
    runs_.push_back({text_.size(), place, variable});
    text_ += '\0';
}

// Runs are shifted by this text's length before that text grows: a run at offset 3, added to 10
// characters, lands at 13.
void PlayText::append(const PlayText& other) {
    for (const Run& run : other.runs_) runs_.push_back({run.offset + text_.size(), run.place, run.pointer});
    text_ += other.text_;
}

SourcePlace PlayText::place_of(std::size_t offset) const {
    auto after = std::upper_bound(runs_.begin(), runs_.end(), offset,
                                  [](std::size_t at, const Run& run) { return at < run.offset; });
    if (after == runs_.begin()) return {};
    const Run& run = *(after - 1);
    if (!run.pointer.empty()) return run.place;
    return {run.place.line, run.place.column + static_cast<int>(offset - run.offset)};
}

// Only the pointer's own offset counts. The end of a text that closes with a pointer still falls
// to its run, but gives null.
const std::string* PlayText::pointer_at(std::size_t offset) const {
    auto after = std::upper_bound(runs_.begin(), runs_.end(), offset,
                                  [](std::size_t at, const Run& run) { return at < run.offset; });
    if (after == runs_.begin()) return nullptr;
    const Run& run = *(after - 1);
    return run.offset == offset && !run.pointer.empty() ? &run.pointer : nullptr;
}

namespace {

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

constexpr int highest_octave = 6;
// Each X plays its string within the one that holds it.
constexpr std::size_t deepest_x = 64;

// Reads the tokens of one PlayText, which must outlive it. Nearly every read goes through peek,
// which skips spaces, so "L 1 6" is L16.
class StringReader {
public:
    explicit StringReader(const PlayText& source) : source_(source), text_(source.text()) {}

    void skip_spaces() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t') && !source_.pointer_at(at_)) ++at_;
    }
    // Spaces, and the ';' GW-BASIC lets stand between commands.
    bool at_end_of_commands() {
        while (true) {
            skip_spaces();
            if (at_ >= text_.size() || text_[at_] != ';' || source_.pointer_at(at_)) break;
            ++at_;
        }
        return at_ >= text_.size();
    }
    char peek() {
        skip_spaces();
        // A pointer reads as '\0', just as the end does, so it matches no command, digit or sign.
        return at_ < text_.size() && !source_.pointer_at(at_) ? upper(text_[at_]) : '\0';
    }
    char next() {
        const char c = peek();
        // Moves on even at the end, as for a lone "M"; the position may then lie past the text,
        // which the bounds checks allow for.
        ++at_;
        return c;
    }
    bool take(char c) {
        if (peek() != c) return false;
        ++at_;
        return true;
    }
    bool at_digit() { return std::isdigit(static_cast<unsigned char>(peek())) != 0; }
    // A whole number from low to high. A missing number is a fault too:
    // "O" alone is not "O0".
    int number(int low, int high, const char* what) {
        const std::size_t start = here();
        if (peek() == '=') fail(start, "a number given as =VARIABLE; cannot be read: only numbers written out");
        if (!at_digit()) fail(start, what);
        long value = 0;
        while (at_digit()) {
            // The cap is above every limit passed in, so a long row of digits cannot overflow or
            // fall back into range. The peek in at_digit has already moved at_ onto the digit.
            value = std::min(value * 10 + (text_[at_] - '0'), 1000000L);
            ++at_;
        }
        if (value < low || value > high) fail(start, what);
        return static_cast<int>(value);
    }
    std::size_t here() {
        skip_spaces();
        return at_;
    }
    int dots() {
        int count = 0;
        while (take('.')) ++count;
        return count;
    }
    // The variable of an X command: "A$;" written out, or a VARPTR$.
    std::string variable() {
        skip_spaces();
        if (const std::string* pointer = source_.pointer_at(at_)) {
            ++at_;
            return *pointer;
        }
        // The name is put in upper case, so that "a$" and "A$" are the same variable to the check
        // for strings within themselves.
        std::string name;
        if (!std::isalpha(static_cast<unsigned char>(peek())))
            fail(here(), "X takes a string variable: X A$; or VARPTR$");
        while (at_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[at_]))) name += upper(text_[at_++]);
        if (!take('$')) fail(here(), "X takes a string variable, its name ending in '$'");
        if (!take(';')) fail(here(), "expected ';' after X's variable");
        return name + "$";
    }
    SourcePlace place(std::size_t at) const { return source_.place_of(at); }
    [[noreturn]] void fail(std::size_t at, const std::string& what) const {
        const SourcePlace where = place(at);
        throw InputError(where.line, where.column, what);
    }

private:
    const PlayText& source_;
    std::string_view text_;
    std::size_t at_ = 0;
};

// The keys of C to B in octave 0: O3 C is 523.3 Hz, pctune's do of octave 3.
int letter_key(char letter) {
    // Indexed from A, though an octave starts at C. A gives 45, and with octave 2 added 45 + 24 =
    // 69, which is 440 Hz.
    constexpr int offsets[] = {9, 11, 0, 2, 4, 5, 7};  // A to G
    return 36 + offsets[letter - 'A'];
}

// A note or a rest of a length (1 for a whole note) and dots, at the
// voice's tempo, which counts quarter notes a minute.
double note_seconds(const Voice& voice, int length, int dots) {
    // A whole note is four beats of 60 / tempo seconds, hence 240. At tempo 120 a quarter lasts
    // 240 / 120 / 4 = 0.5 s, with one dot 0.75 s, with two 1.125 s.
    return 240.0 / voice.tempo / length * std::pow(1.5, dots);
}

// The clock moves on by the full length though the note ends sooner: 0.5 s at 7/8 sounds for
// 0.4375 s, and the next note starts at 0.5 s.
void sound(Voice& voice, std::vector<Note>& notes, Key key, double seconds) {
    notes.push_back({key, voice.time_seconds, voice.time_seconds + seconds * voice.sounding});
    voice.time_seconds += seconds;
}

std::string command_text(char command) {
    if (std::isdigit(static_cast<unsigned char>(command))) {
        return std::string("a number stands where a command belongs: '") + command + "'";
    }
    return std::string("unknown command '") + command + "'";
}

}  // namespace

void PlayStringReader::play(const PlayText& text, Voice& voice, std::vector<Note>& notes) {
    StringReader in(text);
    // The whole string is charged before its first command is read, and nothing is given back
    // afterwards. With 100 characters left, a string of 60 leaves 40 for all that X plays within
    // it and for later calls.
    if (text.text().size() > budget_) {
        in.fail(0, "the strings played, with what X plays within them, come to more than " +
                       std::to_string(character_budget_) + " characters");
    }
    budget_ -= text.text().size();
    while (!in.at_end_of_commands()) {
        // Taken before the command is consumed, so that later faults point at its first character.
        const std::size_t at = in.here();
        const char command = in.next();
        if (command >= 'A' && command <= 'G') {
            // A sharp or flat may cross the octave without changing voice.octave: O4 B# is 47 + 48
            // + 1 = 96, the key of O5 C.
            int key = letter_key(command) + 12 * voice.octave;
            if (in.take('#') || in.take('+')) {
                ++key;
            } else if (in.take('-')) {
                --key;
            }
            // A length written on the note holds for that note alone; L sets the one that stays.
            const int length = in.at_digit() ? in.number(1, 64, "a note's length must be 1 to 64") : voice.length;
            sound(voice, notes, key, note_seconds(voice, length, in.dots()));
        } else if (command == 'N') {
            // N84 gives key 119, the same as O6 B. N0 is a rest.
            const int number = in.number(0, 84, "N takes a note number 0 to 84");
            const double seconds = note_seconds(voice, voice.length, in.dots());
            if (number == 0) {
                voice.time_seconds += seconds;
            } else {
                // N1 is C of octave 0.
                sound(voice, notes, 35 + number, seconds);
            }
        } else if (command == 'O') {
            voice.octave = in.number(0, highest_octave, "O takes an octave 0 to 6");
        } else if (command == '<') {
            // Unlike O7, which is a fault, stepping past either end just stays there.
            voice.octave = std::max(voice.octave - 1, 0);
        } else if (command == '>') {
            voice.octave = std::min(voice.octave + 1, highest_octave);
        } else if (command == 'L') {
            voice.length = in.number(1, 64, "L takes a length 1 to 64");
        } else if (command == 'T') {
            voice.tempo = in.number(32, 255, "T takes a tempo 32 to 255");
        } else if (command == 'V') {
            // The speaker has one loudness.
            in.number(0, 255, "V takes a volume 0 to 255");
        } else if (command == 'P' || command == 'R') {
            const int length = in.at_digit() ? in.number(1, 64, "a rest's length must be 1 to 64") : voice.length;
            voice.time_seconds += note_seconds(voice, length, in.dots());
        } else if (command == 'M') {
            const char mode = in.next();
            if (mode == 'N') {
                voice.sounding = 7.0 / 8.0;
            } else if (mode == 'L') {
                voice.sounding = 1.0;
            } else if (mode == 'S') {
                voice.sounding = 3.0 / 4.0;
            } else if (mode != 'F' && mode != 'B') {
                in.fail(at, "unknown command: M takes N, L, S, F or B");
            }
        } else if (command == 'X') {
            const std::string name = in.variable();
            // A name already on the stack means a cycle, such as A$ playing B$ and B$ playing A$.
            // The outermost string has no name here and is not on the stack.
            if (std::find(playing_.begin(), playing_.end(), name) != playing_.end()) {
                in.fail(at, "X plays " + name + " within itself");
            }
            if (playing_.size() >= deepest_x) {
                in.fail(at, "X commands nest more than " + std::to_string(deepest_x) + " deep");
            }
            const PlayText& played = variables_.string_of(name, in.place(at));
            // The name stays on the stack only while its string plays, so the same variable can be
            // played again afterwards. The voice is shared: an O or L inside the string still
            // holds after it.
            playing_.push_back(name);
            play(played, voice, notes);
            playing_.pop_back();
        } else if (text.pointer_at(at)) {
            in.fail(at, "a VARPTR$ stands where a command belongs: only X takes one");
        } else {
            // Quotes the character as written, since command is already in upper case.
            in.fail(at, command_text(text.text()[at]));
        }
        if (voice.time_seconds > longest_tune_seconds) in.fail(at, "the tune would last more than a day");
    }
}

}  // namespace importer
