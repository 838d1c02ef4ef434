#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "machine/speaker/speaker_hardware.h"
#include "sound/note_table.h"
#include "sound/sound_status.h"

namespace play {

// The words for a kind of sound, the same in the progress line and the
// notes listings: "pause", "no sound", "tone".
const char* sound_kind_word(sound::SoundStatus::Kind kind);

// What the status would say of a divisor, in one short UTF-8 phrase:
// "pause", "no sound", or "881 Hz" with the reference note and octave.
std::string status_phrase(const sound::NoteTable& notes, std::int16_t divisor, bool speaker_on);

// "m:ss" of a number of timer clocks, the seconds cut or rounded.
std::string clock_text(std::uint64_t clocks, bool rounded = false);

// One line on a terminal, redrawn in place: elapsed and total time, what
// sounds, a bar.
class ProgressLine {
public:
    ProgressLine(std::FILE* terminal, std::uint64_t total_clocks) : terminal_(terminal), total_clocks_(total_clocks) {}

    void show(std::uint64_t now_clocks, const std::string& phrase);
    // For a sound that is heard later than it is made: from now on show()
    // only notes what it is given, and refresh() draws what was noted for
    // the moment heard gives, in the same timer clocks.
    void follow(std::function<std::uint64_t()> heard);
    void refresh();
    bool following() const { return static_cast<bool>(heard_); }
    // The line blanked, the cursor at its start: before anything else is
    // said, or the terminal is left.
    void clear();

private:
    void draw(std::uint64_t now_clocks, const std::string& phrase);

    std::FILE* terminal_;
    std::uint64_t total_clocks_;
    std::string shown_;
    std::function<std::uint64_t()> heard_;
    std::deque<std::pair<std::uint64_t, std::string>> noted_;  // from when each phrase holds
};

}  // namespace play
