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
#include "music/music_line.h"
#include "services/console.h"
#include "services/text_file_input.h"
#include "sound/note_divisor.h"
#include "sound/note_table.h"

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

bool is_whole_number(const std::string& token) {
    return token.size() <= 5 &&
           std::all_of(token.begin(), token.end(), [](unsigned char c) { return std::isdigit(c); }) &&
           std::stoi(token) <= 32767;
}

// The variable the player takes for a name: the first that bears it.
const music::Variable* declared(const music::VariableTable& variables, const std::string& name) {
    const auto found = std::find_if(variables.entries.begin(), variables.entries.end(),
                                    [&](const music::Variable& variable) { return variable.name == name; });
    return found == variables.entries.end() ? nullptr : &*found;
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
    std::size_t tokens = 0;
    std::optional<int> first_divisor;   // what the first token sounds
    std::set<int> divisors;             // every divisor a token sounds
    std::vector<std::string> problems;  // every line and token the player would stop at
};

// The tune read as the program reads it: its variables through the loader,
// then every music line through the splitter.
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
    music::TokenList list;
    for (int line = 1; files.at_end_of_file(music::music_channel) == 0; ++line) {
        const std::string where = "music line " + std::to_string(line);
        if (!music::split_music_line(files.read_file_line(music::music_channel), list)) {
            section.problems.push_back(where + " does not split");
            continue;
        }
        for (const auto& token : list.tokens) {
            std::optional<int> divisor;
            if (is_whole_number(token)) {
                divisor = std::stoi(token);
            } else if (const auto* variable = declared(section.variables, token)) {
                divisor = variable->value;
            }
            if (divisor) {
                section.divisors.insert(*divisor);
                if (!section.first_divisor) section.first_divisor = divisor;
            } else {
                section.problems.push_back(where + ": \"" + token + "\" is neither a divisor nor a variable");
            }
        }
        section.tokens += list.tokens.size();
    }
    return section;
}

class BundledTune : public testing::TestWithParam<fs::path> {};

TEST_P(BundledTune, EveryLineSplitsAndEveryTokenIsADivisorOrAVariable) {
    const MusicSection section = read_music_section(GetParam());
    ASSERT_TRUE(section.loaded);
    EXPECT_EQ(section.problems, std::vector<std::string>{});
    EXPECT_GT(section.tokens, 0u);
}

// Playback starts somewhere inside a tick, so the first token sounds for
// only part of one: a pause there lets the first note be heard whole.
TEST_P(BundledTune, StartsWithAPause) {
    const MusicSection section = read_music_section(GetParam());
    ASSERT_TRUE(section.loaded);
    ASSERT_TRUE(section.first_divisor.has_value());
    EXPECT_LE(*section.first_divisor, 1) << "the first token sounds " << *section.first_divisor;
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
            EXPECT_EQ(section.divisors.count(sound::note_divisor(notes, row, octave)), 1u)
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
    std::vector<vm::PortWrite> playback;
    for (const auto& write : pc.ports.writes()) {
        if (write.tick() >= playback_tick && write.tick() < answers_tick) playback.push_back(write);
    }
    const auto mode = std::find_if(playback.begin(), playback.end(), [](const vm::PortWrite& write) {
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
