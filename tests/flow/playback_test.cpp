// Music files played by the whole program on the virtual machine: what the
// speaker ports receive and when, what the screen shows, and how each run
// ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "flow/program.h"
#include "machine/speaker/speaker_hardware.h"
#include "machine/utf8.h"
#include "machine/virtual/virtual_machine.h"
#include "support/prompts.h"
#include "support/speaker_silent.h"

namespace {

using testing_support::file_prompt;
using testing_support::path_prompt;
const std::string answered_file_prompt = file_prompt + " song.txt";
const std::vector<std::string> preparation = {"", "Настраивается PC-динамик для подачи звука... Готово.",
                                              "Начинается воспроизведение звука."};
// Well after any of these tunes: the answers that follow playback are due
// then, so that no key waits while it plays.
constexpr std::uint64_t after_playback = 500;

struct Write {
    std::uint64_t tick;  // counted from the tick the player prepared the speaker in
    std::uint16_t port;
    std::uint8_t value;
    friend bool operator==(const Write&, const Write&) = default;
};

void PrintTo(const Write& w, std::ostream* os) {
    *os << "tick " << w.tick << std::hex << " 0x" << w.port << "<-0x" << int(w.value);
}

// One whole run playing SONG.TXT: the speaker check's key, Enter at the
// directory prompt, the file's name; then Enter at both prompts once the
// tune is over, unless a test scripts the keys itself.
struct Playback {
    explicit Playback(const std::string& file, const vm::VirtualMachineOptions& options = {}) : pc(options) {
        std::ofstream(pc.drive_directory() / "SONG.TXT", std::ios::binary) << file;
    }

    void answer_up_to_playback() {
        pc.keyboard.press(vm::keys::space);
        pc.keyboard.press(vm::keys::enter);
        pc.keyboard.type("song.txt");
        pc.keyboard.press(vm::keys::enter);
    }
    void answer_after_playback() {
        pc.keyboard.press_at_tick(after_playback, vm::keys::enter);
        pc.keyboard.press_at_tick(after_playback, vm::keys::enter);
    }
    Playback& run() {
        flow::Program program(pc.machine());
        status = program.run();
        return *this;
    }
    Playback& play() {
        answer_up_to_playback();
        answer_after_playback();
        return run();
    }

    // The rows from the one after the answered file prompt on, as many as
    // asked for.
    std::vector<std::string> rows_after_file_prompt(std::size_t count) const {
        const auto rows = pc.screen_text();
        auto at = std::find(rows.begin(), rows.end(), answered_file_prompt);
        if (at == rows.end()) return {"(no answered file prompt)"};
        ++at;
        return {at, at + static_cast<std::ptrdiff_t>(std::min<std::size_t>(count, rows.end() - at))};
    }

    // The port writes from the player's preparation of the speaker on; the
    // speaker check before it sent the same square-wave command.
    std::vector<Write> player_writes() const {
        const auto& writes = pc.ports.writes();
        std::size_t commands = 0;
        std::size_t from = writes.size();
        for (std::size_t i = 0; i < writes.size(); ++i) {
            if (writes[i].port == 0x43 && writes[i].value == 0xB6 && ++commands == 2) {
                from = i - 1;  // the gate opened just before it
                break;
            }
        }
        std::vector<Write> out;
        for (std::size_t i = from; i < writes.size(); ++i) {
            out.push_back({writes[i].tick() - writes[from].tick(), writes[i].port, writes[i].value});
        }
        return out;
    }

    bool speaker_silent() const { return testing_support::speaker_silent(pc); }

