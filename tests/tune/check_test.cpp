/*
 * Feeds broken and valid music files to the tune runner and holds its verdict against the whole
 * program's dialogue. A broken file must give a failed outcome, from which the diagnosis gets a
 * line, a column and an explanation, and the outcome's message must also end the dialogue's output
 * for the same content. A valid file must play and bring the dialogue back to its file question.
 * Each side has its own copy of the content: a temporary TuneFile for the runner, SONG.TXT on the
 * virtual drive for the program.
 */
#include "tune/diagnosis.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "flow/program.h"
#include "machine/utf8.h"
#include "machine/virtual/virtual_machine.h"
#include "support/tune_file.h"
#include "tune/tune_run.h"

namespace {

// What the whole program, dialogue and all, prints last for the file,
// standard output redirected: the word the diagnosis must quote.
std::string dialogue_last_message(const std::string& content) {
    vm::VirtualMachine pc;
    std::ofstream(pc.drive_directory() / "SONG.TXT", std::ios::binary) << content;
    pc.streams.redirect_output();
    // All the input is queued before run() is called, since control comes back here only when the
    // program has ended.
    pc.keyboard.press(vm::keys::space);
    for (const char* answer : {"", "song.txt"}) {
        pc.keyboard.type(answer);
        pc.keyboard.press(vm::keys::enter);
    }
    // These two serve a tune that plays: the dialogue then asks its two questions again, and Enter
    // at the file question is the way out. After a broken file the error message is the last
    // output.
    pc.keyboard.press_at_tick(2000, vm::keys::enter);
    pc.keyboard.press_at_tick(2000, vm::keys::enter);
    flow::Program program(pc.machine());
    program.run();
    const std::string& output = pc.streams.output();
    std::string last;
    std::size_t at = 0;
    while (at < output.size()) {
        // Either byte ends a line, so CR LF leaves an empty piece between the two, which is
        // skipped below.
        std::size_t end = output.find_first_of("\r\n", at);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(at, end - at);
        // On a line of blanks find_last_not_of gives npos, npos + 1 wraps to 0 and the whole line
        // is erased, so a row of padding never counts as the last message.
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) last = line;
        at = end + 1;
    }
    return machine::cp866_to_utf8(last);
}

std::string many_variables(int count) {
    std::string text = "var:\r\n";
    for (int i = 1; i <= count; ++i) text += "V" + std::to_string(i) + "=100\r\n";
    return text + "music:\r\nV1\r\n";
}

// One-letter tokens with single commas put token n at column 2n - 1, so the 129th starts at column
// 257 of the file's fifth line.
std::string many_tokens(int count) {
    std::string line;
    for (int i = 0; i < count; ++i) line += (i == 0 ? "" : ",") + std::string("A");
    return dos_lines({"var:", "A=1355", "music:", "A", line});
}

// line and column count from 1, and a column may lie just past the text: A=1355 has six
// characters, so a file that ends there is placed at column 7.
struct BrokenFile {
    const char* what;
    std::string content;
    std::uint32_t line;
    std::size_t column;
    const char* says;     // part of the explanation
    const char* message;  // the program's own
};

