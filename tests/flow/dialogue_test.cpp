#include "flow/program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "machine/utf8.h"
#include "machine/virtual/virtual_machine.h"
#include "services/failure.h"

namespace {

using flow::ErrorPhase;
using services::Failure;
using services::FailureNumber;

std::string cp866(std::string_view utf8) { return machine::utf8_to_cp866(utf8).value(); }

const std::string path_prompt = "Путь для просмотра (<Enter> - продолжить дальше)>";
const std::string file_prompt = "Имя музыкального файла (<Enter> - выход)>";

// The program with its hand-offs open to a test: each can be made to fail
// or to act, and each call is recorded with the phase it ran in.
class ScriptedProgram : public flow::Program {
public:
    using flow::Program::Program;

    std::function<void(std::string_view)> on_listing;
    std::function<void(std::string_view)> on_open;
    std::function<bool()> on_load;
    std::function<sound::PlayOutcome()> on_play;
    std::function<void()> on_fill;
    std::function<void()> on_close;
    std::vector<std::pair<std::string, ErrorPhase>> calls;

    services::TextFileInput& files() { return files_; }

protected:
    void fill_note_table() override {
        calls.emplace_back("fill", phase());
        if (on_fill) on_fill();
        flow::Program::fill_note_table();
    }
    void list_directory(std::string_view pattern) override {
        calls.emplace_back("list " + std::string(pattern), phase());
        if (on_listing) on_listing(pattern);
    }
    void open_music_file(std::string_view name) override {
        calls.emplace_back("open " + std::string(name), phase());
        if (on_open) {
            on_open(name);
        } else {
            flow::Program::open_music_file(name);
        }
    }
    bool load_music_file(std::string_view) override {
        calls.emplace_back("load", phase());
        return on_load ? on_load() : true;
    }
    sound::PlayOutcome play_music_file() override {
        calls.emplace_back("play", phase());
        return on_play ? on_play() : sound::PlayOutcome::Stopped;
    }
    void close_music_file() override {
        calls.emplace_back("close", phase());
        if (on_close) on_close();
        flow::Program::close_music_file();
    }
};

class Dialogue : public ::testing::Test {
protected:
    int run() { return program.run(); }
    // Presses the key that ends the speaker check, then types the answers.
    void answers(std::initializer_list<std::string> lines) {
        pc.keyboard.press({' ', 0x39});
        for (const auto& line : lines) {
            pc.keyboard.type(line);
            pc.keyboard.press(vm::keys::enter);
        }
    }
    // The screen rows as text, without the empty rows at the bottom.
    std::vector<std::string> screen() const {
        auto rows = pc.screen_text();
        while (!rows.empty() && rows.back().empty()) rows.pop_back();
        return rows;
    }
    bool speaker_silent() const {
        return (pc.ports.hardware().control_byte() & 0x03) == 0 && !pc.ports.hardware().signal().sounding;
    }
    static Failure failure() { return Failure(FailureNumber::FileNotFound); }