    vm::VirtualMachine pc;
    int status = -1;
};

std::string music_file(const std::string& variables, const std::string& music) {
    return "var:\r\n" + variables + "music:\r\n" + music;
}

template <typename T>
std::vector<T> joined(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Port writes of speaker_tone with 1355 (0x054B), the control byte's gate
// and data bits being as given before it.
std::vector<Write> tone_1355(std::uint64_t at, std::uint8_t control_before) {
    return {{at, 0x42, 0x4B},
            {at, 0x42, 0x05},
            {at, 0x43, 0x80},
            {at, 0x61, static_cast<std::uint8_t>(control_before & 0x0B)},
            {at, 0x61, 0x03}};
}

TEST(Playback, PlaysTheTokensATickEachAndReturnsToTheDirectoryPrompt) {
    Playback run(music_file("A=1355\r\nP=0\r\n", "A,A,P,A\r\n"));
    run.play();
    EXPECT_EQ(run.status, 0);

    // The speaker check left the control byte at 0: the gate opens, then
    // each token sets the speaker in the tick it starts in.
    std::vector<Write> expected = {{0, 0x61, 0x01}, {0, 0x43, 0xB6}};
    expected = joined(expected, tone_1355(0, 0x01));  // A
    expected = joined(expected, tone_1355(1, 0x03));  // A again: no gap
    expected.push_back({2, 0x61, 0x00});              // P
    expected = joined(expected, tone_1355(3, 0x00));  // A
    expected.push_back({4, 0x61, 0x00});              // the end of the file
    const auto writes = run.player_writes();
    ASSERT_GT(writes.size(), expected.size());
    EXPECT_EQ(std::vector<Write>(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
    // What remains is the exit's speaker off, once both prompts are answered.
    EXPECT_EQ(writes.size(), expected.size() + 1);
    EXPECT_EQ(writes.back().port, 0x61);
    EXPECT_GE(writes.back().tick, after_playback - 2);

    // The last status stays above and below the closing line.
    EXPECT_EQ(run.rows_after_file_prompt(8),
              joined<std::string>(preparation, {"Частота волны: 881 Гц.", "Подача звука окончена.", "Номер октавы: 3.",
                                                path_prompt, file_prompt}));
    EXPECT_TRUE(run.speaker_silent());
}

TEST(Playback, EqualDivisorsInARowSoundAsOneTone) {
    Playback run(music_file("", "1355,1355\r\n1355,1355\r\n"));
    run.play();
    // The speaker model replayed over the log: one change on, one off.
    machine::SpeakerHardware speaker(true);
    machine::SpeakerSignal before;
    std::vector<std::pair<std::uint64_t, machine::SpeakerSignal>> changes;
    for (const Write& w : run.player_writes()) {
        speaker.write(w.port, w.value);
        if (speaker.signal() != before) changes.emplace_back(w.tick, speaker.signal());
        before = speaker.signal();
        if (w.port == 0x61 && changes.size() == 1) {
            EXPECT_EQ(w.value & 0x03, 0x03) << "tick " << w.tick << ": the tone is never interrupted";
        }
    }
    using Change = std::pair<std::uint64_t, machine::SpeakerSignal>;
    EXPECT_EQ(changes, (std::vector<Change>{{0, {true, 1355}}, {4, {false, 0}}}));
}

TEST(Playback, AnEmptyMusicSectionEndsAtOnce) {
    // The file ends right after its music: line, with or without a line end.
    for (const std::string& file : {std::string("var:\r\nA=1355\r\nmusic:\r\n"), std::string("var:\r\nmusic:")}) {
        Playback run(file);
        run.play();
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(
            run.player_writes(),
            (std::vector<Write>{{0, 0x61, 0x01}, {0, 0x43, 0xB6}, {0, 0x61, 0x00}, {after_playback, 0x61, 0x00}}));
        EXPECT_EQ(run.rows_after_file_prompt(7),
                  joined<std::string>(preparation, {"", "Подача звука окончена.", "", path_prompt}));
    }
}

// A key stops playback in the token it comes in; it is consumed, and the
// directory prompt that follows starts empty.
TEST(Playback, AKeyStopsPlayback) {
    struct Case {
        const char* what;
        std::uint64_t key_tick;  // the run starts at tick 0, and so does playback
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        // Waiting before the first token: nothing is drawn, the first status
        // row stays blank.
        {"a key waiting", 0, {"", "Подача звука окончена.", "", path_prompt, file_prompt}},
        {"a key in the third tick",
         2,
         {"Частота волны: 881 Гц.", "Подача звука окончена.", "Номер октавы: 3.", path_prompt, file_prompt}},
    };
    for (const Case& c : cases) {
        Playback run(music_file("", "1355,1355,1355,2000\r\n"));
        run.answer_up_to_playback();
        run.pc.keyboard.press_at_tick(c.key_tick, {'x', 0x2D});
        run.answer_after_playback();
        run.run();
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.rows_after_file_prompt(8), joined<std::string>(preparation, c.rows)) << c.what;
        EXPECT_EQ(run.pc.keyboard.pending(), 0u) << c.what;

        const auto writes = run.player_writes();
        const auto off = std::find_if(writes.begin(), writes.end(),
                                      [](const Write& w) { return w.port == 0x61 && w.value == 0x00; });
        ASSERT_NE(off, writes.end()) << c.what;
        EXPECT_EQ(off->tick, c.key_tick) << c.what << ": stopped in the tick the key came in";
        EXPECT_EQ(std::count_if(off, writes.end(), [](const Write& w) { return w.port == 0x42; }), 0)
            << c.what << ": no token set after the stop";
        EXPECT_TRUE(run.speaker_silent()) << c.what;
    }
}

// A bad token or line, or a failure, ends the program after the tokens
// before it have each sounded their tick; the message lands on the first
// status row.
TEST(Playback, MalformedTokensAndLinesEndTheProgram) {
    struct Case {
        const char* what;
        std::string variables;
        std::string music;
        std::string message;
    };
    const std::string bad_command = "Ошибка в команде.";
    const std::string program_error = "Ошибка в программе.";
    const Case cases[] = {
        {"a name no variable bears (case counts)", "a=1355\r\n", "a,A\r\n", bad_command},
        {"a token starting with neither digit nor letter", "", "1355,#5\r\n", bad_command},
        {"an empty token", "", "1355, ,1355\r\n", program_error},
        {"a number out of range", "", "1355,32768\r\n", program_error},
        {"a misused type suffix", "", "1355,44.0%\r\n", program_error},
        {"a line with two commas in a row", "", "1355\r\n1355,,1355\r\n", bad_command},
        {"a line of commas", "", "1355\r\n,,\r\n", bad_command},
    };
    for (const Case& c : cases) {
        Playback run(music_file(c.variables, c.music));
        run.answer_up_to_playback();
        run.run();
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.pc.keyboard.pending(), 0u) << c.what;
        const auto rows = run.rows_after_file_prompt(4);
        ASSERT_EQ(rows.size(), 4u) << c.what;
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 3), preparation) << c.what;
        EXPECT_EQ(rows[3].substr(0, c.message.size()), c.message) << c.what;
        EXPECT_EQ(run.rows_after_file_prompt(5).back(), "Нота: \"ля\".") << c.what << ": 1355's status is there";

        // 1355 sounded a whole tick; the exit silenced the speaker after it.
        const auto writes = run.player_writes();
        EXPECT_EQ(std::vector<Write>(writes.begin() + 2, writes.begin() + 7), tone_1355(0, 0x01)) << c.what;
        EXPECT_EQ(writes.back(), (Write{1, 0x61, 0x00})) << c.what;
        EXPECT_TRUE(run.speaker_silent()) << c.what;
    }
}

