/*
 * Runs the whole program on a virtual PC and compares what a user would see and hear with what DOS
 * was asked. DialoguePc puts a WatchedDrive between the program and the PC's drive. Each call the
 * watcher logs carries the program's phase at that moment, so a test can tell an open at the file
 * prompt from one made for playing. Keys, songs and injected failures have to be in place before
 * run is called, because run returns only when the program ends. Tests then read back the screen
 * rows, the call log, the speaker state and the keys left over. Tables of cases build a new
 * DialoguePc per case, so no screen, log or key carries over.
 */
#include "flow/program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "listing_screen.h"
#include "machine/utf8.h"
#include "machine/virtual/virtual_machine.h"
#include "services/failure.h"
#include "sound/speaker_ports.h"
#include "support/prompts.h"
#include "support/speaker_silent.h"

namespace {

using flow::ErrorPhase;
using services::Failure;
using services::FailureNumber;
using testing_support::cells_row;
using Calls = std::vector<std::pair<std::string, ErrorPhase>>;

// Redirected output is held as code page 866 bytes, so Russian text expected there has to be
// converted first. Text read from the screen is compared as UTF-8 and needs no conversion.
std::string cp866(std::string_view utf8) { return machine::utf8_to_cp866(utf8).value(); }

using testing_support::file_prompt;
using testing_support::path_prompt;

// The virtual PC's drive C: as the dialogue uses it, with failures a test
// puts in its way, and a log of the listings, opens, reads and closes, each
// with the phase the program was in.
class WatchedDrive : public machine::DosServices {
public:
    // Keeps a reference and does not own the drive, which has to outlive this object. A call with
    // no failure set for it goes straight through.
    explicit WatchedDrive(machine::DosServices& drive) : drive_(drive) {}

    // Null until the program exists; calls logged before then count as ErrorPhase::Other.
    const flow::Program* program = nullptr;
    std::optional<machine::DosError> directory_error;  // function 47h: a listing fails before it shows anything
    std::optional<machine::DosError> open_error;
    // While this is empty it equals no phase, so closes go through.
    std::optional<ErrorPhase> close_fails_in;  // every close in that phase fails
    Calls calls;                               // a run of reads in one phase is one "read"
    // Handles opened and not yet closed. A close that is made to fail leaves its handle here.
    std::set<std::uint16_t> open_handles;

    std::uint8_t current_drive() override { return drive_.current_drive(); }
    machine::DosVersion version() override { return drive_.version(); }
    machine::DosResult<machine::DiskFreeSpace> disk_free_space(std::uint8_t drive) override {
        return drive_.disk_free_space(drive);
    }
    machine::DosResult<std::string> current_directory(std::uint8_t drive) override {
        if (directory_error) return *directory_error;
        return drive_.current_directory(drive);
    }
    void set_transfer_address(machine::SearchRecord* record) override { drive_.set_transfer_address(record); }
    machine::DosStatus find_first(std::string_view pattern, std::uint8_t mask) override {
        // Logged before the search runs, so a search that finds nothing still appears. find_next
        // is not logged, which makes a listing a single entry however many files it shows.
        log("list " + std::string(pattern));
        return drive_.find_first(pattern, mask);
    }
    machine::DosStatus find_next() override { return drive_.find_next(); }
    machine::DosResult<std::uint16_t> open_file(std::string_view name, std::uint8_t mode) override {
        // Logged ahead of the injected error, so a refused open is in the log too. The name is the
        // one the program passes: "song.txt" typed at the prompt arrives as "C:\SONG.TXT".
        log("open " + std::string(name));
        if (open_error) return *open_error;
        auto opened = drive_.open_file(name, mode);
        if (opened.ok()) open_handles.insert(opened.value());
        return opened;
    }
    machine::DosStatus close_file(std::uint16_t handle) override {
        log("close");
        // Returns without passing the close on, so the real handle stays open underneath, as it
        // would after a failed close.
        if (close_fails_in == phase()) return machine::DosError{machine::dos_error::invalid_handle};
        open_handles.erase(handle);
        return drive_.close_file(handle);
    }
    machine::DosResult<std::uint16_t> read_file(std::uint16_t handle, std::span<std::uint8_t> buffer) override {
        // Adds an entry only when the last one is not a read in the same phase. Three reads, a
        // close and two reads in one phase log as read, close, read, so the expected calls do not
        // depend on the buffer size.
        if (calls.empty() || calls.back() != std::make_pair(std::string("read"), phase())) log("read");
        return drive_.read_file(handle, buffer);
    }
    machine::DosResult<std::uint16_t> device_information(std::uint16_t handle) override {
        return drive_.device_information(handle);
    }
    machine::DosStatus set_device_information(std::uint16_t handle, std::uint16_t information) override {
        return drive_.set_device_information(handle, information);
    }
    std::uint16_t extended_error() override { return drive_.extended_error(); }

private:
    ErrorPhase phase() const { return program != nullptr ? program->phase() : ErrorPhase::Other; }
    // The phase is taken at the moment of the call; asking after run would give the final phase
    // for every entry.
    void log(std::string call) { calls.emplace_back(std::move(call), phase()); }

