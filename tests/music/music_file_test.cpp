/*
 * Checks how a music file's variable section is loaded, and what is left behind when loading
 * fails. Each case goes through load(), which writes the content to a fresh virtual machine's
 * drive, runs the loader and gathers everything observable into one Loaded. Three tables cover the
 * three ways it can end: success with the channel left open on the music, a refusal that prints a
 * message and closes the file, and a raised failure that prints nothing.
 */
#include "music/music_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "machine/utf8.h"
#include "machine/virtual/virtual_machine.h"
#include "services/failure.h"

namespace {

using services::FailureNumber;
using Variables = std::vector<std::pair<std::string, int>>;
using Lines = std::vector<std::string>;

// These are UTF-8, like the rows that screen_text() returns, so the two compare directly.
const std::string bad_header = "Ошибка в формате файла.";
const std::string too_many = "Слишком много переменных объявлено в файле.";
const std::string bad_command = "Ошибка в команде.";

// What loading one file did.
struct Loaded {
    bool loaded = false;
    // Set only when the loader throws. A refused file leaves both this empty and loaded false,
    // which is how the tests tell a refusal from a failure.
    std::optional<FailureNumber> failure;
    Lines screen;  // the rows with text on them
    Variables variables;
    bool channel_open = false;
    Lines rest;  // what channel 1 still delivers
};

// count variable lines "V1=1", "V2=2", ...
std::string variable_lines(int count) {
    std::string lines;
    for (int i = 1; i <= count; ++i) {
        const std::string number = std::to_string(i);
        lines.append("V").append(number).append("=").append(number).append("\r\n");
    }
    return lines;
}

// Writes the content as SONG.TXT on drive C:, opens it on channel 1 as the
// dialogue does, and loads it.
Loaded load(const std::string& content) {
    vm::VirtualMachine pc;
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // open_for_input() looks for it. Binary mode keeps the line ends exactly as the case gives
    // them.
    std::ofstream(pc.drive_directory() / "SONG.TXT", std::ios::binary) << content;
    services::Console console(pc.machine());
    services::TextFileInput files(pc.dos);
    music::VariableTable table;
    files.open_for_input("song.txt", music::music_channel);

    Loaded result;
    try {
        result.loaded = music::load_music_file(console, files, table, "song.txt");
    } catch (const services::Failure& failure) {
        result.failure = failure.number();
    }
    for (const auto& row : pc.screen_text()) {
        if (!row.empty()) result.screen.push_back(row);
    }
    // The table is copied only after a success; what a refused or failed load leaves in it is not
    // part of these checks.
    if (result.loaded) {
        for (const auto& entry : table.entries) result.variables.emplace_back(entry.name, entry.value);
    }
    result.channel_open = files.channel(music::music_channel) != nullptr;
    // Draining the channel shows where the loader stopped reading: the first line here must be the
    // one after the music marker. A closed channel ends the loop before it is asked for its end of
    // file.
    while (result.channel_open && files.at_end_of_file(music::music_channel) == 0) {
        result.rest.push_back(files.read_file_line(music::music_channel));
    }
    return result;
}

struct Valid {
    const char* what;
    std::string content;
    Variables variables;
    Lines rest;
};

TEST(LoadMusicFile, LoadsTheVariablesAndLeavesTheChannelOnTheMusic) {
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. A value that
    // is missing or not numeric counts as 0, "5=6" stops at 5, and "1 355" reads as 1355. Names
    // lose their outer spaces but keep tabs and inner spaces, and a repeated name adds another
    // entry instead of replacing the first.
    const Valid cases[] = {
        {"the two-line file", "var:\r\nmusic:\r\n", {}, {}},
        {"ending right after the marker", "var:\r\nmusic:", {}, {}},
        {"lone CR line ends", "var:\rA=1\rmusic:\r1,A\r", {{"A", 1}}, {"1,A"}},
        {"markers in any case with spaces around",
         "  VaR:  \r\nA=1\r\n   MuSiC:   \r\n1355\r\n\r\nA,A\r\n",
         {{"A", 1}},
         {"1355", "", "A,A"}},
        {"values and their rounding",
         "var:\r\nTempo = 1193\r\nx=\r\nx=abc\r\nx=2.5\r\nx=3.5\r\nx=-2.5\r\nv=5=6\r\n"
         "h = &H54B\r\nlow=-32768\r\nhigh=32767.4\r\ngap = 1 355\r\nmusic:\r\n",
         {{"Tempo", 1193},
          {"x", 0},
          {"x", 0},
          {"x", 2},
          {"x", 4},
          {"x", -2},
          {"v", 5},
          {"h", 1355},
          {"low", -32768},
          {"high", 32767},
          {"gap", 1355}},
         {}},
        {"names as typed: inner spaces, case, tabs, repeats",
         "var:\r\n  a b = 300\r\nA=1\r\na=2\r\nx\t= 7\r\nq#!=3\r\nmusic:\r\n",
         {{"a b", 300}, {"A", 1}, {"a", 2}, {"x\t", 7}, {"q#!", 3}},
         {}},
        {"a marker with more on its line is a variable",
         "var:\r\nmusic: x=5\r\nmusic:\r\nA\r\n",
         {{"music: x", 5}},
         {"A"}},
        {"256 variable lines",
         "var:\r\n" + variable_lines(256) + "music:\r\nV256\r\n",
         {},  // checked below
         {"V256"}},
    };
    for (const auto& c : cases) {
        const Loaded result = load(c.content);
        // An assertion, not an expectation, because the remaining checks mean nothing for a file
        // that did not load.
        ASSERT_TRUE(result.loaded) << c.what;
        EXPECT_TRUE(result.screen.empty()) << c.what << ": nothing printed";
        ASSERT_TRUE(result.channel_open) << c.what;
        EXPECT_EQ(result.rest, c.rest) << c.what;
        // An empty expected list skips the comparison; the 256-line case uses this and has its
        // variables checked after the loop.
        if (!c.variables.empty()) {
            EXPECT_EQ(result.variables, c.variables) << c.what;
        }
    }
    // 256 is the largest count that loads; the table of refusals below starts from 257.
    const Loaded all = load("var:\r\n" + variable_lines(256) + "music:\r\n");
    ASSERT_EQ(all.variables.size(), 256u);
    EXPECT_EQ(all.variables.front(), std::make_pair(std::string("V1"), 1));
    EXPECT_EQ(all.variables.back(), std::make_pair(std::string("V256"), 256));
}

struct Refused {
    const char* what;
    std::string content;
    // A reference, so it has to be bound to a string that outlives the case, as the constants at
    // the top do.
    const std::string& message;
};

TEST(LoadMusicFile, FormatErrorsCloseTheFileAndPrintTheirMessage) {
    // This letter looks like a Latin A but is Cyrillic. It is converted to its CP866 byte because
    // the file content is in the DOS code page, not UTF-8.
    const std::string cyrillic_a = machine::utf8_to_cp866("А").value();
    // The characters @, [, ` and { are the direct neighbours of A-Z and a-z in ASCII, so they
    // catch a range check that is off by one. The last three cases fix the order of the checks: a
    // bad line after 256 variables is a bad command, but once a 257th variable has been read,
    // whatever line follows gives the message about too many.
    const Refused cases[] = {
        {"another first line", "x=1\r\nvar:\r\nmusic:\r\n", bad_header},
        {"a tab before the header", "\tvar:\r\nmusic:\r\n", bad_header},
        {"more on the header line", "var: x\r\nmusic:\r\n", bad_header},
        {"an empty first line", "\r\nvar:\r\nmusic:\r\n", bad_header},
        {"line feeds alone make one line", "var:\nA=1\nmusic:\n1\n", bad_header},
        {"a digit first", "var:\r\n1x=5\r\nmusic:\r\n", bad_command},
        {"an underscore first", "var:\r\n_x=5\r\nmusic:\r\n", bad_command},
        {"a bracket first", "var:\r\n[x=5\r\nmusic:\r\n", bad_command},
        {"a grave accent first", "var:\r\n`x=5\r\nmusic:\r\n", bad_command},
        {"a brace first", "var:\r\n{x=5\r\nmusic:\r\n", bad_command},
        {"an at sign first", "var:\r\n@x=5\r\nmusic:\r\n", bad_command},
        {"a Cyrillic letter first", "var:\r\n" + cyrillic_a + "=5\r\nmusic:\r\n", bad_command},
        {"no name", "var:\r\n=5\r\nmusic:\r\n", bad_command},
        {"no equals sign", "var:\r\nx 5\r\nmusic:\r\n", bad_command},
        {"an empty line", "var:\r\nA=1\r\n\r\nmusic:\r\n", bad_command},
        {"a line of spaces", "var:\r\n    \r\nmusic:\r\n", bad_command},
        {"a tab before the marker", "var:\r\n\tmusic:\r\n", bad_command},
        {"256 variables and a bad line", "var:\r\n" + variable_lines(256) + "x\r\nmusic:\r\n", bad_command},
        {"257 variables and the marker", "var:\r\n" + variable_lines(257) + "music:\r\n", too_many},
        {"257 variables and anything", "var:\r\n" + variable_lines(257) + "\r\n", too_many},
    };
    for (const auto& c : cases) {
        const Loaded result = load(c.content);
        EXPECT_FALSE(result.loaded) << c.what;
        // A format error is reported through the return value and the screen, never as an
        // exception.
        EXPECT_FALSE(result.failure) << c.what;
        EXPECT_EQ(result.screen, Lines{c.message}) << c.what;
        EXPECT_FALSE(result.channel_open) << c.what;
    }
}

struct Failing {
    const char* what;
    std::string content;
    FailureNumber failure;
};

TEST(LoadMusicFile, FailuresOfTheFileOrOfAValueAreRaisedAndPrintNothing) {
    // The 257th variable alone raises no complaint about the count: the next line is read first,
    // and here that read runs past the end. 32767.5 lies halfway and rounds to the even 32768, one
    // beyond the range, while 32767.4 loads above. Ctrl-Z ends the text, so the marker behind it
    // is not seen.
    const Failing cases[] = {
        {"an empty file", "", FailureNumber::InputPastEndOfFile},
        {"the header alone", "var:\r\n", FailureNumber::InputPastEndOfFile},
        {"no marker", "var:\r\nA=1\r\nB=2", FailureNumber::InputPastEndOfFile},
        {"Ctrl-Z before the marker", "var:\r\nA=1\r\n\x1Amusic:\r\n", FailureNumber::InputPastEndOfFile},
        {"257 variables and the end", "var:\r\n" + variable_lines(257), FailureNumber::InputPastEndOfFile},
        {"32768", "var:\r\nx=32768\r\nmusic:\r\n", FailureNumber::Overflow},
        {"rounding up past 32767", "var:\r\nx=32767.5\r\nmusic:\r\n", FailureNumber::Overflow},
        {"-32769", "var:\r\nx=-32769\r\nmusic:\r\n", FailureNumber::Overflow},
        {"a misused suffix", "var:\r\nx=1E999%\r\nmusic:\r\n", FailureNumber::TypeMismatch},
    };
    for (const auto& c : cases) {
        const Loaded result = load(c.content);
        EXPECT_EQ(result.failure, c.failure) << c.what;
        EXPECT_TRUE(result.screen.empty()) << c.what << ": the dialogue prints the message";
    }
}

}  // namespace
