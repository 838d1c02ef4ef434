#include "import/importer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

#include "import/input_error.h"
#include "import/mml_reader.h"
#include "import/music_text.h"
#include "import/pitch.h"
#include "import/rtttl_reader.h"
#include "import/text_lines.h"
#include "import/tick_timeline.h"

namespace importer {

namespace {

// Between the ringtones of one file: a second of rest.
constexpr double section_gap = 1.0;

std::string frequency_text(Key key) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f Hz", key_frequency(key));
    return text;
}

// A pitch of the input, transposed, and the key it sounds as.
struct Moved {
    Key key;
    Key into;
};

// Transposed, then every pitch the speaker cannot give moved by octaves:
// before the ticks are made, so that two pitches moved onto one key are
// kept apart as equal notes are. Each pitch goes into moved once, in the
// order the input first has it.
Melody fitted(const sound::NoteTable& notes, const Melody& melody, int transpose_semitones, std::vector<Moved>& moved) {
    std::map<Key, Key> into;
    Melody result = melody;
    for (Note& note : result.notes) {
        const Key key = note.key + transpose_semitones;
        auto [found, fresh] = into.try_emplace(key, key);
        if (fresh) {
            found->second = into_speaker_range(notes, key);
            moved.push_back({key, found->second});
        }
        note.key = found->second;
    }
    return result;
}

// A warning for each pitch moved into range. Only what the ticks sound
// counts: a voice under the melody moves nothing.
void warn_moved(const sound::NoteTable& notes, const TickTune& tune, const std::vector<Moved>& moved,
                std::string_view input_name, std::vector<std::string>& warnings) {
    std::set<Key> sounding;
    for (const std::optional<Key>& tick : tune.ticks) {
        if (tick) sounding.insert(*tick);
    }
    for (const auto& [key, into] : moved) {
        if (into == key || !sounding.contains(into)) continue;
        const int octaves = (into - key) / 12;
        warnings.push_back(std::string(input_name) + ": warning: " + named_pitch(notes, key).name + " (" +
                           frequency_text(key) + ") is out of the speaker's range; moved " +
                           (octaves > 0 ? "up " : "down ") + std::to_string(std::abs(octaves)) +
                           (std::abs(octaves) == 1 ? " octave" : " octaves"));
    }
}

// Notes between ticks are left out rather than pushing the rest of the
// tune later; one line says how many, and how to keep them.
void warn_left_out(const TickTune& tune, const ImportOptions& options, std::string_view input_name,
                   std::vector<std::string>& warnings) {
    if (tune.left_out_notes == 0) return;
    const std::size_t count = tune.left_out_notes;
    char slower[32];
    std::snprintf(slower, sizeof slower, "%g", std::max(1.0, std::floor(options.tempo_percent / 2.0)));
    warnings.push_back(std::string(input_name) + ": warning: " + std::to_string(count) +
                       (count == 1 ? " note was" : " notes were") +
                       " too short for a tick (55 ms) and left out; a slower --tempo (e.g. --tempo " + slower +
                       ") lets more of them sound");
}

// Lays the ringtones end to end. With lengths of 10 and 5 seconds the second starts at 11, after
// the gap, and the whole ends at 16.
Melody joined(const std::vector<Ringtone>& ringtones) {
    Melody whole;
    double offset_seconds = 0.0;
    for (const Ringtone& ringtone : ringtones) {
        // The address tells the first ringtone, which has no gap before it, so the loop variable
        // must stay a reference.
        if (&ringtone != &ringtones.front()) offset_seconds = whole.end_seconds + section_gap;
        whole.line_start_seconds.push_back(offset_seconds);
        // A copy, because the shift must not change the ringtone.
        for (Note note : ringtone.melody.notes) {
            note.start_seconds += offset_seconds;
            note.end_seconds += offset_seconds;
            whole.notes.push_back(note);
        }
        for (double start_seconds : ringtone.melody.line_start_seconds)
            whole.line_start_seconds.push_back(start_seconds + offset_seconds);
        // Taken from the melody's end and not its last note, so a closing rest counts before the
        // next gap.
        whole.end_seconds = offset_seconds + ringtone.melody.end_seconds;
    }
    return whole;
}

// "input:3:14: warning: what", for a warning at a place of a text input.
std::string located_warning(std::string_view input_name, const InputError& warning, const std::string& after = "") {
    const std::string located = warning.located(std::string(input_name));
    const std::size_t what = located.size() - std::string_view(warning.what()).size();
    return located.substr(0, what) + "warning: " + warning.what() + after;
}

// The music file run as pctune runs it, loader and player.
void check_plays(const std::string& music) {
    if (std::optional<tune::Refusal> refusal = tune::refusal_of(music)) throw RefusedTune(std::move(*refusal));
}

std::string tune_music(const sound::NoteTable& notes, const Melody& melody, const ImportOptions& options,
                       std::string_view input_name, std::vector<std::string>& warnings) {
    for (const std::string& warning : melody.warnings)
        warnings.push_back(std::string(input_name) + ": warning: " + warning);
    if (melody.notes.empty()) throw std::runtime_error("there is no note in it");
    std::vector<Moved> moved;
    TickTune tune = to_ticks(fitted(notes, melody, options.transpose_semitones, moved), 100.0 / options.tempo_percent);
    if (std::ranges::none_of(tune.ticks, [](const std::optional<Key>& tick) { return tick.has_value(); })) {
        throw std::runtime_error("every note is too short for a tick (55 ms): a slower --tempo lets them sound");
    }
    warn_left_out(tune, options, input_name, warnings);
    warn_moved(notes, tune, moved, input_name, warnings);
    // Every token is a variable's name: the check runs them once each, not
    // the whole tune.
    check_plays(names_text(notes, tune));
    return music_text(notes, tune);
}

// A music file with every line ending in CR LF.
std::string with_cr_lf(std::string_view bytes) {
    std::string music;
    for (const TextLine& line : text_lines(bytes)) {
        // The last line gets an ending as well.
        music += line.text;
        music += "\r\n";
    }
    return music;
}

}  // namespace

