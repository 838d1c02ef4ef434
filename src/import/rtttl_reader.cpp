/*
 * Parses ringtones written one to a line, as a name, settings and notes parted by colons, into
 * melodies timed in seconds. One LineReader moves through the line: read_ringtone cuts off the
 * name, read_settings leaves the reader just past the second colon, and read_note then adds note
 * after note on a running time. Faults are raised through the reader's fail, at the line and
 * column concerned, so one bad line stops the whole text.
 */
#include "import/rtttl_reader.h"

#include <cctype>

#include "import/input_error.h"
#include "import/text_lines.h"

namespace importer {

namespace {

// Keys of c, d, e, f, g, a, b in octave 0 as RTTTL counts octaves: a4 is
// 440 Hz.
int letter_offset(char letter) {
    switch (letter) {
        case 'c':
            return 0;
        case 'd':
            return 2;
        case 'e':
            return 4;
        case 'f':
            return 5;
        case 'g':
            return 7;
        case 'a':
            return 9;
        case 'b':
        case 'h':
            return 11;
        default:
            return -1;
    }
}

bool is_duration(long value) {
    return value == 1 || value == 2 || value == 4 || value == 8 || value == 16 || value == 32;
}

constexpr int lowest_octave = 4;
constexpr int highest_octave = 7;
constexpr long fastest_beat = 900;

// Reads one line, its columns counted from 1.
class LineReader {
public:
    LineReader(TextLine line) : line_(line) {}

    bool at_end() const { return at_ >= line_.text.size(); }
    // The '\0' at the end matches none of the expected characters, so take and the comparisons
    // fail there without a check of their own.
    char peek() const {
        return at_end() ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(line_.text[at_])));
    }
    // Does not check for the end; call it only once peek has shown a character.
    void skip() { ++at_; }
    void skip_spaces() {
        while (!at_end() && (line_.text[at_] == ' ' || line_.text[at_] == '\t')) ++at_;
    }
    // Compares with the lowered character, so a letter must be passed in lower case.
    bool take(char c) {
        if (peek() != c) return false;
        ++at_;
        return true;
    }
    bool at_digit() const { return !at_end() && std::isdigit(static_cast<unsigned char>(line_.text[at_])); }
    // A whole number; huge ones stay huge without overflowing.
    long number() {
        long value = 0;
        while (at_digit()) {
            // The cap lies above every limit the callers test, so a number cut down to it is still
            // refused.
            value = std::min(value * 10 + (line_.text[at_] - '0'), 1000000L);
            ++at_;
        }
        return value;
    }
    std::size_t at() const { return at_; }
    void move_to(std::size_t at) { at_ = at; }
    std::string_view text() const { return line_.text; }

    [[noreturn]] void fail(std::size_t at, const std::string& what) const {
        throw InputError(line_.number, static_cast<int>(at) + 1, what);
    }

private:
    TextLine line_;
    std::size_t at_ = 0;
};

// The values that hold when a line leaves a setting out; a note may override the duration and
// octave, but not the beat.
struct Settings {
    long duration = 4;
    long octave = 6;
    long beat = 63;
};

Settings read_settings(LineReader& in) {
    Settings settings;
    in.skip_spaces();
    // At the end of the line peek is not a colon either, so the loop is entered once more and
    // reports the missing colon. An empty section keeps the defaults, and a setting given twice
    // takes its last value.
    while (in.peek() != ':') {
        if (in.at_end()) in.fail(in.at(), "the settings are not closed by a colon before the notes");
        const std::size_t at = in.at();
        const char name = in.peek();
        if (name != 'd' && name != 'o' && name != 'b') in.fail(at, "unknown setting: expected d=, o= or b=");
        in.skip();
        in.skip_spaces();
        if (!in.take('=')) in.fail(in.at(), "expected '=' after the setting's name");
        in.skip_spaces();
        const std::size_t value_at = in.at();
        if (!in.at_digit()) in.fail(value_at, "expected a number");
        const long value = in.number();
        if (name == 'd') {
            if (!is_duration(value)) in.fail(value_at, "duration must be 1, 2, 4, 8, 16 or 32");
            settings.duration = value;
        } else if (name == 'o') {
            if (value < lowest_octave || value > highest_octave) in.fail(value_at, "octave must be 4 to 7");
            settings.octave = value;
        } else {
            if (value < 1 || value > fastest_beat) in.fail(value_at, "beats per minute must be 1 to 900");
            settings.beat = value;
        }
        in.skip_spaces();
        // A comma just before the closing colon is accepted, since the loop then sees the colon
        // and ends.
        if (!in.take(',') && in.peek() != ':') in.fail(in.at(), "expected ',' or ':' after a setting");
        in.skip_spaces();
    }
    in.skip();
    return settings;
}

