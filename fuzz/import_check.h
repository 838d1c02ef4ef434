#pragma once

// What every import fuzz target checks of a melody a reader made, and of
// the music file made from it when it is short enough to make quickly.
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "import/importer.h"
#include "import/melody.h"

namespace import_fuzz {

inline void check(bool condition) {
    if (!condition) std::abort();
}

// Notes in the order they start (they may overlap), every time finite and
// not negative, the tune's end after every note's; a start may come at
// most start_slack before the one before it.
inline void check_melody(const importer::Melody& melody, double start_slack = 1e-9) {
    double last_start = 0.0;
    for (const importer::Note& note : melody.notes) {
        check(std::isfinite(note.start_seconds) && std::isfinite(note.end_seconds));
        check(note.start_seconds >= last_start - start_slack && note.end_seconds > note.start_seconds);
        check(melody.end_seconds >= note.end_seconds - 1e-9);
        last_start = note.start_seconds;
    }
}

// A short tune goes the whole way: it must come out as a music file that
// pctune's loader takes, which import_tunes checks; a long one would only
// slow the fuzzer down.
inline void check_import(std::string_view bytes, bool has_notes, double seconds, importer::InputKind kind) {
    constexpr double longest_checked = 30.0;
    if (!has_notes || seconds > longest_checked) return;
    std::vector<std::string> warnings;
    try {
        const auto tunes = importer::import_tunes("fuzz", bytes, {.from = kind}, warnings);
        check(!tunes.empty() && tunes.front().music.starts_with("var:\r\n"));
    } catch (const std::runtime_error& error) {
        // Notes that all fall between ticks make no tune, and say so.
        check(std::string_view(error.what()).starts_with("every note is too short for a tick"));
    }
}

}  // namespace import_fuzz