TEST(Playback, WhatATokenSounds) {
    struct Case {
        const char* what;
        std::string variables;
        std::string token;
        machine::SpeakerSignal signal;
        std::string status;
    };
    const Case cases[] = {
        {"0", "", "0", {}, "Пауза."},
        {"1", "", "1", {}, "Пауза."},
        {"01 is 1", "", "01", {}, "Пауза."},
        {"a variable of 0", "P=0\r\n", "P", {}, "Пауза."},
        {"a variable of 1", "P=1\r\n", "P", {}, "Пауза."},
        {"2", "", "2", {true, 2}, "Звука нет."},
        {"12abc is 12", "", "12abc", {true, 12}, "Звука нет."},
        {"2.5 rounds to 2", "", "2000.5", {true, 2000}, "Частота волны: 597 Гц."},
        {"a negative variable", "N=-100\r\n", "N", {true, 65436}, "Звука нет."},
        {"the first of two variables of a name", "A=2000\r\nA=1355\r\n", "A", {true, 2000}, "Частота волны: 597 Гц."},
        {"a name with inner spaces", "a b=2000\r\n", "a b", {true, 2000}, "Частота волны: 597 Гц."},
    };
    for (const Case& c : cases) {
        // The token after a tone, so that each pause has a tone to silence.
        Playback run(music_file(c.variables, "1355," + c.token + "\r\n"));
        run.answer_up_to_playback();
        run.pc.keyboard.press_at_tick(2, {'x', 0x2D});  // during the second token
        run.answer_after_playback();
        run.run();
        machine::SpeakerHardware speaker(true);
        for (const Write& w : run.player_writes()) {
            if (w.tick >= 2 && w.port == 0x61 && (w.value & 0x03) == 0) break;  // the stop
            speaker.write(w.port, w.value);
        }
        EXPECT_EQ(speaker.signal(), c.signal) << c.what;
        EXPECT_EQ(run.rows_after_file_prompt(4).back(), c.status) << c.what;
        EXPECT_EQ(run.status, 0) << c.what;
    }
}