    vm::VirtualMachine pc;
    ScriptedProgram program{pc.machine()};
};

TEST_F(Dialogue, EnterAtBothPromptsEndsTheProgram) {
    answers({"", ""});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(screen(), (std::vector<std::string>{"", path_prompt, file_prompt}));
    EXPECT_TRUE(speaker_silent());
    EXPECT_EQ(pc.keyboard.pending(), 0u);
    ASSERT_EQ(program.calls.size(), 2u);
    EXPECT_EQ(program.calls[0], std::make_pair(std::string("fill"), ErrorPhase::Other));
    EXPECT_EQ(program.calls[1], std::make_pair(std::string("list "), ErrorPhase::InitialListing));
}

TEST_F(Dialogue, SpacesOnlyCountAsAnEmptyAnswer) {
    answers({"   ", "  "});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(program.calls.size(), 2u) << "no listing and no open for blank answers";
}

TEST_F(Dialogue, StartsWithTheSpeakerCheckOnAClearedScreen) {
    pc.screen.put(12, 1, "left over", 7);
    pc.keyboard.press_at_tick(2, {' ', 0x39});
    program.on_listing = [&](std::string_view) {
        EXPECT_EQ(pc.row_text(1), "") << "the check is cleared away before the first listing";
        throw failure();  // and back at the path prompt, which we leave with no more keys
    };
    EXPECT_THROW(run(), vm::NoMoreKeys);
    EXPECT_EQ(pc.ports.writes().front().value, 0x31) << "the check's beep came first";
}

TEST_F(Dialogue, TypedPathsAreListedTrimmedAndThePromptComesBack) {
    answers({"  C:\\MUSIC ", "", ""});
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(program.calls.size(), 3u);
    EXPECT_EQ(program.calls[2], std::make_pair(std::string("list C:\\MUSIC"), ErrorPhase::PathPrompt));
    EXPECT_EQ(screen(), (std::vector<std::string>{"", path_prompt + "   C:\\MUSIC", "", path_prompt, file_prompt}));
}

TEST_F(Dialogue, FailedInitialListingGoesToThePathPromptWithoutTheEmptyLine) {
    answers({"", ""});
    program.on_listing = [&](std::string_view) { throw failure(); };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(screen(), (std::vector<std::string>{path_prompt, file_prompt}));
}

TEST_F(Dialogue, FailedListingAtThePathPromptAsksAgainSilently) {
    answers({"nothing*", "", ""});
    program.on_listing = [&](std::string_view pattern) {
        if (!pattern.empty()) throw failure();
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(screen(), (std::vector<std::string>{"", path_prompt + " nothing*", path_prompt, file_prompt}));
}

TEST_F(Dialogue, FileThatCannotBeOpenedAsksForTheFileAgain) {
    answers({"", "missing.txt", ""});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(screen(), (std::vector<std::string>{"", path_prompt, file_prompt + " missing.txt", "Файл не найден.",
                                                  file_prompt}));
    EXPECT_TRUE(speaker_silent());
}

TEST_F(Dialogue, EveryOpenFailureIsFileNotFound) {
    for (FailureNumber number : {FailureNumber::BadFileName, FailureNumber::DeviceUnavailable,
                                 FailureNumber::PathNotFound, FailureNumber::TooManyFiles}) {
        vm::VirtualMachine machine;
        ScriptedProgram p(machine.machine());
        machine.keyboard.press({' ', 0});
        for (const char* line : {"", "x", ""}) {
            machine.keyboard.type(line);
            machine.keyboard.press(vm::keys::enter);
        }
        p.on_open = [number](std::string_view) { throw Failure(number); };
        EXPECT_EQ(p.run(), 0);
        EXPECT_EQ(machine.row_text(4), "Файл не найден.");
    }
}

TEST_F(Dialogue, AfterPlayingTheDirectoryPromptComesBackOnTheSameScreen) {
    answers({"", "song.txt", "", ""});
    program.on_open = [](std::string_view) {};
    program.on_play = [&] {
        program.calls.emplace_back("played", program.phase());
        return sound::PlayOutcome::Stopped;
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(screen(), (std::vector<std::string>{"", path_prompt, file_prompt + " song.txt", path_prompt,
                                                  file_prompt}));
    std::vector<std::pair<std::string, ErrorPhase>> expected = {
        {"fill", ErrorPhase::Other},        {"list ", ErrorPhase::InitialListing}, {"open song.txt", ErrorPhase::FileOpen},
        {"load", ErrorPhase::Other},        {"play", ErrorPhase::Other},           {"played", ErrorPhase::Other}};
    EXPECT_EQ(program.calls, expected);
}

TEST_F(Dialogue, FormatErrorOrBadCommandEndsTheProgramWithoutAskingAgain) {
    for (bool at_load : {true, false}) {
        vm::VirtualMachine machine;
        ScriptedProgram p(machine.machine());
        machine.keyboard.press({' ', 0});
        for (const char* line : {"", "song"}) {
            machine.keyboard.type(line);
            machine.keyboard.press(vm::keys::enter);
        }
        p.on_open = [](std::string_view) {};
        sound::SpeakerPorts speaker(machine.ports);
        auto sounding = [&] {
            speaker.speaker_prepare();
            speaker.speaker_tone(1355);
        };
        p.on_load = [&] {
            if (at_load) sounding();
            return !at_load;
        };
        p.on_play = [&] {
            sounding();
            return sound::PlayOutcome::BadCommand;
        };
        EXPECT_EQ(p.run(), 0);
        EXPECT_EQ(machine.keyboard.pending(), 0u);
        EXPECT_EQ(machine.row_text(4), "") << "no prompt after the end";
        EXPECT_FALSE(machine.ports.hardware().signal().sounding) << "exit switches the speaker off";
        EXPECT_EQ(machine.ports.hardware().control_byte() & 0x03, 0);
    }
}

TEST_F(Dialogue, FailureWhileLoadingOrPlayingIsAProgramError) {
    for (const char* where : {"load", "play", "fill"}) {
        vm::VirtualMachine machine;
        ScriptedProgram p(machine.machine());
        std::string w = where;
        machine.keyboard.press({' ', 0});
        for (const char* line : {"", "song"}) {
            machine.keyboard.type(line);
            machine.keyboard.press(vm::keys::enter);
        }
        p.on_open = [](std::string_view) {};
        sound::SpeakerPorts speaker(machine.ports);
        auto fail = [&] {
            speaker.speaker_prepare();
            speaker.speaker_tone(677);
            throw Failure(FailureNumber::Overflow);
        };
        if (w == "load") p.on_load = [&] {
            fail();
            return true;
        };
        if (w == "play") p.on_play = [&] {
            fail();
            return sound::PlayOutcome::Stopped;
        };
        if (w == "fill") p.on_fill = fail;
        EXPECT_EQ(p.run(), 0) << where;
        auto rows = machine.screen_text();
        if (w == "fill") {
            EXPECT_EQ(rows[0], "Ошибка в программе.");
            EXPECT_EQ(machine.keyboard.pending(), 7u) << "nothing after start-up ran";
        } else {
            EXPECT_EQ(rows[2], file_prompt + " song");
            EXPECT_EQ(rows[3], "Ошибка в программе.") << where;
            EXPECT_EQ(rows[4], "");
        }
        EXPECT_FALSE(machine.ports.hardware().signal().sounding) << where;
    }
}

TEST_F(Dialogue, FailureWhileClosingAfterAProgramErrorStillEnds) {
    answers({"", "song"});
    program.on_open = [](std::string_view) {};
    program.on_play = []() -> sound::PlayOutcome { throw Failure(FailureNumber::IllegalFunctionCall); };
    program.on_close = [] { throw Failure(FailureNumber::PathFileAccessError); };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(program.calls.back(), std::make_pair(std::string("close"), ErrorPhase::ErrorClose));
    EXPECT_EQ(screen(), (std::vector<std::string>{"", path_prompt, file_prompt + " song", "Ошибка в программе."}));
}

TEST_F(Dialogue, TheMusicFileIsChannel1UntilTheEnd) {
    std::ofstream(pc.drive_directory() / "SONG.TXT") << "var:\r\nmusic:\r\n";
    for (bool fails : {false, true}) {
        vm::VirtualMachine machine({.drive_directory = pc.drive_directory()});
        ScriptedProgram p(machine.machine());
        machine.keyboard.press({' ', 0});
        for (const char* line : {"", "song.txt", "", ""}) {
            machine.keyboard.type(line);
            machine.keyboard.press(vm::keys::enter);
        }
        p.on_load = [&] {
            EXPECT_EQ(p.files().read_file_line(1), "var:") << "opened at the file prompt";
            if (fails) throw Failure(FailureNumber::Overflow);
            return true;
        };
        EXPECT_EQ(p.run(), 0);
        EXPECT_EQ(p.files().channel(1), nullptr)
            << (fails ? "closed at the error close" : "closed at the exit");
        EXPECT_EQ(machine.row_text(4), fails ? "Ошибка в программе." : path_prompt);
    }
}

TEST_F(Dialogue, RestoresTheCursorAtTheEnd) {
    answers({"", ""});
    run();
    EXPECT_EQ(pc.screen.cursor_shape(), machine::CursorShape::Underline);
    EXPECT_EQ(pc.screen.cursor_position(), (machine::CellPosition{4, 1}));
}

TEST(BreakAtAPrompt, EndsTheProgramAfterAKey) {
    for (bool at_file_prompt : {false, true}) {
        vm::VirtualMachine pc;
        ScriptedProgram program(pc.machine());
        pc.keyboard.press({' ', 0x39});
        if (at_file_prompt) pc.keyboard.press(vm::keys::enter);
        pc.keyboard.type("ab");
        pc.keyboard.press(vm::keys::ctrl_c);
        pc.keyboard.press_at_tick(50, {'q', 0x10});
        EXPECT_EQ(program.run(), 130);
        int row = at_file_prompt ? 3 : 2;
        EXPECT_EQ(pc.row_text(row), (at_file_prompt ? file_prompt : path_prompt) + " ab*Break*");
        EXPECT_EQ(pc.row_text(row + 1), "Press any key to return to system");
        EXPECT_EQ(pc.row_text(row + 2), "") << "nothing of the program's own follows";
        EXPECT_EQ(pc.keyboard.pending(), 0u);
        EXPECT_EQ(program.calls.size(), 2u) << "no listing, no open";
        EXPECT_EQ(pc.screen.cursor_position(), (machine::CellPosition{row + 2, 1}));
        EXPECT_EQ(pc.screen.cursor_shape(), machine::CursorShape::Underline) << "the cursor is given back";
        EXPECT_FALSE(pc.ports.hardware().signal().sounding);
    }
}

TEST(BreakAtAPrompt, FromRedirectedInputEndsAtOnce) {
    vm::VirtualMachine pc;
    pc.streams.redirect_input("kab\x03\r\r");
    ScriptedProgram program(pc.machine());
    EXPECT_EQ(program.run(), 130);
    EXPECT_EQ(pc.row_text(2), path_prompt + " ab*Break*");
    EXPECT_EQ(pc.row_text(3), "");
}

TEST(RedirectedDialogue, AnswersComeFromStandardInputAndItsEndEndsTheProgram) {
    for (std::string input : {std::string("k\r\r"), std::string("k\r\n\r\n"), std::string("k\rsong"), std::string("k"), std::string()}) {
        vm::VirtualMachine pc;
        pc.streams.redirect_input(input);
        ScriptedProgram program(pc.machine());
        EXPECT_EQ(program.run(), 0) << "input ending at a prompt or a key wait ends the program";
        EXPECT_FALSE(pc.ports.hardware().signal().sounding);
    }
}

TEST(RedirectedDialogue, OutputGoesToStandardOutput) {
    vm::VirtualMachine pc({.speaker_present = false});
    pc.streams.redirect_output();
    pc.keyboard.press({' ', 0});
    pc.keyboard.press(vm::keys::enter);
    pc.keyboard.type("zz");
    pc.keyboard.press(vm::keys::enter);
    pc.keyboard.press(vm::keys::enter);
    ScriptedProgram program(pc.machine());
    EXPECT_EQ(program.run(), 0);
    const std::string& out = pc.streams.output();
    EXPECT_NE(out.find("\r\n\r\n"), std::string::npos);
    EXPECT_NE(out.find(cp866("Встроенный PC-динамик не обнаружен.\r\n\r\n")), std::string::npos);
    EXPECT_NE(out.find(cp866("Имя музыкального файла (<Enter> - выход)> zz\r\nФайл не найден.\r\n")),
              std::string::npos);
}

}  // namespace
