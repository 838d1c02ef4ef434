/*
 * Plays in-memory music from a temporary file and, when it does not reach its end, pairs the
 * outcome with a diagnosis.
 */
#include "tune/refusal.h"

#include "tune/play_machine.h"

namespace tune {

std::optional<Refusal> refusal_of(std::string_view music_bytes) {
    // Must live until diagnose returns, since its destructor removes the file.
    TuneDirectory held = TuneDirectory::holding(music_bytes);
    const std::filesystem::path file = held.path() / TuneDirectory::dos_name;
    TuneOutcome outcome = TuneRun(file, nullptr).run();
    if (outcome.played()) return std::nullopt;
    Diagnosis diagnosis = diagnose(outcome, file);
    return Refusal{std::move(outcome), std::move(diagnosis)};
}

}  // namespace tune