// One note "8a#.5", advancing the time.
void read_note(LineReader& in, const Settings& settings, Melody& melody, double& time_seconds) {
    long duration = settings.duration;
    const std::size_t duration_at = in.at();
    if (in.at_digit()) {
        duration = in.number();
        if (!is_duration(duration)) in.fail(duration_at, "duration must be 1, 2, 4, 8, 16 or 32");
    }
    const std::size_t letter_at = in.at();
    const char letter = in.peek();
    const bool rest = letter == 'p';
    if (!rest && letter_offset(letter) < 0) in.fail(letter_at, "expected a note: a to g, h or p");
    in.skip();
    // The dot may stand before the octave or after it: "8a.5" and "8a5." are the same note.
    const bool sharp = in.take('#');
    bool dotted = in.take('.');
    long octave = settings.octave;
    const std::size_t octave_at = in.at();
    if (in.at_digit()) {
        octave = in.number();
        if (octave < lowest_octave || octave > highest_octave) in.fail(octave_at, "octave must be 4 to 7");
    }
    // take must come first: with dotted on the left, a second dot would stay unread and be refused
    // as a missing comma. Two dots still lengthen the note once.
    dotted = in.take('.') || dotted;
    if (rest && sharp) in.fail(letter_at + 1, "a rest cannot be sharp");

    // A beat is a quarter note.
    double seconds = 60.0 / static_cast<double>(settings.beat) * 4.0 / static_cast<double>(duration);
    if (dotted) seconds *= 1.5;
    if (!rest) {
        // a4 gives 12 * 5 + 9 = 69, the key of 440 Hz. A sharp b adds up to 12 and so lands on the
        // c of the next octave.
        const Key key = static_cast<Key>(12 * (octave + 1) + letter_offset(letter) + (sharp ? 1 : 0));
        melody.notes.push_back({key, time_seconds, time_seconds + seconds});
    }
    // A rest adds no note and only moves the time, which leaves the gap.
    time_seconds += seconds;
    if (time_seconds > longest_tune_seconds) in.fail(duration_at, "the tune would last more than a day");
}

Ringtone read_ringtone(TextLine line) {
    LineReader in(line);
    Ringtone ringtone;
    // The name is everything before the first colon, kept as written, and may be empty.
    const std::size_t colon = line.text.find(':');
    if (colon == std::string_view::npos) in.fail(line.text.size(), "expected 'name:settings:notes'");
    ringtone.name = std::string(line.text.substr(0, colon));
    in.move_to(colon + 1);
    const Settings settings = read_settings(in);

    double time_seconds = 0.0;
    in.skip_spaces();
    while (!in.at_end()) {
        read_note(in, settings, ringtone.melody, time_seconds);
        in.skip_spaces();
        // Ends after a note without a comma. A comma after the last note is accepted too, as the
        // loop's own condition then ends it.
        if (in.at_end()) break;
        if (!in.take(',')) in.fail(in.at(), "expected ',' between notes");
        in.skip_spaces();
    }
    // Taken from the running time and not the last note, so that closing rests count.
    ringtone.melody.end_seconds = time_seconds;
    return ringtone;
}

}  // namespace

std::vector<Ringtone> read_rtttl(std::string_view text) {
    std::vector<Ringtone> ringtones;
    for (const TextLine& line : text_lines(text)) {
        if (!is_blank(line.text)) ringtones.push_back(read_ringtone(line));
    }
    return ringtones;
}

// Tests only which characters stand between the first two colons, not their grammar, so read_rtttl
// may still refuse a line that passes.
bool looks_like_rtttl(std::string_view line) {
    const std::size_t first = line.find(':');
    if (first == std::string_view::npos) return false;
    const std::size_t second = line.find(':', first + 1);
    if (second == std::string_view::npos) return false;
    for (char c : line.substr(first + 1, second - first - 1)) {
        // Both cases are listed because the text is not lowered here, as it is in peek.
        if (!std::isdigit(static_cast<unsigned char>(c)) &&
            std::string_view("dobDOB=, \t").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace importer