    machine::DosServices& drive_;
};

// The whole program on a virtual PC whose drive holds SONG.TXT, a tune of
// one tone that plays to its end.
struct DialoguePc {
    explicit DialoguePc(const vm::VirtualMachineOptions& options = {}) : pc(options) {
        // From here on the log can ask for the phase. The watcher points at this object's own
        // program, and the program refers to this object's members, so a DialoguePc has to stay
        // where it was built and must not be copied.
        drive.program = &program;
        write_song("var:\r\nmusic:\r\n1355\r\n");
    }

    // Replaces the song already there. The temporary stream is closed at the end of the statement,
    // so the text is on disk before the program runs.
    void write_song(std::string_view text) const { std::ofstream(pc.drive_directory() / "SONG.TXT") << text; }
    // Presses the key that ends the speaker check, then types the answers;
    // those after a tune come once it is over, as a key while it plays
    // would stop it.
    void answers(std::initializer_list<std::string> lines, std::initializer_list<std::string> after_the_tune = {}) {
        // These keys are queued before the program starts and wait until a prompt takes them. An
        // empty string adds Enter alone.
        pc.keyboard.press(vm::keys::space);
        for (const auto& line : lines) {
            pc.keyboard.type(line);
            pc.keyboard.press(vm::keys::enter);
        }
        for (const auto& line : after_the_tune) {
            // All these keys fall due at the same tick and are taken in the order they were
            // pressed here.
            for (char c : line) pc.keyboard.press_at_tick(tune_over_tick, {static_cast<std::uint8_t>(c), 0});
            pc.keyboard.press_at_tick(tune_over_tick, vm::keys::enter);
        }
    }
    // Must lie after the end of the tune. The songs in these tests have at most three tokens; a
    // much longer one would need a later tick.
    static constexpr std::uint64_t tune_over_tick = 100;
    // The screen rows as text, without the empty rows at the bottom and with
    // the free space as "FREE".
    std::vector<std::string> screen() const { return testing_support::listed_rows(pc); }
    bool speaker_silent() const { return testing_support::speaker_silent(pc); }

