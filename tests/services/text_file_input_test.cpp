/*
 * Runs the text file reader on files, the NUL device and the keyboard of a virtual machine. Tests
 * write a file, open it under a channel number and read it line by line, which pins down how bytes
 * divide into lines, where a file ends and in which order mistakes in an open are reported. The
 * reader keeps a position, bytes read ahead and a line count for a number, so closing and
 * reopening are checked as well.
 */
#include "services/text_file_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure_of.h"
#include "machine/virtual/virtual_keyboard.h"
#include "services/dos_text.h"
#include "services/failure.h"
#include "support/drive_fixture.h"

namespace {

using services::FailureNumber;
using services::operator""_cp866;
using testing_support::failure_of;

// Text files on a real drive C: of the virtual machine.
class TextFiles : public testing_support::DriveTest {
protected:
    // Every line of a file, read while the end test says there is more;
    // the read after the last raises 62.
    std::vector<std::string> lines_of(std::string_view content) {
        file("LINES.TXT", content);
        files.open_for_input("lines.txt", 1);
        std::vector<std::string> lines;
        // A line takes at least one byte, so n bytes give at most n lines. The size check ends the
        // loop after n + 1 lines should the end test never turn -1, and the expectation below then
        // fails.
        while (files.at_end_of_file(1) == 0 && lines.size() <= content.size()) {
            lines.push_back(files.read_file_line(1));
        }
        EXPECT_EQ(files.at_end_of_file(1), -1);
        EXPECT_EQ(failure_of([&] { files.read_file_line(1); }), FailureNumber::InputPastEndOfFile);
        files.close_channel(1);
        return lines;
    }

    services::TextFileInput files{dos()};
};

struct Lines {
    const char* what;
    // Not a char pointer, because some contents hold NUL bytes, which would cut a plain literal
    // short.
    std::string content;
    std::vector<std::string> lines;
};

// A CR ends a line and takes a LF directly after it along. Any other LF is text, and so is a CR
// right behind such a LF: a, LF, CR, CR, b splits at the second CR. NUL bytes are dropped but
// still separate that pair, so in a, LF, NULs, CR, b the CR does end the line. In a disk file 1Ah
// ends the file, wherever it stands.
TEST_F(TextFiles, LineEndsNulBytesAndCtrlZ) {
    auto nuls = [](std::size_t count) { return std::string(count, '\0'); };
    const std::string block_end = std::string(511, 'x') + "\r";  // its LF opens the next 512-byte block
    const std::string long_line = "  Mixed Case, " + std::string(272, '~') + " and tabs\t ";
    // A NUL after the last line end is still a byte to read, so the "NUL bytes" row ends with an
    // empty line. The runs of 600 to 1000 NULs are longer than a 512-byte block, so dropping them
    // has to go on into the next block.
    const Lines cases[] = {
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"lone CR", "one\rtwo\r", {"one", "two"}},
        {"LF CR stays in the text", "a\n\rb\r\n", {"a\n\rb"}},
        {"a LF b CR LF", "a\nb\r\n", {"a\nb"}},
        {"LF only", "a\nb\nc\n", {"a\nb\nc\n"}},
        {"LF CR CR", "a\n\r\rb", {"a\n\r", "b"}},
        {"CR CR", "a\r\rb", {"a", "", "b"}},
        {"NUL bytes", std::string("a\0b\0\r\n\0", 7), {"ab", ""}},
        {"NUL after CR", std::string("a\r\0b", 4), {"a", "b"}},
        {"runs of NULs across blocks",
         std::string("a") + nuls(1000) + "b" + nuls(700) + "\r\n" + nuls(9) + "c",
         {"ab", "c"}},
        {"LF, NULs, CR", std::string("a\n") + nuls(600) + "\rb", {"a\n", "b"}},
        {"NULs up to a Ctrl-Z", std::string("ab") + nuls(700) + "\x1A" + "cd\r\n", {"ab"}},
        {"CR and LF across blocks", block_end + "\ny\r\n", {std::string(511, 'x'), "y"}},
        {"Ctrl-Z in mid-line",
         "ab\x1A"
         "cd\r\nef\r\n",
         {"ab"}},
        {"Ctrl-Z after CR", "ab\r\x1A\r\n", {"ab"}},
        {"300-byte line", long_line + "\r\n", {long_line}},
        {"CR LF CR LF at the end", "a\r\nb\r\n\r\n", {"a", "b", ""}},
        {"no line end at the end", "a\r\nlast", {"a", "last"}},
        {"0 bytes", "", {}},
        {"first byte 1Ah",
         "\x1A"
         "abc\r\n",
         {}},
        {"bytes from 80h", std::string("Ноты\tи паузы\r\n"_cp866), {std::string("Ноты\tи паузы"_cp866)}},
    };
    for (const auto& c : cases) EXPECT_EQ(lines_of(c.content), c.lines) << c.what;
}

