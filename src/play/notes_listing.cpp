/*
 * Lists what a tune plays by running it and noting the speaker's state at each tick. list_notes
 * pairs the recorded ticks with the tokens of the music text by index, and joins equal neighbours
 * into one row with a count. print_notes then writes the rows as CSV or as a table with aligned
 * columns. Text from the music file and the note table is converted from CP866 to UTF-8 when a row
 * is built, so widths are measured in characters, not bytes.
 */
#include "play/notes_listing.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "machine/io_ports.h"
#include "machine/speaker_listener.h"
#include "machine/utf8.h"
#include "play/progress_line.h"
#include "tune/music_tokens.h"

namespace play {

namespace {

// The status at each tick, as the program shows it while the token set
// at the tick before sounds.
class TickRecorder : public machine::SpeakerListener {
public:
    struct Tick {
        std::int16_t divisor;
        bool on;
    };

    // The recorder is handed to the run's constructor, so it can learn of the run only afterwards.
    // While the pointer is null, no tick is recorded.
    void listen_to(const tune::TuneRun* run) { run_ = run; }
    // Kept between calls, so a tick with no change of the speaker still records the last known
    // state.
    void speaker_changed(std::uint64_t, machine::SpeakerSignal signal) override { on_ = signal.sounding; }
    void time_reached(std::uint64_t) override {
        if (run_ != nullptr) ticks_.push_back({run_->current_divisor(), on_});
    }
    const std::vector<Tick>& ticks() const { return ticks_; }

private:
    const tune::TuneRun* run_ = nullptr;
    bool on_ = false;
    std::vector<Tick> ticks_;
};

// Skips UTF-8 continuation bytes, those of the form 10xxxxxx: a Cyrillic letter takes two bytes
// and counts as one column.
std::size_t columns(const std::string& utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Text wider than the column is left whole. The comparison comes before the subtraction, which is
// unsigned and would wrap to a huge length. With right set, the text is aligned to the right.
std::string padded(const std::string& text, std::size_t width, bool right) {
    std::string pad(width > columns(text) ? width - columns(text) : 0, ' ');
    return right ? pad + text : text + pad;
}

// The tick becomes a double first, so the division keeps the fraction of a second.
double seconds_of(std::uint64_t tick) {
    return static_cast<double>(tick) * machine::timer_clocks_per_tick / machine::timer_clock_hz;
}

std::string time_text(std::uint64_t tick) {
    double seconds = seconds_of(tick);
    // The cast drops the fraction: 75.5 seconds give 1 minute and 15.5 left over, printed
    // "1:15.500". The width of 6 pads 5.25 to "05.250".
    auto minutes = static_cast<unsigned long long>(seconds / 60);
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%06.3f", minutes, seconds - 60.0 * static_cast<double>(minutes));
    return text;
}

std::string sound_text(const NoteRow& row) {
    if (row.status.kind != sound::SoundStatus::Kind::Tone) return sound_kind_word(row.status.kind);
    return std::to_string(row.status.hertz) + " Hz";
}

std::string octave_text(const NoteRow& row) { return row.status.note ? std::to_string(row.status.note->octave) : ""; }

// A CSV field, quoted when it must be.
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    // A quote inside the field is doubled, so a"b is written as "a""b".
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

NotesListing list_notes(const std::filesystem::path& music_file) {
    NotesListing listing;
    TickRecorder recorder;
    {
        // The recorder is declared outside this block, so it outlives the run that reports to it.
        // The rows are built inside, since they need the run's note table.
        tune::TuneRun run(music_file, &recorder);
        recorder.listen_to(&run);
        listing.outcome = run.run();
        recorder.listen_to(nullptr);
        std::vector<tune::MusicToken> tokens =
            tune::music_tokens(music_file, listing.outcome.music_start, listing.outcome.line);
        // The three counts can differ; the smallest keeps both indexings below in range.
        const std::size_t count =
            std::min({tokens.size(), recorder.ticks().size(), static_cast<std::size_t>(listing.outcome.ticks)});
        for (std::size_t tick = 0; tick < count; ++tick) {
            const tune::MusicToken& token = tokens[tick];
            const TickRecorder::Tick& heard = recorder.ticks()[tick];
            std::string text = machine::cp866_to_utf8(token.text);
            if (!listing.rows.empty()) {
                NoteRow& last = listing.rows.back();
                // Only the row just before is compared, so a token that returns after another
                // starts a new row. Tokens x, x, y, x with one divisor give three rows. A joined
                // row keeps the tick, line, column and status of its first token.
                if (last.token == text && last.divisor == heard.divisor) {
                    ++last.count;
                    continue;
                }
            }
            NoteRow row;
            row.tick = tick;
            row.token = std::move(text);
            row.line = token.line;
            row.column = token.column;
            row.divisor = heard.divisor;
            row.status = sound::sound_status(run.notes(), heard.divisor, heard.on);
            if (row.status.note) row.note = machine::cp866_to_utf8(run.notes().row(row.status.note->row).name);
            listing.rows.push_back(std::move(row));
        }
    }
    return listing;
}

void print_notes(const std::vector<NoteRow>& rows, NotesFormat format, std::ostream& out,
                 const std::optional<std::string>& file, bool header) {
    if (format == NotesFormat::csv) {
        if (header)
            out << (file ? "file," : "") << "tick,seconds,count,token,divisor,sound,hertz,note,octave,line,column\n";
        for (const NoteRow& row : rows) {
            // The file column appears under the same condition as in the header, so the columns
            // stay matched.
            if (file) out << csv_field(*file) << ',';
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.3f", seconds_of(row.tick));
            out << row.tick << ',' << seconds << ',' << row.count << ',' << csv_field(row.token) << ',' << row.divisor
                << ',' << sound_kind_word(row.status.kind) << ','
                << (row.status.kind == sound::SoundStatus::Kind::Tone ? std::to_string(row.status.hertz) : "") << ','
                << row.note << ',' << octave_text(row) << ',' << row.line << ',' << row.column << '\n';
        }
        return;
    }
    // The starting widths are the lengths of the headings "TOKEN" and "NOTE"; longer entries widen
    // the columns. All rows are measured before the first line is printed.
    std::size_t token_width = 5;
    std::size_t note_width = 4;
    for (const NoteRow& row : rows) {
        token_width = std::max(token_width, columns(row.token));
        note_width = std::max(note_width, columns(row.note));
    }
    auto line = [&](const std::string& tick, const std::string& time, const std::string& count,
                    const std::string& token, const std::string& divisor, const std::string& sound,
                    const std::string& note, const std::string& octave, const std::string& at) {
        std::string text = padded(tick, 6, true) + "  " + padded(time, 9, false) + "  " + padded(count, 5, true) +
                           "  " + padded(token, token_width, false) + "  " + padded(divisor, 7, true) + "  " +
                           padded(sound, 8, false) + "  " + padded(note, note_width, false) + "  " +
                           padded(octave, 6, true) + "  " + at;
        out << text << '\n';
    };
    if (header) line("TICK", "TIME", "COUNT", "TOKEN", "DIVISOR", "SOUND", "NOTE", "OCTAVE", "LINE:COL");
    for (const NoteRow& row : rows) {
        // The table puts the frequency in the sound column for a tone and a word for other kinds,
        // where the CSV has separate fields.
        line(std::to_string(row.tick), time_text(row.tick), std::to_string(row.count), row.token,
             std::to_string(row.divisor), sound_text(row), row.note, octave_text(row),
             std::to_string(row.line) + ":" + std::to_string(row.column));
    }
}

}  // namespace play