std::vector<ImportedTune> import_tunes(std::string_view input_name, std::string_view bytes,
                                       const ImportOptions& options, std::vector<std::string>& warnings,
                                       std::size_t* parts_left_out) {
    sound::NoteTable notes;
    sound::fill_note_table(notes);
    const InputKind kind = options.from ? *options.from : input_kind(input_name, bytes);
    std::vector<ImportedTune> tunes;
    switch (kind) {
        case InputKind::Rtttl: {
            const RtttlInput input = read_rtttl(bytes);
            const std::vector<Ringtone>& ringtones = input.ringtones;
            for (const InputError& fault : input.left_out) {
                warnings.push_back(located_warning(input_name, fault, "; the ringtone is left out"));
            }
            if (parts_left_out != nullptr) *parts_left_out = input.left_out.size();
            if (ringtones.empty()) throw std::runtime_error("there is no ringtone in it");
            if (options.each_ringtone) {
                for (const Ringtone& ringtone : ringtones) {
                    tunes.push_back({ringtone.name, tune_music(notes, ringtone.melody, options, input_name, warnings)});
                }
            } else {
                tunes.push_back(
                    {ringtones.front().name, tune_music(notes, joined(ringtones), options, input_name, warnings)});
            }
            break;
        }
        case InputKind::Mml: {
            const MmlInput input = read_mml(bytes);
            for (const InputError& warning : input.warnings) warnings.push_back(located_warning(input_name, warning));
            tunes.push_back({{}, tune_music(notes, input.melody, options, input_name, warnings)});
            break;
        }
        case InputKind::Midi:
            tunes.push_back({{}, tune_music(notes, read_midi(bytes, options.midi), options, input_name, warnings)});
            break;
        case InputKind::Music: {
            std::string music = with_cr_lf(bytes);
            check_plays(music);
            tunes.push_back({{}, std::move(music)});
            break;
        }
    }
    return tunes;
}

}  // namespace importer