// The file starts with CR LF so that a lost byte would show: without the CR, the LF would count as
// text and the first read would give LF and x.
TEST_F(TextFiles, EndTestConsumesNothing) {
    file("SONG.TXT", "\r\nx");
    files.open_for_input("song.txt", 1);
    EXPECT_EQ(files.at_end_of_file(1), 0);
    EXPECT_EQ(files.at_end_of_file(1), 0);
    EXPECT_EQ(files.read_file_line(1), "");
    EXPECT_EQ(files.read_file_line(1), "x");
}

TEST_F(TextFiles, ReopeningStartsAtTheFirstLine) {
    file("SONG.TXT", "var:\r\nA=1\r\nmusic:\r\n");
    files.open_for_input("SONG.TXT", 1);
    EXPECT_EQ(files.read_file_line(1), "var:");
    EXPECT_EQ(files.read_file_line(1), "A=1");
    files.close_channel(1);
    files.open_for_input("SONG.TXT", 1);
    EXPECT_EQ(files.read_file_line(1), "var:");
}

// Both names qualify to the same file, yet each channel keeps its own position. 255 is the highest
// number accepted, as 256 is refused.
TEST_F(TextFiles, OneFileOnTwoChannelsReadsTwice) {
    file("SONG.TXT", "one\r\ntwo\r\n");
    files.open_for_input("song.txt", 1);
    files.open_for_input("C:\\SONG.TXT", 255);
    EXPECT_EQ(files.read_file_line(255), "one");
    EXPECT_EQ(files.read_file_line(1), "one");
    EXPECT_EQ(files.read_file_line(255), "two");
    EXPECT_EQ(files.channel(255)->qualified_name, "C:\\SONG.TXT");
    files.close_all_channels();
    EXPECT_EQ(files.channel(1), nullptr);
    EXPECT_EQ(files.channel(255), nullptr);
}

struct OpenError {
    const char* name;
    int number;
    FailureNumber failure;
};

// Number 0 is refused before the disk is searched: missing.txt as 0 gives BadFileNameOrNumber and
// not FileNotFound.
TEST_F(TextFiles, OpeningErrorsInTheirOrder) {
    file("SONG.TXT", "x\r\n");
    // Makes SONGS an existing directory, so opening it gives PathFileAccessError and not
    // FileNotFound.
    file("SONGS/A.TXT");
    const OpenError cases[] = {
        {"missing.txt", 1, FailureNumber::FileNotFound},
        {"nodir\\a.txt", 1, FailureNumber::PathNotFound},
        {"songs", 1, FailureNumber::PathFileAccessError},
        {"songs\\", 1, FailureNumber::PathFileAccessError},
        {"song*.txt", 1, FailureNumber::BadFileName},
        {"s?ng.txt", 1, FailureNumber::BadFileName},
        {"songs\\*", 1, FailureNumber::BadFileName},
        {"Q:song.txt", 1, FailureNumber::DeviceUnavailable},
        {" song.txt", 1, FailureNumber::BadFileName},
        {"", 1, FailureNumber::BadFileNameOrNumber},
        {"song.txt", 0, FailureNumber::BadFileNameOrNumber},
        {"song.txt", 256, FailureNumber::BadFileNameOrNumber},
        {"song.txt", -1, FailureNumber::BadFileNameOrNumber},
        // The name is looked at before the number 0, the number above 255 first of all.
        {"song*", 0, FailureNumber::BadFileName},
        {"Q:x", 0, FailureNumber::DeviceUnavailable},
        {"missing.txt", 0, FailureNumber::BadFileNameOrNumber},
        {"SCRN:", 0, FailureNumber::BadFileMode},
        {"", 300, FailureNumber::BadFileNameOrNumber},
        {"SCRN:", 300, FailureNumber::BadFileNameOrNumber},
        {"scrn:", 1, FailureNumber::BadFileMode},
        {"CONS:", 1, FailureNumber::BadFileMode},
        {"LPT1:", 1, FailureNumber::BadFileMode},
        {"lpt2:x", 1, FailureNumber::BadFileMode},
        {"LPT3:", 1, FailureNumber::BadFileMode},
        {"PIPE:cmd", 1, FailureNumber::FeatureRemoved},
        {"COM1:9600,N,8,1", 1, FailureNumber::DeviceUnavailable},
        {"com2:", 1, FailureNumber::DeviceUnavailable},
        // Not device names: qualified as files, where the colon is no good.
        {"LPT4:", 1, FailureNumber::BadFileName},
        {"KYBD", 1, FailureNumber::FileNotFound},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failure_of([&] { files.open_for_input(c.name, c.number); }), c.failure)
            << c.name << " as " << c.number;
        for (int number : {1, 255}) EXPECT_EQ(files.channel(number), nullptr) << c.name;
    }
}

