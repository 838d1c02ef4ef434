#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "machine/speaker/speaker_hardware.h"
#include "sound/note_table.h"

namespace play {

// What the status would say of a divisor, in one short UTF-8 phrase:
// "pause", "no sound", or "881 Hz" with the reference note and octave.
std::string status_phrase(const sound::NoteTable& notes, std::int16_t divisor, bool speaker_on);

// "m:ss" of a number of timer clocks.
std::string clock_text(std::uint64_t clocks);

// One line on a terminal, redrawn in place: elapsed and total time, what
// sounds, a bar.
class ProgressLine {
public:
    ProgressLine(std::FILE* terminal, std::uint64_t total_clocks) : terminal_(terminal), total_clocks_(total_clocks) {}

    void show(std::uint64_t now_clocks, const std::string& phrase);
    // The line blanked, the cursor at its start: before anything else is
    // said, or the terminal is left.
    void clear();

private:
    std::FILE* terminal_;
    std::uint64_t total_clocks_;
    std::string shown_;
};

}  // namespace play
