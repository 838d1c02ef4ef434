#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/melody.h"

namespace importer {

// One ringtone of an RTTTL input: "name:d=4,o=6,b=63:notes".
struct Ringtone {
    std::string name;
    Melody melody;
};

// Every ringtone of the text, one a line; blank lines do not count. A
// fault raises an InputError at its line and column.
std::vector<Ringtone> read_rtttl(std::string_view text);

// Whether a line has the shape of a ringtone: a name, a colon, settings
// of the form "x=n" (or none) and a second colon.
bool looks_like_rtttl(std::string_view line);

}  // namespace importer
