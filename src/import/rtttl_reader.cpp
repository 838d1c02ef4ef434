/*
 * Reads ringtones, one a line, into melodies of timed notes. read_rtttl splits the input and hands
 * each line to read_ringtone, which takes the name up to the first colon, lets read_settings find
 * the defaults and calls read_note until the line ends. One LineReader carries the position
 * through these steps, and a running time passes from note to note. A fault raises an InputError
 * that ends its own line only, as read_rtttl catches it there. looks_like_rtttl is a separate,
 * looser test that checks shape but no ranges.
 */
#include "import/rtttl_reader.h"

#include <cctype>
#include <optional>

#include "import/text_lines.h"

namespace importer {

namespace {

// Keys of c, d, e, f, g, a, b in octave 0 as RTTTL counts octaves: a4 is
// 440 Hz.
int letter_offset(char letter) {
    // Letters must be in lower case, as peek gives them. The -1 tells read_note that the letter is
    // no note; 'p' gets it too, so rests are sorted out first.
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

// The definition names the durations 1 to 32 and octaves 4 to 7; ringtones
// in the wild use 64th notes, other octaves and faster beats, and the
// common players take them (and durations that are no power of two, as a
// share of a whole note).
constexpr long shortest_duration = 64;
constexpr long highest_octave = 9;
constexpr long fastest_beat = 9999;

bool is_space(char c) { return c == ' ' || c == '\t'; }

// Reads one line, its columns counted from 1.
class LineReader {
public:
    // The line's text is a view, so the input must outlive the reader.
    LineReader(TextLine line) : line_(line) {}

    bool at_end() const { return at_ >= line_.text.size(); }
    // Lower case makes "8A#" read as "8a#". The end gives '\0', which none of the characters
    // looked for matches.
    char peek() const {
        return at_end() ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(line_.text[at_])));
    }
    void skip() { ++at_; }
    void skip_spaces() {
        while (!at_end() && is_space(line_.text[at_])) ++at_;
    }
    bool take(char c) {
        if (peek() != c) return false;
        ++at_;
        return true;
    }
    bool at_digit() const { return !at_end() && std::isdigit(static_cast<unsigned char>(line_.text[at_])); }
    bool at_letter() const { return !at_end() && std::isalpha(static_cast<unsigned char>(line_.text[at_])); }
    // A whole number; huge ones stay huge without overflowing.
    long number() {
        long value = 0;
        while (at_digit()) {
            // The cap lies above every range checked here, so a capped number is still refused.
            value = std::min(value * 10 + (line_.text[at_] - '0'), 1000000L);
            ++at_;
        }
        return value;
    }
    std::size_t at() const { return at_; }
    void move_to(std::size_t at) { at_ = at; }

