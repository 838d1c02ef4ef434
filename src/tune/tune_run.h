#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/failure.h"
#include "sound/note_table.h"
#include "sound/program_state.h"
#include "tune/play_machine.h"

namespace tune {

enum class TuneEnd {
    Played,       // to the end of the file
    FormatError,  // the loader refused the file, its message printed
    BadCommand,   // the player refused a line or a token, its message printed
    Failure,      // a failure was raised: the program would end with its message
};

// How a tune's run ended, and where in the file.
struct TuneOutcome {
    TuneEnd end = TuneEnd::Played;
    std::string message;  // what the program printed last, code page 866; empty when played
    std::optional<services::FailureNumber> failure;
    bool loading = true;            // the end came before the music section was reached
    std::uint32_t line = 0;         // lines read of the file when it ended
    std::uint32_t music_start = 0;  // the lines before the first music line
    std::uint64_t ticks = 0;        // tokens sounded, a tick each
    std::uint64_t end_clocks = 0;   // where the sound ends
    std::vector<std::string> variable_names;

    bool played() const { return end == TuneEnd::Played; }
};

// A music file loaded and played as the program loads and plays it, on a
// machine of its own whose clock jumps from tick to tick, heard by the
// listener (none: nothing is heard). At every end the speaker is silenced,
// as the program leaves it.
class TuneRun {
public:
    TuneRun(const std::filesystem::path& music_file, machine::SpeakerListener* listener);

    TuneOutcome run();

    // The divisor the status would show now.
    std::int16_t current_divisor() const { return state_.current_divisor; }
    const sound::NoteTable& notes() const { return state_.notes; }

private:
    void finish(TuneOutcome& outcome, TuneEnd end);

    PlayMachine pc_;
    sound::ProgramState state_;
};

}  // namespace tune
