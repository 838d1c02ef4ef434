#include "import/mml_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "import/input_error.h"
#include "import/text_lines.h"

namespace importer {

namespace {

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The state that carries from one PLAY string to the next.
struct PlayState {
    int octave = 4;
    int length = 4;
    int tempo = 120;
    double sounding = 7.0 / 8.0;  // MN: the part of each note that sounds
    double time_seconds = 0.0;
};

constexpr int highest_octave = 6;

// One music string, found at a column of a line.
struct PlayString {
    int line = 0;
    int column = 0;  // of the string's first character
    std::string_view text;
};

class StringReader {
public:
    explicit StringReader(PlayString source) : source_(source) {}

    void skip_spaces() {
        while (at_ < source_.text.size() && (source_.text[at_] == ' ' || source_.text[at_] == '\t')) ++at_;
    }
    bool at_end() {
        skip_spaces();
        return at_ >= source_.text.size();
    }
    char peek() {
        skip_spaces();
        return at_ < source_.text.size() ? upper(source_.text[at_]) : '\0';
    }
    char next() {
        const char c = peek();
        ++at_;
        return c;
    }
    bool take(char c) {
        if (peek() != c) return false;
        ++at_;
        return true;
    }
    bool at_digit() { return std::isdigit(static_cast<unsigned char>(peek())) != 0; }
    // A whole number from low to high; the column of its start on failure.
    // A missing number is a fault too: "O" alone is not "O0".
    int number(int low, int high, const char* what) {
        const std::size_t start = here();
        if (!at_digit()) fail(start, what);
        long value = 0;
        while (at_digit()) {
            value = std::min(value * 10 + (source_.text[at_] - '0'), 1000000L);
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
    [[noreturn]] void fail(std::size_t at, const std::string& what) const {
        throw InputError(source_.line, source_.column + static_cast<int>(at), what);
    }

private:
    PlayString source_;
    std::size_t at_ = 0;
};

// The keys of C to B in octave 0: O3 C is 523.3 Hz, pctune's do of octave 3.
int letter_key(char letter) {
    constexpr int offsets[] = {9, 11, 0, 2, 4, 5, 7};  // A to G
    return 36 + offsets[letter - 'A'];
}

// A note or a rest of a length (1 for a whole note) and dots, at the
// current tempo.
double note_seconds(const PlayState& state, int length, int dots) {
    // The tempo counts quarter notes a minute.
    return 240.0 / state.tempo / length * std::pow(1.5, dots);
}

void sound(PlayState& state, Melody& melody, Key key, double seconds) {
    melody.notes.push_back({key, state.time_seconds, state.time_seconds + seconds * state.sounding});
    state.time_seconds += seconds;
}

void play_string(PlayString source, PlayState& state, Melody& melody) {
    StringReader in(source);
    melody.line_start_seconds.push_back(state.time_seconds);
    while (!in.at_end()) {
        const std::size_t at = in.here();
        const char command = in.next();
        if (command >= 'A' && command <= 'G') {
            int key = letter_key(command) + 12 * state.octave;
            if (in.take('#') || in.take('+')) {
                ++key;
            } else if (in.take('-')) {
                --key;
            }
            const int length = in.at_digit() ? in.number(1, 64, "a note's length must be 1 to 64") : state.length;
            sound(state, melody, key, note_seconds(state, length, in.dots()));
        } else if (command == 'N') {
            const int number = in.number(0, 84, "N takes a note number 0 to 84");
            const double seconds = note_seconds(state, state.length, in.dots());
            if (number == 0) {
                state.time_seconds += seconds;
            } else {
                // N1 is C of octave 0.
                sound(state, melody, 35 + number, seconds);
            }
        } else if (command == 'O') {
            state.octave = in.number(0, highest_octave, "O takes an octave 0 to 6");
        } else if (command == '<') {
            state.octave = std::max(state.octave - 1, 0);
        } else if (command == '>') {
            state.octave = std::min(state.octave + 1, highest_octave);
        } else if (command == 'L') {
            state.length = in.number(1, 64, "L takes a length 1 to 64");
        } else if (command == 'T') {
            state.tempo = in.number(32, 255, "T takes a tempo 32 to 255");
        } else if (command == 'P' || command == 'R') {
            const int length = in.at_digit() ? in.number(1, 64, "a rest's length must be 1 to 64") : state.length;
            state.time_seconds += note_seconds(state, length, in.dots());
        } else if (command == 'M') {
            const char mode = in.next();
            if (mode == 'N') {
                state.sounding = 7.0 / 8.0;
            } else if (mode == 'L') {
                state.sounding = 1.0;
            } else if (mode == 'S') {
                state.sounding = 3.0 / 4.0;
            } else if (mode != 'F' && mode != 'B') {
                in.fail(at, "unknown command: M takes N, L, S, F or B");
            }
        } else {
            in.fail(at, std::string("unknown command '") + command + "'");
        }
        if (state.time_seconds > longest_tune_seconds) in.fail(at, "the tune would last more than a day");
    }
}

// Whether "PLAY" stands at a place of the line, as a word.
bool play_keyword_at(std::string_view line, std::size_t at) {
    if (at + 4 > line.size()) return false;
    for (std::size_t k = 0; k < 4; ++k) {
        if (upper(line[at + k]) != "PLAY"[k]) return false;
    }
    const bool word_before = at > 0 && std::isalnum(static_cast<unsigned char>(line[at - 1]));
    const bool word_after = at + 4 < line.size() && std::isalnum(static_cast<unsigned char>(line[at + 4]));
    return !word_before && !word_after;
}

// The strings of the PLAY statements of a program line: quoted text
// elsewhere, and comments, are passed over.
void play_strings_of(TextLine line, std::vector<PlayString>& strings) {
    const std::string_view text = line.text;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '"') {
            const std::size_t close = text.find('"', at + 1);
            if (close == std::string_view::npos) return;
            at = close + 1;
        } else if (text[at] == '\'' || (at + 3 <= text.size() && upper(text[at]) == 'R' && upper(text[at + 1]) == 'E' &&
                                        upper(text[at + 2]) == 'M' &&
                                        (at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]))))) {
            return;
        } else if (play_keyword_at(text, at)) {
            std::size_t open = at + 4;
            while (open < text.size() && (text[open] == ' ' || text[open] == '\t')) ++open;
            if (open >= text.size() || text[open] != '"') {
                throw InputError(line.number, static_cast<int>(open) + 1, "PLAY takes a string in double quotes");
            }
            // BASIC lets the last string of a line go without its closing quote.
            std::size_t close = text.find('"', open + 1);
            if (close == std::string_view::npos) close = text.size();
            strings.push_back({line.number, static_cast<int>(open) + 2, text.substr(open + 1, close - open - 1)});
            at = close + 1;
        } else {
            ++at;
        }
    }
}

