#pragma once

#include <string>

#include "import/tick_timeline.h"
#include "sound/note_table.h"

namespace importer {

// The rest's variable.
inline constexpr const char* rest_name = "P";

// The music file of a tune whose keys the speaker gives: "var:", a variable
// for each pitch in the tune from low to high and "P = 0", "music:", then
// a token for every tick, a line starting at each of the tune's line starts
// and after every 128 tokens. Lines end with CR LF.
std::string music_text(const sound::NoteTable& notes, const TickTune& tune);

// The same file up to its "music:" line, then every variable named once:
// a file that plays to its end in pctune exactly when the tune's does,
// as every token of the tune is one of those names.
std::string names_text(const sound::NoteTable& notes, const TickTune& tune);

}  // namespace importer
