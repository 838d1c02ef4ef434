/*
 * Turns a timeline with one key or rest per tick into the text of a music file, in two passes over
 * the ticks. The first gathers the distinct keys and names each; the second writes a name per
 * tick, so its lookups cannot miss. The map is ordered by key, which puts the variables from low
 * to high.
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

}  // namespace

std::string music_text(const sound::NoteTable& notes, const TickTune& tune) {
    std::map<Key, NamedPitch> pitches;
    for (const auto& tick : tune.ticks) {
        if (tick && !pitches.contains(*tick)) pitches.emplace(*tick, named_pitch(notes, *tick));
    }
    // The one added is the rest's variable, written even when the tune has no rest.
    if (pitches.size() + 1 > music::VariableTable::capacity) {
        throw std::runtime_error("the tune has more pitches than a music file can name");
    }

    std::string text = std::string("var:") + line_end;
    for (const auto& [key, pitch] : pitches) {
        text += pitch.name + " = " + std::to_string(pitch.divisor) + line_end;
    }
    text += std::string(rest_name) + " = 0" + line_end + "music:" + line_end;

    auto next_break = tune.line_start_ticks.begin();
    std::size_t on_line = 0;
    for (std::size_t at = 0; at < tune.ticks.size(); ++at) {
        // The line starts must rise strictly: next_break moves at most once a tick, so a repeated
        // start would never match and would hold back those after it.
        const bool line_starts_here = next_break != tune.line_start_ticks.end() && *next_break == at;
        if (line_starts_here) ++next_break;
        // A line start that falls just after a full line gives one break, not two.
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
