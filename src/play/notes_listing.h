#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "play/play_options.h"
#include "sound/sound_status.h"
#include "tune/tune_run.h"

namespace play {

// A run of ticks that sound the same token in a row.
struct NoteRow {
    std::uint64_t tick = 0;   // the first
    std::uint64_t count = 1;  // ticks
    std::string token;        // as written, UTF-8
    std::uint32_t line = 0;   // where the first of them is written
    std::size_t column = 0;
    std::int16_t divisor = 0;  // as the status takes it
    sound::SoundStatus status;
    std::string note;  // the reference note's name, UTF-8, if the status names one
};

struct NotesListing {
    std::vector<NoteRow> rows;
    tune::TuneOutcome outcome;
};

// The tune run without sound, a row for each token it sounds (each run of
// the same token collapsed): the divisor the status shows at its tick,
// and what the status says of it.
NotesListing list_notes(const std::filesystem::path& music_file);

// The rows as aligned text, or as CSV, with a header line. The file's name
// for a CSV table of several files: each row names it in a first column.
void print_notes(const std::vector<NoteRow>& rows, NotesFormat format, std::ostream& out,
                 const std::optional<std::string>& file = std::nullopt, bool header = true);

}  // namespace play
