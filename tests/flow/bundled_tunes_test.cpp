#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "flow/program.h"
#include "machine/virtual/virtual_machine.h"
#include "music/music_file.h"
#include "music/music_line.h"
#include "services/console.h"
#include "services/text_file_input.h"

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
vm::VirtualMachine& with_tune(vm::VirtualMachine& pc, const fs::path& tune) {
    fs::copy_file(tune, pc.drive_directory() / tune.filename());
    return pc;
}

bool is_whole_number(const std::string& token) {
    return token.size() <= 5 && std::all_of(token.begin(), token.end(), [](unsigned char c) { return std::isdigit(c); }) &&
           std::stoi(token) <= 32767;
}

bool is_declared(const music::VariableTable& variables, const std::string& name) {
    return std::any_of(variables.entries.begin(), variables.entries.end(),
                       [&](const music::Variable& variable) { return variable.name == name; });
}

struct MusicSection {
    bool loaded = false;
    std::size_t tokens = 0;
    std::vector<std::string> problems;  // every line and token the player would stop at
};

// The tune read as the program reads it: its variables through the loader,
// then every music line through the splitter.
MusicSection read_music_section(const fs::path& tune) {
    vm::VirtualMachine pc;
    with_tune(pc, tune);
    services::Console console(pc.machine());
    services::TextFileInput files(pc.dos);
    music::VariableTable variables;
    const std::string name = tune.filename().string();

    MusicSection section;
    files.open_for_input(name, music::music_channel);
    section.loaded = music::load_music_file(console, files, variables, name);
    if (!section.loaded) return section;
    music::TokenList list;
    for (int line = 1; files.at_end_of_file(music::music_channel) == 0; ++line) {
        const std::string where = "music line " + std::to_string(line);
        if (!music::split_music_line(files.read_file_line(music::music_channel), list)) {
            section.problems.push_back(where + " does not split");
            continue;
        }
        for (const auto& token : list.tokens) {
            if (!is_whole_number(token) && !is_declared(variables, token)) {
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
    vm::VirtualMachine pc({.poll_step = VirtualClock::clocks_per_tick / 8,
                           .time_limit = (answers_tick + 50) * VirtualClock::clocks_per_tick});
    with_tune(pc, GetParam());
    pc.keyboard.press({' ', 0x39});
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
    const auto mode = std::find_if(playback.rbegin(), playback.rend(), [](const vm::PortWrite& write) {
        return write.port == 0x43 && write.value == 0xB6;
    });
    ASSERT_NE(mode, playback.rend());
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
