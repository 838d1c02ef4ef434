#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/input_error.h"
#include "import/melody.h"

namespace importer {

// One ringtone of an RTTTL input: "name:d=4,o=6,b=63:notes".
struct Ringtone {
    std::string name;
    Melody melody;
};

// The ringtones of an RTTTL input, and the faults of those left out.
struct RtttlInput {
    std::vector<Ringtone> ringtones;
    std::vector<InputError> left_out;
};

// Every ringtone of the text, one a line; blank lines do not count. A
// ringtone with a fault is left out with its fault, at its line and
// column, when others are read; when none is, the first fault is raised
// as an InputError.
RtttlInput read_rtttl(std::string_view text);

// Whether a line has the shape of a ringtone: a name, a colon, settings
// of the form "x=value" (or none), a second colon and a note.
bool looks_like_rtttl(std::string_view line);

}  // namespace importer