// A line of its own is the string, with or without its quotes.
PlayString plain_string(TextLine line) {
    std::string_view text = line.text;
    std::size_t start = text.find_first_not_of(" \t");
    std::size_t end = text.find_last_not_of(" \t") + 1;
    if (text[start] == '"') {
        ++start;
        if (end > start && text[end - 1] == '"') --end;
    }
    return {line.number, static_cast<int>(start) + 1, text.substr(start, end - start)};
}

}  // namespace

bool has_play_statement(std::string_view text) {
    for (const TextLine& line : text_lines(text)) {
        for (std::size_t at = 0; at < line.text.size(); ++at) {
            if (!play_keyword_at(line.text, at)) continue;
            const std::size_t quote = line.text.find_first_not_of(" \t", at + 4);
            if (quote != std::string_view::npos && line.text[quote] == '"') return true;
        }
    }
    return false;
}

Melody read_mml(std::string_view text) {
    const bool program = has_play_statement(text);
    std::vector<PlayString> strings;
    for (const TextLine& line : text_lines(text)) {
        if (program) {
            play_strings_of(line, strings);
        } else if (!is_blank(line.text)) {
            strings.push_back(plain_string(line));
        }
    }
    Melody melody;
    PlayState state;
    for (const PlayString& source : strings) play_string(source, state, melody);
    melody.end_seconds = state.time_seconds;
    return melody;
}

}  // namespace importer