    // The order of these three members matters: the drive wraps pc.dos and the program takes both
    // the PC's parts and the drive, so each is built after what it refers to and destroyed before
    // it.
    vm::VirtualMachine pc;
    WatchedDrive drive{pc.dos};
    // The drive stands where pc.dos would, so the program's DOS calls pass through the log while
    // screen, keyboard, streams and ports are the PC's own.
    flow::Program program{{pc.screen, pc.keyboard, pc.streams, pc.ports, drive}};
};

// The screen of the listing at start-up, SONG.TXT alone, and the empty line
// after it.
const std::vector<std::string> song_listing = {"C:\\", cells_row({"SONG    .TXT"}), "FREE", ""};

// The listing takes screen rows 1 to 4, so the first row given here is row 5. With the two prompts
// on rows 5 and 6, a message after the file name lands on row 7.
std::vector<std::string> after_listing(std::initializer_list<std::string> rows) {
    std::vector<std::string> all = song_listing;
    all.insert(all.end(), rows);
    return all;
}

// What a tune that fails after its first tone leaves below the file prompt:
// the message at the cursor, over the status rows.
const std::vector<std::string> failed_tune = {"",
                                              "Настраивается PC-динамик для подачи звука... Готово.",
                                              "Начинается воспроизведение звука.",
                                              "Ошибка в программе.Гц.",
                                              "Нота: \"ля\".",
                                              "Номер октавы: 3."};

// Each TEST_F gets its own PC with SONG.TXT already written, and uses its members directly.
class Dialogue : public ::testing::Test, protected DialoguePc {
protected:
    int run() { return program.run(); }
};

// Space ends the speaker check, the first Enter leaves the path prompt and the second leaves the
// file prompt. No pending keys means each was taken, and the single logged call shows that an
// empty path lists nothing.
TEST_F(Dialogue, EnterAtBothPromptsEndsTheProgram) {
    answers({"", ""});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(screen(), after_listing({path_prompt, file_prompt}));
    EXPECT_TRUE(speaker_silent());
    EXPECT_EQ(pc.keyboard.pending(), 0u);
    EXPECT_EQ(drive.calls, (Calls{{"list C:\\*.*", ErrorPhase::InitialListing}}));
}

TEST_F(Dialogue, SpacesOnlyCountAsAnEmptyAnswer) {
    answers({"   ", "  "});
    EXPECT_EQ(run(), 0);
    // The one call is the start-up listing.
    EXPECT_EQ(drive.calls.size(), 1u) << "no listing and no open for blank answers";
}

TEST_F(Dialogue, StartsWithTheSpeakerCheckOnAClearedScreen) {
    // Planted before the run, so that its absence afterwards proves the screen was cleared.
    pc.screen.put(12, 1, "left over", 7);
    pc.keyboard.press_at_tick(2, vm::keys::space);
    // The listing fails before it shows anything; back at the path prompt,
    // which we leave with no more keys.
    drive.directory_error = machine::DosError{machine::dos_error::invalid_drive};
    EXPECT_THROW(run(), vm::NoMoreKeys);
    EXPECT_EQ(screen(), std::vector<std::string>{path_prompt}) << "the check is cleared away before the first listing";
    EXPECT_EQ(pc.ports.writes().front().value, 0x31) << "the check's beep came first";
}

TEST_F(Dialogue, TypedPathsAreListedTrimmedAndThePromptComesBack) {
    std::filesystem::create_directory(pc.drive_directory() / "MUSIC");
    // The path is logged without its spaces, but the screen keeps what was typed: the prompt's own
    // space and the two typed ones make three before C:\MUSIC. The two empty answers then leave
    // both prompts.
    answers({"  C:\\MUSIC ", "", ""});
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(drive.calls.size(), 2u);
    EXPECT_EQ(drive.calls[1], std::make_pair(std::string("list C:\\MUSIC"), ErrorPhase::PathPrompt));
    // The cell's trailing space separates it from the next cell; cells_row drops it where the cell
    // ends the row.
    const std::string music_cell = "MUSIC       <DIR> ";
    EXPECT_EQ(screen(), (std::vector<std::string>{"C:\\", cells_row({music_cell, "SONG    .TXT"}), "FREE", "",
                                                  path_prompt + "   C:\\MUSIC", "C:\\", cells_row({music_cell}), "FREE",
                                                  "", path_prompt, file_prompt}));
}

// What the prompts show after answers the program takes without playing.
TEST(DialogueScreen, FailedListingsAndOpensAskAgain) {
    // The answers list only refers to its strings. They live as long as the cases array because
    // that array is initialized in place with braces, so a Case should not be built elsewhere and
    // copied in.
    struct Case {
        const char* what;
        std::initializer_list<std::string> answers;
        bool listing_fails;
        std::vector<std::string> screen;
    };
    const Case cases[] = {
        // No empty line below a start-up listing that failed.
        {"failed initial listing", {"", ""}, true, {path_prompt, file_prompt}},
        // The header is out before the search finds nothing; then the path
        // prompt silently again.
        {"failed listing at the path prompt",
         {"nothing*", "", ""},
         false,
         after_listing({path_prompt + " nothing*", "C:\\", path_prompt, file_prompt})},
        {"file that cannot be opened",
         {"", "missing.txt", ""},
         false,
         after_listing({path_prompt, file_prompt + " missing.txt", "Файл не найден.", file_prompt})},
    };
    for (const Case& c : cases) {
        DialoguePc machine;
        machine.answers(c.answers);
        // Set after construction and before run, so the start-up listing is already affected.
        if (c.listing_fails) machine.drive.directory_error = machine::DosError{machine::dos_error::invalid_drive};
        EXPECT_EQ(machine.program.run(), 0) << c.what;
        EXPECT_EQ(machine.screen(), c.screen) << c.what;
        EXPECT_TRUE(machine.speaker_silent()) << c.what;
    }
}

TEST_F(Dialogue, EveryOpenFailureIsFileNotFound) {
    struct Case {
        const char* name;
        // Empty when the name by itself has to make the open fail; otherwise the error DOS is made
        // to return.
        std::optional<std::uint16_t> open_error;
    };
    const Case cases[] = {
        {"a<b.txt", std::nullopt},                              // BadFileName
        {"q:song.txt", std::nullopt},                           // DeviceUnavailable
        {"song.txt", machine::dos_error::path_not_found},       // PathNotFound
        {"song.txt", machine::dos_error::too_many_open_files},  // TooManyFiles
    };
    for (const Case& c : cases) {
        DialoguePc machine;
        // The last empty answer leaves the file prompt, which comes back after the message.
        machine.answers({"", c.name, ""});
        if (c.open_error) machine.drive.open_error = machine::DosError{*c.open_error};
        EXPECT_EQ(machine.program.run(), 0);
        EXPECT_EQ(machine.pc.row_text(7), "Файл не найден.") << c.name;
    }
}

TEST_F(Dialogue, AfterPlayingTheDirectoryPromptComesBackOnTheSameScreen) {
    answers({"", "song.txt"}, {"", ""});
    EXPECT_EQ(run(), 0);
    // The status rows stand where the tune left them.
    EXPECT_EQ(screen(), after_listing({path_prompt, file_prompt + " song.txt", "",
                                       "Настраивается PC-динамик для подачи звука... Готово.",
                                       "Начинается воспроизведение звука.", "Частота волны: 881 Гц.",
                                       "Подача звука окончена.", "Номер октавы: 3.", path_prompt, file_prompt}));
    // Loading reads the file through once; playing opens it again for
    // its music.
    const Calls reading_in_full = {{"read", ErrorPhase::Other}, {"close", ErrorPhase::Other}};
    // The first open is made in the FileOpen phase and the second, for playing, in Other. Each is
    // followed by one merged read and a close, seven calls in all.
    Calls expected = {{"list C:\\*.*", ErrorPhase::InitialListing}, {"open C:\\SONG.TXT", ErrorPhase::FileOpen}};
    expected.insert(expected.end(), reading_in_full.begin(), reading_in_full.end());
    expected.emplace_back("open C:\\SONG.TXT", ErrorPhase::Other);
    expected.insert(expected.end(), reading_in_full.begin(), reading_in_full.end());
    EXPECT_EQ(drive.calls, expected);
}

TEST_F(Dialogue, FormatErrorOrBadCommandEndsTheProgramWithoutAskingAgain) {
    struct Case {
        const char* what;
        const char* song;
    };
    // The first song has no "var:" line; the second has nothing at all between two commas. A space
    // between them, as in "1355, ,1", is a program error instead.
    for (const Case& c : {Case{"format error", "music:\r\n"}, Case{"bad command", "var:\r\nmusic:\r\n1355,,1\r\n"}}) {
        DialoguePc machine;
        machine.write_song(c.song);
        machine.answers({"", "song.txt"});
        EXPECT_EQ(machine.program.run(), 0) << c.what;
        // If the program asked again, it would run out of keys and vm::NoMoreKeys would leave run.
        EXPECT_EQ(machine.pc.keyboard.pending(), 0u) << c.what;
        auto rows = machine.screen();
        ASSERT_GE(rows.size(), 6u);
        EXPECT_EQ(rows[5], file_prompt + " song.txt") << c.what;
        // Index 5 is the file prompt's row, so the search for another prompt starts just below it.
        for (std::size_t row = 6; row < rows.size(); ++row) {
            EXPECT_FALSE(rows[row].starts_with(path_prompt) || rows[row].starts_with(file_prompt))
                << c.what << ": no prompt after the end";
        }
        EXPECT_FALSE(machine.pc.ports.hardware().signal().sounding) << "exit switches the speaker off";
        EXPECT_EQ(machine.pc.ports.hardware().control_byte() & 0x03, 0);
    }
}

TEST_F(Dialogue, FailureWhileLoadingOrPlayingIsAProgramError) {
    struct Case {
        const char* where;
        const char* song;
        std::vector<std::string> after;  // the rows after the file prompt's
    };
    // A value out of range: when the variables are read, or when a token
    // is, after the one before it sounded.
    const Case cases[] = {
        {"load", "var:\r\na=40000\r\nmusic:\r\n1355\r\n", {"Ошибка в программе."}},
        {"play", "var:\r\nmusic:\r\n1355,40000\r\n", failed_tune},
    };
    for (const Case& c : cases) {
        DialoguePc machine;
        machine.write_song(c.song);
        machine.answers({"", "song.txt"});
        EXPECT_EQ(machine.program.run(), 0) << c.where;
        std::vector<std::string> expected = after_listing({path_prompt, file_prompt + " song.txt"});
        // A load failure leaves the message alone, as no status rows were drawn yet. A play
        // failure prints it over the frequency row: the 19 characters of the message cover the
        // start of "Частота волны: 881 Гц.", whose last three remain as "Гц.".
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(machine.screen(), expected) << c.where;
        EXPECT_FALSE(machine.pc.ports.hardware().signal().sounding) << c.where;
    }
}

// A failure at start-up: nothing the virtual PC does can make the program's
// own start-up fail, so this one step is made to.
class FailingStartUp : public flow::Program {
public:
    // The extra SpeakerPorts works on the same ports as the program, so a tone started through it
    // is one the program has to switch off.
    explicit FailingStartUp(vm::VirtualMachine& pc) : flow::Program(pc.machine()), ports_(pc.ports) {}
    // Starts as a phase the test does not expect, so the check for Other fails if the override is
    // never reached.
    ErrorPhase failed_in = ErrorPhase::ErrorClose;

protected:
    // Reached only if the program calls it from run: a virtual call made in the base constructor
    // would not get here.
    void fill_note_table() override {
        failed_in = phase();
        // The speaker is left sounding on purpose before the throw; otherwise the silence checked
        // at the end would prove nothing.
        ports_.speaker_prepare();
        ports_.speaker_tone(677);
        throw Failure(FailureNumber::Overflow);
    }

private:
    sound::SpeakerPorts ports_;
};

TEST(StartUp, FailureThereIsAProgramErrorAndNothingElseRuns) {
    vm::VirtualMachine pc;
    pc.keyboard.press({' ', 0});
    for (const char* line : {"", "song"}) {
        pc.keyboard.type(line);
        pc.keyboard.press(vm::keys::enter);
    }
    FailingStartUp program(pc);
    EXPECT_EQ(program.run(), 0);
    EXPECT_EQ(program.failed_in, ErrorPhase::Other);
    EXPECT_EQ(pc.row_text(1), "Ошибка в программе.");
    // One space, one Enter for the empty line, then "song" and its Enter: 1 + 1 + 5 = 7, so not
    // even the speaker check took a key.
    EXPECT_EQ(pc.keyboard.pending(), 7u) << "nothing after start-up ran";
    EXPECT_FALSE(pc.ports.hardware().signal().sounding);
}

TEST_F(Dialogue, FailureWhileClosingAfterAProgramErrorStillEnds) {
    // The empty token has no first character to tell what it is.
    write_song("var:\r\nmusic:\r\n1355, ,1\r\n");
    answers({"", "song.txt"});
    // Only the close made after the error fails; the one that ends loading happens in Other and
    // succeeds, so the tune still gets to play its first tone.
    drive.close_fails_in = ErrorPhase::ErrorClose;
    EXPECT_EQ(run(), 0);
    ASSERT_FALSE(drive.calls.empty());
    EXPECT_EQ(drive.calls.back(), std::make_pair(std::string("close"), ErrorPhase::ErrorClose));
    std::vector<std::string> expected = after_listing({path_prompt, file_prompt + " song.txt"});
    expected.insert(expected.end(), failed_tune.begin(), failed_tune.end());
    // The failed close adds no second message: the rows are those of the play failure alone.
    EXPECT_EQ(screen(), expected);
}

TEST_F(Dialogue, TheMusicFileIsChannel1UntilTheEnd) {
    for (bool fails : {false, true}) {
        DialoguePc machine;
        if (fails) machine.write_song("var:\r\na=40000\r\nmusic:\r\n");
        // In the failing case the answers for after the tune are never asked for and stay in the
        // queue.
        machine.answers({"", "song.txt"}, {"", ""});
        EXPECT_EQ(machine.program.run(), 0);
        const Calls& calls = machine.drive.calls;
        // A failed load makes exactly four calls: list, open, read, close. A tune that plays makes
        // seven.
        ASSERT_GE(calls.size(), 4u);
        EXPECT_EQ(calls[1], std::make_pair(std::string("open C:\\SONG.TXT"), ErrorPhase::FileOpen))
            << "opened at the file prompt";
        EXPECT_EQ(calls[2], std::make_pair(std::string("read"), ErrorPhase::Other)) << "and read after it";
        EXPECT_EQ(calls.back(),
                  std::make_pair(std::string("close"), fails ? ErrorPhase::ErrorClose : ErrorPhase::Other))
            << (fails ? "closed at the error close" : "closed when the music ends");
        EXPECT_TRUE(machine.drive.open_handles.empty());
        auto rows = machine.screen();
        EXPECT_EQ(rows.back(), fails ? "Ошибка в программе." : file_prompt);
    }
}

TEST_F(Dialogue, RestoresTheCursorAtTheEnd) {
    answers({"", ""});
    run();
    EXPECT_EQ(pc.screen.cursor_shape(), machine::CursorShape::Underline);
    // The second prompt is on row 6, so its Enter leaves the cursor at the start of row 7.
    EXPECT_EQ(pc.screen.cursor_position(), (machine::CellPosition{7, 1}));
}

TEST(BreakAtAPrompt, EndsTheProgramAfterAKey) {
    for (bool at_file_prompt : {false, true}) {
        DialoguePc machine;
        vm::VirtualMachine& pc = machine.pc;
        pc.keyboard.press(vm::keys::space);
        if (at_file_prompt) pc.keyboard.press(vm::keys::enter);
        pc.keyboard.type("ab");
        pc.keyboard.press(vm::keys::ctrl_c);
        // Due long after the break, so the program has to wait for it. It answers the "Press any
        // key" line, and with nothing pending at the end it was taken.
        pc.keyboard.press_at_tick(50, {'q', 0x10});
        EXPECT_EQ(machine.program.run(), 130);
        // The path prompt is on row 5 below the listing; the empty answer there puts the file
        // prompt on row 6.
        int row = at_file_prompt ? 6 : 5;
        EXPECT_EQ(pc.row_text(row), (at_file_prompt ? file_prompt : path_prompt) + " ab*Break*");
        EXPECT_EQ(pc.row_text(row + 1), "Press any key to return to system");
        EXPECT_EQ(pc.row_text(row + 2), "") << "nothing of the program's own follows";
        EXPECT_EQ(pc.keyboard.pending(), 0u);
        EXPECT_EQ(machine.drive.calls.size(), 1u) << "no listing, no open";
        EXPECT_EQ(pc.screen.cursor_position(), (machine::CellPosition{row + 2, 1}));
        EXPECT_EQ(pc.screen.cursor_shape(), machine::CursorShape::Underline) << "the cursor is given back";
        EXPECT_FALSE(pc.ports.hardware().signal().sounding);
    }
}

TEST(BreakAtAPrompt, FromRedirectedInputEndsAtOnce) {
    vm::VirtualMachine pc;
    // The k ends the speaker check, ab is the start of a path and \x03 is the break. The two
    // returns after it would answer both prompts if the program went on.
    pc.streams.redirect_input("kab\x03\r\r");
    flow::Program program(pc.machine());
    EXPECT_EQ(program.run(), 130);
    // This drive holds no song, so the start-up listing leaves just its header on row 1 and the
    // prompt follows on row 2. The empty row 3 shows that no key is asked for here.
    EXPECT_EQ(pc.row_text(2), path_prompt + " ab*Break*");
    EXPECT_EQ(pc.row_text(3), "");
}

TEST(RedirectedDialogue, AnswersComeFromStandardInputAndItsEndEndsTheProgram) {
    // The inputs end at successively earlier points: after both answers, with either kind of line
    // end, inside the file name, at the path prompt, and at the speaker check. The end of
    // redirected input is a normal exit, whereas an empty virtual keyboard throws.
    for (const std::string& input :
         {std::string("k\r\r"), std::string("k\r\n\r\n"), std::string("k\rsong"), std::string("k"), std::string()}) {
        vm::VirtualMachine pc;
        pc.streams.redirect_input(input);
        flow::Program program(pc.machine());
        EXPECT_EQ(program.run(), 0) << "input ending at a prompt or a key wait ends the program";
        EXPECT_FALSE(pc.ports.hardware().signal().sounding);
    }
}

TEST(RedirectedDialogue, OutputGoesToStandardOutput) {
    // Without a speaker the program prints the "not detected" message looked for below.
    vm::VirtualMachine pc({.speaker_present = false});
    pc.streams.redirect_output();
    pc.keyboard.press({' ', 0});
    pc.keyboard.press(vm::keys::enter);
    pc.keyboard.type("zz");
    pc.keyboard.press(vm::keys::enter);
    pc.keyboard.press(vm::keys::enter);
    flow::Program program(pc.machine());
    EXPECT_EQ(program.run(), 0);
    const std::string& out = pc.streams.output();
    EXPECT_NE(out.find("\r\n\r\n"), std::string::npos);
    EXPECT_NE(out.find(cp866("Встроенный PC-динамик не обнаружен.\r\n\r\n")), std::string::npos);
    // The typed zz is looked for together with the prompt and the error, which shows that the echo
    // goes to the same redirected output and in the right order.
    EXPECT_NE(out.find(cp866("Имя музыкального файла (<Enter> - выход)> zz\r\nФайл не найден.\r\n")),
              std::string::npos);
}

}  // namespace