    [[noreturn]] void fail(std::size_t at, const std::string& what) const {
        // Positions count from 0, columns from 1.
        throw InputError(line_.number, static_cast<int>(at) + 1, what);
    }

private:
    TextLine line_;
    std::size_t at_ = 0;
};

// What a note takes when neither it nor the line says otherwise: "x::c" is a quarter note in
// octave 6, 60 / 63 = about 0.95 s long.
struct Settings {
    long duration = 4;
    long octave = 6;
    long beat = 63;
};

// A number from low to high where one must stand.
long bounded_number(LineReader& in, long low, long high, const std::string& what) {
    // Kept before reading, so that a number out of range is reported at its first digit.
    const std::size_t at = in.at();
    if (!in.at_digit()) in.fail(at, "expected a number");
    const long value = in.number();
    if (value < low || value > high) in.fail(at, what);
    return value;
}

const std::string duration_range = "duration must be 1 to " + std::to_string(shortest_duration);
const std::string octave_range = "octave must be 0 to " + std::to_string(highest_octave);
const std::string beat_range = "beats per minute must be 1 to " + std::to_string(fastest_beat);

// "d=4, o=5, b=120": a setting the definition does not name (l= for
// loops, s= for a style, and any other) is passed over, as it asks.
Settings read_settings(LineReader& in) {
    // Starts after the first colon and leaves the reader after the second. An empty list keeps the
    // defaults, a setting given twice takes its last value, and a comma just before the colon is
    // accepted.
    Settings settings;
    in.skip_spaces();
    while (in.peek() != ':') {
        if (in.at_end()) in.fail(in.at(), "the settings are not closed by a colon before the notes");
        const std::size_t at = in.at();
        if (!in.at_letter()) in.fail(at, "expected a setting such as d=4");
        while (in.at_letter()) in.skip();
        // Only a name of one letter can be d, o or b. The reader steps back to fetch that letter
        // and then forward again, so "dur=8" is passed over and not taken for d.
        const std::size_t name_length = in.at() - at;
        in.move_to(at);
        const char name = name_length == 1 ? in.peek() : '\0';
        in.move_to(at + name_length);
        in.skip_spaces();
        if (!in.take('=')) in.fail(in.at(), "expected '=' after the setting's name");
        in.skip_spaces();
        if (name == 'd') {
            settings.duration = bounded_number(in, 1, shortest_duration, duration_range);
        } else if (name == 'o') {
            settings.octave = bounded_number(in, 0, highest_octave, octave_range);
        } else if (name == 'b') {
            settings.beat = bounded_number(in, 1, fastest_beat, beat_range);
        } else {
            while (!in.at_end() && in.peek() != ',' && in.peek() != ':') in.skip();
        }
        in.skip_spaces();
        // The colon is only looked at, not taken, because the loop's condition must still find it.
        if (!in.take(',') && in.peek() != ':') in.fail(in.at(), "expected ',' or ':' after a setting");
        in.skip_spaces();
    }
    in.skip();
    return settings;
}

// One note "8a#.5", "8a_5" or "8a#5.", advancing the time.
void read_note(LineReader& in, const Settings& settings, Melody& melody, double& time_seconds) {
    // Spaces are not skipped inside a note: "8 a" is a fault at the space.
    long duration = settings.duration;
    const std::size_t duration_at = in.at();
    if (in.at_digit()) duration = bounded_number(in, 1, shortest_duration, duration_range);
    const std::size_t letter_at = in.at();
    const char letter = in.peek();
    const bool rest = letter == 'p';
    if (!rest && letter_offset(letter) < 0) in.fail(letter_at, "expected a note: a to g, h or p");
    in.skip();
    const bool sharp = in.take('#') || in.take('_');
    bool dotted = in.take('.');
    long octave = settings.octave;
    if (in.at_digit()) octave = bounded_number(in, 0, highest_octave, octave_range);
    // take must come first: with dotted already true, the other order would leave this dot unread.
    // Two dots, as in "c.5.", still lengthen the note only once.
    dotted = in.take('.') || dotted;
    // The mark stands right after the letter, hence the + 1. An octave after a rest is read and
    // has no effect.
    if (rest && sharp) in.fail(letter_at + 1, "a rest cannot be sharp");

    // A beat is a quarter note.
    double seconds = 60.0 / static_cast<double>(settings.beat) * 4.0 / static_cast<double>(duration);
    // At b=120 an eighth lasts 60 / 120 * 4 / 8 = 0.25 s, dotted 0.375 s.
    if (dotted) seconds *= 1.5;
    if (!rest) {
        // a4 gives 12 * 5 + 9 = 69, and c#5 gives 12 * 6 + 0 + 1 = 73. The octave's range keeps
        // keys within 12 to 132.
        const Key key = static_cast<Key>(12 * (octave + 1) + letter_offset(letter) + (sharp ? 1 : 0));
        melody.notes.push_back({key, time_seconds, time_seconds + seconds});
    }
    // A rest adds no note, only time, so the next note starts later.
    time_seconds += seconds;
    if (time_seconds > longest_tune_seconds) in.fail(duration_at, "the tune would last more than a day");
}

Ringtone read_ringtone(TextLine line) {
    LineReader in(line);
    Ringtone ringtone;
    const std::size_t colon = line.text.find(':');
    if (colon == std::string_view::npos) in.fail(line.text.size(), "expected 'name:settings:notes'");
    // Kept as written, spaces included; it may be empty.
    ringtone.name = std::string(line.text.substr(0, colon));
    in.move_to(colon + 1);
    const Settings settings = read_settings(in);

    double time_seconds = 0.0;
    in.skip_spaces();
    // A line without notes gives an empty melody. One comma at the end passes, since the loop then
    // finds the end, but ",," fails in read_note.
    while (!in.at_end()) {
        read_note(in, settings, ringtone.melody, time_seconds);
        in.skip_spaces();
        if (in.at_end()) break;
        if (!in.take(',')) in.fail(in.at(), "expected ',' between notes");
        // Many ringtones end with a comma.
        in.skip_spaces();
    }
    // The last note's end would miss a rest that closes the tune.
    ringtone.melody.end_seconds = time_seconds;
    return ringtone;
}

}  // namespace

