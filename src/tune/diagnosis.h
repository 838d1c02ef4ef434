#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tune/tune_run.h"

namespace tune {

// Where a music file went wrong and what is wrong there, in words a user
// can act on.
struct Diagnosis {
    std::uint32_t line = 1;
    std::size_t column = 1;  // bytes from 1
    std::string what;        // UTF-8
};

// Explains a run that did not play to the end: the decision is the
// program's own (the outcome); this only finds the place in the file and
// names the rule.
Diagnosis diagnose(const TuneOutcome& outcome, const std::filesystem::path& music_file);

// "FILE:LINE:COLUMN: what is wrong (pctune: «message»)".
std::string diagnosis_line(std::string_view file_label, const Diagnosis& diagnosis, const TuneOutcome& outcome);

}  // namespace tune
