#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "flow/program.h"
#include "machine/virtual/virtual_machine.h"
#include "music/music_file.h"
#include "services/console.h"
#include "services/text_file_input.h"
#include "sound/note_divisor.h"
#include "sound/note_table.h"
#include "support/speaker_record.h"
#include "tune/tune_run.h"

namespace {

namespace fs = std::filesystem;
using vm::VirtualClock;

std::vector<fs::path> bundled_tunes() {
    std::vector<fs::path> tunes;
    for (const auto& entry : fs::directory_iterator(PCTUNE_TUNES_DIR)) {
        if (entry.path().extension() == ".txt") tunes.push_back(entry.path());
    }
    std::sort(tunes.begin(), tunes.end());
    return tunes;
}

// A virtual PC with one bundled tune on its drive, under the tune's own name.
void with_tune(vm::VirtualMachine& pc, const fs::path& tune) {
    fs::copy_file(tune, pc.drive_directory() / tune.filename());
}

// The note names of the tunes' variables, in note table row order: Do3 is
// row 1, octave 3.
const char* const note_names[] = {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si"};

sound::NoteTable filled_note_table() {
    sound::NoteTable notes;
    sound::fill_note_table(notes);
    return notes;
}

struct MusicSection {
    bool loaded = false;
    music::VariableTable variables;
    bool played = false;  // to its end, no line or token refused
    std::uint64_t tokens = 0;
    std::optional<std::uint64_t> first_sound;  // the timer clock the speaker first sounds at
    std::set<std::uint32_t> divisors;          // every divisor a token sounds
};

// The tune as the program runs it: its variables through the loader, then
// its sound, tick by tick, from a run without the dialogue.
MusicSection read_music_section(const fs::path& tune) {
    vm::VirtualMachine pc;
    with_tune(pc, tune);
    services::Console console(pc.machine());
    services::TextFileInput files(pc.dos);
    const std::string name = tune.filename().string();

    MusicSection section;
    files.open_for_input(name, music::music_channel);
    section.loaded = music::load_music_file(console, files, section.variables, name);
    if (!section.loaded) return section;
    SpeakerRecord heard;
    const tune::TuneOutcome outcome = tune::TuneRun(tune, &heard).run();
    section.played = outcome.played();
    section.tokens = outcome.ticks;
    for (const SpeakerRecord::Change& change : heard.changes) {
        if (!change.sounding) continue;
        section.divisors.insert(change.divisor);
        if (!section.first_sound) section.first_sound = change.at;
    }
    return section;
}

class BundledTune : public testing::TestWithParam<fs::path> {};

TEST_P(BundledTune, PlaysToItsEndWithoutTheDialogue) {
    const MusicSection section = read_music_section(GetParam());
    ASSERT_TRUE(section.loaded);
    EXPECT_TRUE(section.played);
    EXPECT_GT(section.tokens, 0u);
}

// Playback starts somewhere inside a tick, so the first token sounds for
// only part of one: a pause there lets the first note be heard whole.
TEST_P(BundledTune, StartsWithAPause) {
    const MusicSection section = read_music_section(GetParam());
    ASSERT_TRUE(section.loaded);
    ASSERT_TRUE(section.first_sound.has_value());
    EXPECT_GE(*section.first_sound, VirtualClock::clocks_per_tick) << "the first token sounds";
}

// A variable named after a reference note holds that note's divisor, so the
// status names the note while it sounds.
TEST_P(BundledTune, VariablesNamedAfterNotesHoldTheirDivisors) {
    const MusicSection section = read_music_section(GetParam());
    ASSERT_TRUE(section.loaded);
    const sound::NoteTable notes = filled_note_table();
    for (const auto& variable : section.variables.entries) {
        for (int row = 1; row <= sound::NoteTable::row_count; ++row) {
            for (int octave = sound::lowest_octave; octave <= sound::highest_octave; ++octave) {
                if (variable.name == note_names[row - 1] + std::to_string(octave)) {
                    EXPECT_EQ(variable.value, sound::note_divisor(notes, row, octave)) << variable.name;
                }
            }
        }
    }
}

TEST(BundledTunes, TheScaleSoundsEveryReferenceNote) {
    const MusicSection section = read_music_section(fs::path(PCTUNE_TUNES_DIR) / "scale.txt");
    ASSERT_TRUE(section.loaded);
    const sound::NoteTable notes = filled_note_table();
    for (int row = 1; row <= sound::NoteTable::row_count; ++row) {
        for (int octave = sound::lowest_octave; octave <= sound::highest_octave; ++octave) {
            EXPECT_EQ(section.divisors.count(static_cast<std::uint32_t>(sound::note_divisor(notes, row, octave))), 1u)
                << note_names[row - 1] << octave;
        }
    }
}

// The whole program, from the speaker check to the exit: the tune is named
// at the file prompt and plays to its end, a tick for each of its tokens.
TEST_P(BundledTune, PlaysToItsEndThroughTheWholeProgram) {
    const MusicSection section = read_music_section(GetParam());
    ASSERT_TRUE(section.loaded);
    // The file name's Enter comes at the start of a tick, so the first token
    // holds a whole tick as every other does. The answers after the tune are
    // due only once it is over: a key waiting would stop it.
    const std::uint64_t playback_tick = 20;
    const std::uint64_t answers_tick = playback_tick + section.tokens + 50;
    vm::VirtualMachine pc({.poll_step_clocks = VirtualClock::clocks_per_tick / 8,
                           .time_limit_clocks = (answers_tick + 50) * VirtualClock::clocks_per_tick});
    with_tune(pc, GetParam());
    pc.keyboard.press(vm::keys::space);
    pc.keyboard.press(vm::keys::enter);
    pc.keyboard.type(GetParam().filename().string());
    pc.keyboard.press_at_tick(playback_tick, vm::keys::enter);
    pc.keyboard.press_at_tick(answers_tick, vm::keys::enter);
    pc.keyboard.press_at_tick(answers_tick, vm::keys::enter);

    flow::Program program(pc.machine());
    EXPECT_EQ(program.run(), 0);

    const auto rows = pc.screen_text();
    std::string screen;
    for (const auto& row : rows) screen += row + "\n";
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Подача звука окончена."), rows.end()) << screen;
    EXPECT_EQ(screen.find("Ошибка"), std::string::npos) << screen;

    // Playback runs from the timer's mode command to the speaker's last
    // switching off before the answers came.
    std::vector<machine::PortWrite> playback;
    for (const auto& write : pc.ports.writes()) {
        if (write.tick() >= playback_tick && write.tick() < answers_tick) playback.push_back(write);
    }
    const auto mode = std::find_if(playback.begin(), playback.end(), [](const machine::PortWrite& write) {
        return write.port == 0x43 && write.value == 0xB6;
    });
    ASSERT_NE(mode, playback.end());
    EXPECT_EQ(playback.back().tick() - mode->tick(), section.tokens);
}

std::string tune_name(const testing::TestParamInfo<fs::path>& info) {
    std::string name = info.param.stem().string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Tunes, BundledTune, testing::ValuesIn(bundled_tunes()), tune_name);

}  // namespace
