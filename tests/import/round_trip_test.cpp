#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <vector>

#include "flow/program.h"
#include "import/melody.h"
#include "import/pitch.h"
#include "import/tick_timeline.h"
#include "imported.h"
#include "machine/virtual/virtual_machine.h"
#include "midi_bytes.h"
#include "sound/note_divisor.h"
#include "sound/note_table.h"

namespace {

using namespace import_test;
using vm::VirtualClock;

// A tone as the speaker sounded it: from the token it started on.
struct Sounded {
    std::int32_t divisor = 0;
    std::uint64_t token = 0;
};

// The music file played by the whole program on a virtual PC, to its end:
// each tone with the token, counted from the first, where it started.
std::vector<Sounded> play(const std::string& music) {
    const std::uint64_t playback_tick = 20;
    const std::uint64_t answers_tick = 2000;
    vm::VirtualMachine pc({.poll_step_clocks = VirtualClock::clocks_per_tick / 8,
                           .time_limit_clocks = (answers_tick + 50) * VirtualClock::clocks_per_tick});
    std::ofstream(pc.drive_directory() / "TUNE.TXT", std::ios::binary) << music;
    pc.keyboard.press(vm::keys::space);
    pc.keyboard.press(vm::keys::enter);
    pc.keyboard.type("TUNE.TXT");
    pc.keyboard.press_at_tick(playback_tick, vm::keys::enter);
    pc.keyboard.press_at_tick(answers_tick, vm::keys::enter);
    pc.keyboard.press_at_tick(answers_tick, vm::keys::enter);
    flow::Program program(pc.machine());
    EXPECT_EQ(program.run(), 0);

    // The speaker's state at the end of each tick of playback, from the
    // timer's mode command on.
    std::optional<std::uint64_t> first_tick;
    std::vector<std::optional<std::int32_t>> at_tick;
    std::uint16_t latched = 0;
    int low_byte = -1;
    bool on = false;
    for (const auto& write : pc.ports.writes()) {
        if (write.tick() < playback_tick || write.tick() >= answers_tick) continue;
        if (write.port == 0x43 && write.value == 0xB6 && !first_tick) first_tick = write.tick();
        if (!first_tick) continue;
        if (write.port == 0x42) {
            if (low_byte < 0) {
                low_byte = write.value;
            } else {
                latched = static_cast<std::uint16_t>(write.value << 8 | low_byte);
                low_byte = -1;
            }
        }
        if (write.port == 0x61) on = (write.value & 3) == 3;
        const std::size_t index = write.tick() - *first_tick;
        if (at_tick.size() <= index) at_tick.resize(index + 1, at_tick.empty() ? std::nullopt : at_tick.back());
        at_tick[index] = on ? std::optional<std::int32_t>(latched) : std::nullopt;
    }
    std::vector<Sounded> tones;
    for (std::size_t k = 0; k < at_tick.size(); ++k) {
        if (at_tick[k] && (k == 0 || at_tick[k - 1] != at_tick[k])) tones.push_back({*at_tick[k], k});
    }
    return tones;
}

// The divisor the status names a key by, when the key is a reference note:
// a natural of octaves 0 to 7, counted from key 36.
std::optional<std::int32_t> reference_divisor(int key) {
    constexpr int rows[12] = {1, 0, 2, 0, 3, 4, 0, 5, 0, 6, 0, 7};
    const int octave = key / 12 - 3;
    if (key < 36 || octave > 7 || rows[key % 12] == 0) return std::nullopt;
    sound::NoteTable notes;
    sound::fill_note_table(notes);
    return sound::note_divisor(notes, rows[key % 12], octave);
}

// Every note of the input sounds as a tone of its own, at its onset within
// half a tick behind the tune's one-tick rest, and at its pitch within
// 0.3 %. A reference note holds the divisor the status names it by
// instead, whose frequency was rounded to whole hertz first: up to 0.9 %
// away in the lowest and highest octaves.
void expect_played_as(const std::vector<Sounded>& tones, const std::vector<importer::Note>& notes) {
    ASSERT_EQ(tones.size(), notes.size());
    for (std::size_t k = 0; k < notes.size(); ++k) {
        const double ratio =
            machine::timer_clock_hz / static_cast<double>(tones[k].divisor) / importer::key_frequency(notes[k].key);
        if (const auto reference = reference_divisor(notes[k].key)) {
            EXPECT_EQ(tones[k].divisor, *reference) << "note " << k;
            EXPECT_NEAR(ratio, 1.0, 0.009) << "note " << k;
        } else {
            EXPECT_NEAR(ratio, 1.0, 0.003) << "note " << k;
        }
        EXPECT_NEAR(static_cast<double>(tones[k].token), 1.0 + notes[k].start_seconds / machine::tick_seconds, 0.5)
            << "note " << k;
    }
}

TEST(RoundTrip, AnRtttlTunePlaysItsPitchesAtItsOnsets) {
    // b=100: a quarter note is 0.6 s; a8 = 0.3 s, a dotted quarter 0.9 s.
    const std::string ringtone = "t:d=8,o=5,b=100:a,a,4c6.,b,p,16g#,16g#,2e6,d#4,f#7";
    const double eighth = 0.3;
    const std::vector<importer::Note> notes = {
        {81, 0, eighth},
        {81, eighth, 2 * eighth},
        {84, 2 * eighth, 5 * eighth},
        {83, 5 * eighth, 6 * eighth},
        {80, 7 * eighth, 7.5 * eighth},
        {80, 7.5 * eighth, 8 * eighth},
        {88, 8 * eighth, 12 * eighth},
        {63, 12 * eighth, 13 * eighth},
        {102, 13 * eighth, 14 * eighth},
    };
    expect_played_as(play(imported_music("t.rtttl", ringtone)), notes);
}

TEST(RoundTrip, AMidiFilePlaysItsPitchesAtItsOnsets) {
    // 480 pulses a quarter note, at 120 a minute and from the fourth note
    // on at 90; a chord plays its top note.
    const std::string file =
        midi_file({{note_on(0, 1, 69), note_off(240, 1, 69), note_on(0, 1, 69), note_off(240, 1, 69),
                    note_on(120, 1, 61), note_on(0, 1, 66), note_off(360, 1, 61), note_off(0, 1, 66), tempo(0, 666667),
                    note_on(0, 1, 93), note_off(480, 1, 93), note_on(240, 1, 47), note_off(960, 1, 47)}},
                  480);
    const double slow_quarter = 0.666667;
    const std::vector<importer::Note> notes = {
        {69, 0.0, 0.25},
        {69, 0.25, 0.5},
        {66, 0.625, 1.0},
        {93, 1.0, 1.0 + slow_quarter},
        {47, 1.0 + 1.5 * slow_quarter, 1.0 + 3.5 * slow_quarter},
    };
    expect_played_as(play(imported_music("t.mid", file)), notes);
}

}  // namespace
