#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tune/diagnosis.h"
#include "tune/tune_run.h"

namespace tune {

// Why the program would not play a music file to its end.
struct Refusal {
    TuneOutcome outcome;
    Diagnosis diagnosis;

    // "FILE:LINE:COLUMN: what is wrong (pctune: «message»)", FILE being the
    // label.
    std::string line(std::string_view file_label) const { return diagnosis_line(file_label, diagnosis, outcome); }
};

// A music file made in memory, run as the program runs it: nothing when it
// plays to its end. Throws std::runtime_error when no temporary file can
// hold it.
std::optional<Refusal> refusal_of(std::string_view music_bytes);

}  // namespace tune