TEST(Check, EveryRuleTheProgramEnforcesIsPlacedAndNamed) {
    const BrokenFile cases[] = {
        {"LF line ends", "var:\nA=1355\nmusic:\nA\n", 1, 5, "LF alone", "Ошибка в формате файла."},
        {"LF ends after a good start", "var:\r\nA=1355\r\nmusic:\r\nA\nA\r\n", 4, 2, "unix2dos", "Ошибка в команде."},
        {"no header", "music:\r\nA\r\n", 1, 1, "\"var:\"", "Ошибка в формате файла."},
        {"a byte order mark", "\xEF\xBB\xBFvar:\r\nmusic:\r\n", 1, 1, "byte order mark", "Ошибка в формате файла."},
        {"an empty file", "", 1, 1, "empty", "Ошибка в программе."},
        {"no music line", "var:\r\nA=1355\r\n", 2, 7, "ends before", "Ошибка в программе."},
        {"a misspelt music line", "var:\r\nA=1355\r\nmusik:\r\nA\r\n", 3, 1, "nor the \"music:\"", "Ошибка в команде."},
        {"a name starting with a digit", "var:\r\n  1A=2\r\nmusic:\r\n", 2, 3, "Latin letter", "Ошибка в команде."},
        {"257 variables", many_variables(257), 258, 1, "257th", "Слишком много переменных объявлено в файле."},
        {"a value out of range", "var:\r\nA=1355\r\nB = 40000\r\nmusic:\r\nA\r\n", 3, 5, "-32768..32767",
         "Ошибка в программе."},
        {"an unknown name", dos_lines({"var:", "A=1355", "music:", "A,A", "A, B ,A"}), 5, 4,
         "no variable is named \"B\"", "Ошибка в команде."},
        {"a name in the wrong case", dos_lines({"var:", "La3=1355", "music:", "La3,la3"}), 4, 5, "\"La3\" is declared",
         "Ошибка в команде."},
        {"a token of neither kind", dos_lines({"var:", "music:", "1355,-5"}), 3, 6, "neither a number",
         "Ошибка в команде."},
        {"two commas in a row", dos_lines({"var:", "music:", "1355,,1355"}), 3, 6, "two commas", "Ошибка в команде."},
        {"an empty token", dos_lines({"var:", "music:", "1355, ,1355"}), 3, 6, "empty token", "Ошибка в программе."},
        {"an empty music line", dos_lines({"var:", "music:", "1355", ""}), 4, 1, "no token", "Ошибка в команде."},
        {"a number out of range", dos_lines({"var:", "music:", "1355", "2000,70000"}), 4, 6, "\"70000\" is outside",
         "Ошибка в программе."},
        {"129 tokens", many_tokens(129), 5, 257, "more than 128", "Ошибка в команде."},
        {"a line too long to read", dos_lines({"var:", "music:", "1355", std::string(40000, '1')}), 4, 1,
         "at most 32766 bytes", "Ошибка в программе."},
    };
    for (const BrokenFile& c : cases) {
        SCOPED_TRACE(c.what);
        TuneFile file(c.content);
        tune::TuneOutcome outcome = tune::TuneRun(file.path(), nullptr).run();
        ASSERT_FALSE(outcome.played());
        tune::Diagnosis diagnosis = tune::diagnose(outcome, file.path());
        EXPECT_EQ(diagnosis.line, c.line);
        EXPECT_EQ(diagnosis.column, c.column);
        EXPECT_NE(diagnosis.what.find(c.says), std::string::npos) << diagnosis.what;
        EXPECT_EQ(machine::cp866_to_utf8(outcome.message), c.message);
        // The last status row has no line end of its own, so the message
        // may follow it on the same line.
        EXPECT_TRUE(dialogue_last_message(c.content).ends_with(c.message)) << "the program itself says so";
        // The name is printed as given, so the temporary path does not appear. The message is
        // expected in UTF-8, though the outcome holds it in CP866.
        EXPECT_EQ(tune::diagnosis_line("T.TXT", diagnosis, outcome),
                  "T.TXT:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": " + diagnosis.what +
                      " (pctune: «" + c.message + "»)");
    }
}

TEST(Check, FilesTheProgramPlaysAreAccepted) {
    // 256 variables and 128 tokens are the largest counts accepted, one below the rejected 257 and
    // 129. &H54B is 1355 in hexadecimal.
    const std::string cases[] = {
        dos_lines({"var:", "A=1355", "music:", "A,A"}),
        many_variables(256),
        many_tokens(128),
        // A lone CR ends a line too; commas at the ends of a line do not count.
        "VAR: \rA = &H54B\rP=0\r  Music:\r,A, P ,1355,\r",
        dos_lines({"var:", "music:"}),
    };
    for (const std::string& content : cases) {
        SCOPED_TRACE(content.substr(0, 40));
        TuneFile file(content);
        tune::TuneOutcome outcome = tune::TuneRun(file.path(), nullptr).run();
        EXPECT_TRUE(outcome.played()) << machine::cp866_to_utf8(outcome.message);
        EXPECT_EQ(dialogue_last_message(content), "Имя музыкального файла (<Enter> - выход)>");
    }
}

}  // namespace