// Keys from a file: every key test takes a byte, so the first test of the
// first token stops playback; an input that is used up then ends the
// program at once, the speaker as it was.
TEST(Playback, RedirectedInput) {
    struct Case {
        const char* what;
        std::string input;
        bool prompts_again;
    };
    for (const Case& c :
         {Case{"bytes left", "x\rsong.txt\ry\r\r", true}, Case{"input used up", "x\rsong.txt\r", false}}) {
        Playback run(music_file("", "1355,1355\r\n"));
        run.pc.streams.redirect_input(c.input);
        run.run();
        EXPECT_EQ(run.status, 0) << c.what;
        const auto writes = run.player_writes();
        ASSERT_GE(writes.size(), 7u) << c.what;
        EXPECT_EQ(std::vector<Write>(writes.begin() + 2, writes.begin() + 7), tone_1355(0, 0x01)) << c.what;
        const auto screen = run.pc.screen_text();
        const bool stopped = std::find(screen.begin(), screen.end(), "Подача звука окончена.") != screen.end();
        EXPECT_EQ(stopped, c.prompts_again) << c.what;
        if (c.prompts_again) {
            EXPECT_EQ(writes[7], (Write{0, 0x61, 0x00})) << c.what << ": stopped in the first token's tick";
            EXPECT_TRUE(run.speaker_silent()) << c.what;
        } else {
            EXPECT_EQ(writes.size(), 7u) << c.what << ": nothing after the tone";
            EXPECT_TRUE(run.pc.ports.hardware().signal().sounding) << c.what << ": left sounding";
        }
    }
}

// Output into a file: the player's lines and every status draw follow one
// another in the stream, and playback ends as on the screen.
TEST(Playback, RedirectedOutput) {
    Playback run(music_file("", "1355\r\n"));
    run.pc.streams.redirect_output();
    run.play();
    EXPECT_EQ(run.status, 0);
    const std::string& out = run.pc.streams.output();
    const auto contains = [&](const std::string& utf8) {
        return out.find(*machine::utf8_to_cp866(utf8)) != std::string::npos;
    };
    EXPECT_TRUE(contains(answered_file_prompt +
                         "\r\n\r\nНастраивается PC-динамик для подачи звука... Готово.\r\n"
                         "Начинается воспроизведение звука.\r\nЧастота волны: 881 Гц." +
                         std::string(40, ' ') + "\r\nНота: \"ля\".  \r\nНомер октавы: 3.Частота волны: 881 Гц."));
    EXPECT_TRUE(contains("Номер октавы: 3.\r\nПодача звука окончена.          \r\n\r\n" + path_prompt));
    EXPECT_TRUE(run.speaker_silent());
}

}  // namespace
