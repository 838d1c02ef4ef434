/*
 * Writes a tune as the text of a music file: variables for its pitches, then lines of
 * comma-separated tokens naming them. Both writers build the same pitch map and the same opening
 * from it, so their names and divisors agree. After that one names each variable once, and the
 * other goes through the tune tick by tick.
 */
#include "import/music_text.h"

#include <map>
#include <stdexcept>

#include "import/pitch.h"
#include "music/token_list.h"
#include "music/variable_table.h"

namespace importer {

namespace {

constexpr const char* line_end = "\r\n";

using Pitches = std::map<Key, NamedPitch>;

Pitches tune_pitches(const sound::NoteTable& notes, const TickTune& tune) {
    Pitches pitches;
    for (const auto& tick : tune.ticks) {
        if (tick && !pitches.contains(*tick)) pitches.emplace(*tick, named_pitch(notes, *tick));
    }
    // The one added is the rest, which takes a variable too but is not in the map.
    if (pitches.size() + 1 > music::VariableTable::capacity) {
        throw std::runtime_error("the tune has more pitches than a music file can name");
    }
    return pitches;
}

// Up to the "music:" line.
std::string variables_text(const Pitches& pitches) {
    std::string text = std::string("var:") + line_end;
    for (const auto& [key, pitch] : pitches) {
        text += pitch.name + " = " + std::to_string(pitch.divisor) + line_end;
    }
    return text + std::string(rest_name) + " = 0" + line_end + "music:" + line_end;
}

}  // namespace

std::string names_text(const sound::NoteTable& notes, const TickTune& tune) {
    const Pitches pitches = tune_pitches(notes, tune);
    std::string text = variables_text(pitches) + rest_name;
    // The rest is already on the line. With a capacity of 128, it and 127 pitches fill the first
    // line, and the next pitch starts another.
    std::size_t on_line = 1;
    for (const auto& [key, pitch] : pitches) {
        text += on_line == music::TokenList::capacity ? line_end : ",";
        if (on_line == music::TokenList::capacity) on_line = 0;
        text += pitch.name;
        ++on_line;
    }
    return text + line_end;
}

std::string music_text(const sound::NoteTable& notes, const TickTune& tune) {
    const Pitches pitches = tune_pitches(notes, tune);
    std::string text = variables_text(pitches);

    auto next_break = tune.line_start_ticks.begin();
    std::size_t on_line = 0;
    for (std::size_t at = 0; at < tune.ticks.size(); ++at) {
        // Needs line starts in strictly rising order: a tick repeated or already passed would
        // never match, and would hold up every break after it.
        const bool line_starts_here = next_break != tune.line_start_ticks.end() && *next_break == at;
        if (line_starts_here) ++next_break;
        // The test for tokens on the line keeps a start at tick 0 from writing an empty line, and
        // a start that falls on a full line from breaking it twice.
        if (on_line > 0 && (line_starts_here || on_line == music::TokenList::capacity)) {
            text += line_end;
            on_line = 0;
        }
        if (on_line > 0) text += ',';
        text += tune.ticks[at] ? pitches.at(*tune.ticks[at]).name : rest_name;
        ++on_line;
    }
    if (on_line > 0) text += line_end;
    return text;
}

}  // namespace importer