RtttlInput read_rtttl(std::string_view text) {
    RtttlInput input;
    for (const TextLine& line : text_lines(text)) {
        if (is_blank(line.text)) continue;
        try {
            // Added only once the whole line has been read, so a fault leaves no partial ringtone
            // behind.
            input.ringtones.push_back(read_ringtone(line));
        } catch (const InputError& error) {
            input.left_out.push_back(error);
        }
    }
    // Text with nothing but blank lines has no fault to raise and gives an empty result.
    if (input.ringtones.empty() && !input.left_out.empty()) throw input.left_out.front();
    return input;
}

bool looks_like_rtttl(std::string_view line) {
    const std::size_t first = line.find(':');
    if (first == std::string_view::npos) return false;
    const std::size_t second = line.find(':', first + 1);
    if (second == std::string_view::npos) return false;
    // Settings: "name=value" separated by commas, or none.
    std::string_view settings = line.substr(first + 1, second - first - 1);
    while (!settings.empty()) {
        const std::size_t comma = settings.find(',');
        std::string_view setting = settings.substr(0, comma);
        // Cut off before the setting is judged, so that the next turn goes on after the comma;
        // without a comma this is the last one.
        settings = comma == std::string_view::npos ? std::string_view() : settings.substr(comma + 1);
        while (!setting.empty() && is_space(setting.front())) setting.remove_prefix(1);
        // Nothing but spaces up to the second colon counts as no further settings. A blank before
        // a comma does not pass.
        if (setting.empty() && settings.empty() && comma == std::string_view::npos) break;
        std::size_t letters = 0;
        while (letters < setting.size() && std::isalpha(static_cast<unsigned char>(setting[letters]))) ++letters;
        if (letters == 0) return false;
        setting.remove_prefix(letters);
        while (!setting.empty() && is_space(setting.front())) setting.remove_prefix(1);
        // The value is not looked at: "d=999" still looks like a ringtone, and reading it then
        // reports the range.
        if (!setting.starts_with('=')) return false;
    }
    // The first note, whole: "8c#.6", "c", "16p".
    std::string_view note = line.substr(second + 1);
    note = note.substr(0, note.find(','));
    std::size_t at = note.find_first_not_of(" \t");
    // A line may stop after its settings, as read_ringtone accepts too.
    if (at == std::string_view::npos) return true;
    const auto digits = [&] {
        while (at < note.size() && std::isdigit(static_cast<unsigned char>(note[at]))) ++at;
    };
    const auto one_of = [&](std::string_view set) {
        if (at < note.size() &&
            set.find(static_cast<char>(std::tolower(static_cast<unsigned char>(note[at])))) != std::string_view::npos) {
            ++at;
            return true;
        }
        return false;
    };
    // The same order as in read_note. Only the letter is required, so the other results are
    // ignored.
    digits();
    if (!one_of("abcdefghp")) return false;
    one_of("#_");
    one_of(".");
    digits();
    one_of(".");
    // Anything left over rules the line out: in "x:y=1:great" the g passes as a note, but "reat"
    // remains.
    return note.find_first_not_of(" \t", at) == std::string_view::npos;
}

}  // namespace importer