TEST_F(TextFiles, AnOpenNumberStaysAsItWas) {
    file("SONG.TXT", "first\r\nsecond\r\n");
    file("OTHER.TXT", "other\r\n");
    files.open_for_input("song.txt   ", 1);
    EXPECT_EQ(files.read_file_line(1), "first");
    // The number is found in use before the file is looked for and before COM1: is turned down, so
    // these names all give one answer. A wildcard is reported sooner, as the check after the loop
    // shows.
    for (const char* name : {"other.txt", "song.txt", "missing.txt", "COM1:", "KYBD:"}) {
        EXPECT_EQ(failure_of([&] { files.open_for_input(name, 1); }), FailureNumber::FileAlreadyOpen) << name;
    }
    EXPECT_EQ(failure_of([&] { files.open_for_input("other*", 1); }), FailureNumber::BadFileName);
    EXPECT_EQ(files.read_file_line(1), "second");
    files.close_channel(1);
    // Closing a number that is not open does nothing, even one outside 1 to 255.
    files.close_channel(1);
    files.close_channel(0);
    files.close_channel(999);
    files.open_for_input("other.txt", 1);
    EXPECT_EQ(files.read_file_line(1), "other");
}

TEST_F(TextFiles, NumbersThatAreNotOpen) {
    for (int number : {0, 1, 255, 256, -1}) {
        EXPECT_EQ(failure_of([&] { files.read_file_line(number); }), FailureNumber::BadFileNameOrNumber) << number;
        EXPECT_EQ(failure_of([&] { files.at_end_of_file(number); }), FailureNumber::BadFileNameOrNumber) << number;
    }
}

// Neither an extension nor a directory in front hides the device. It has no byte to give, so the
// end test says -1 straight after the open.
TEST_F(TextFiles, NulIsADeviceWithNoData) {
    for (const char* name : {"NUL", "nul.txt", "songs\\nul"}) {
        directory("SONGS");
        files.open_for_input(name, 1);
        EXPECT_TRUE(files.channel(1)->is_device) << name;
        EXPECT_EQ(files.at_end_of_file(1), -1) << name;
        EXPECT_EQ(failure_of([&] { files.read_file_line(1); }), FailureNumber::InputPastEndOfFile);
        files.close_channel(1);
    }
}

TEST_F(TextFiles, KybdAndConReadTheKeyboard) {
    for (const char* name : {"KYBD:", "kybd:any options", "CON"}) {
        pc().keyboard.type("la\x1A");
        pc().keyboard.press(vm::keys::enter);
        pc().keyboard.type("x");
        files.open_for_input(name, 1);
        EXPECT_TRUE(files.channel(1)->is_device) << name;
        EXPECT_EQ(files.channel(1)->buffer.size(), 1u) << "a device is read a byte at a time";
        EXPECT_EQ(files.read_file_line(1), "la\x1A") << name << ": 1Ah is a byte like any other from a device";
        // After the CR the reader takes one more key to see whether it is a LF. Here it is x,
        // which is kept for the next line, so the end test below answers 0 with no key pending.
        EXPECT_EQ(pc().keyboard.pending(), 0u) << name << ": the key after the line end was taken and kept";
        EXPECT_EQ(files.at_end_of_file(1), 0);
        // Closing drops the kept x; otherwise the next round would read it in front of "la".
        files.close_channel(1);
    }
}

// Where a reader stopped in its file: counted from each open, the line
// that fails to be read included, and kept once the channel is closed.
TEST_F(TextFiles, LinesReadAreCountedFromEachOpen) {
    // The three lines end in three ways, by CR LF, by a lone CR and by the end of the file, and
    // each adds one to the count.
    file("COUNT.TXT", "one\r\ntwo\rthree");
    EXPECT_EQ(files.lines_read(1), 0u);
    files.open_for_input("count.txt", 1);
    files.read_file_line(1);
    files.read_file_line(1);
    EXPECT_EQ(files.lines_read(1), 2u);
    files.read_file_line(1);
    EXPECT_EQ(failure_of([&] { files.read_file_line(1); }), FailureNumber::InputPastEndOfFile);
    EXPECT_EQ(files.lines_read(1), 3u) << "reading past the end reads no line";
    files.close_channel(1);
    EXPECT_EQ(files.lines_read(1), 3u);
    EXPECT_EQ(files.lines_read(2), 0u);
    files.open_for_input("count.txt", 1);
    EXPECT_EQ(files.lines_read(1), 0u);

    // 40000 bytes without a line end are over the length limit, so the read fails. It still counts
    // as a line, unlike a read at the end of the file.
    file("LONG.TXT", std::string(40000, 'x'));
    files.open_for_input("long.txt", 2);
    failure_of([&] { files.read_file_line(2); });  // a test failure if the line were read
    EXPECT_EQ(files.lines_read(2), 1u) << "the line that could not be read";
}

}  // namespace
