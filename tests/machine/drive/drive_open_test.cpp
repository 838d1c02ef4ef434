/*
 * Exercises opening, reading and closing through the DOS services on a small tree of files, along
 * with the handle numbers, error codes and device words that go with them. Most tests go through
 * the fixture's services, which keep the last error between calls, so the checks of the extended
 * error must directly follow the call that failed. The devices NUL and CON are opened by name like
 * files, and CON takes its bytes from the virtual keyboard's queue, which has to be filled before
 * the read. One test builds its own drive to do without a keyboard.
 */
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/dos_services.h"
#include "machine/drive/drive_c.h"
#include "machine/no_keyboard.h"
#include "machine/virtual/virtual_keyboard.h"
#include "support/drive_fixture.h"

namespace {

using namespace std::string_literals;
namespace code = machine::dos_error;

class DriveOpen : public testing_support::DriveTest {
protected:
    DriveOpen() {
        file("Songs/Tune.txt", "la la");
        directory("Songs/More");
        file("top.txt", "top");
    }
};

// DriveTest already brings the test base class, so parameters are added through
// WithParamInterface; TestWithParam would bring a second one.
class DriveSpelling : public DriveOpen, public ::testing::WithParamInterface<std::string> {};

TEST_P(DriveSpelling, FindsTheFileThroughItsDirectoriesInAnyCase) {
    EXPECT_EQ(contents(GetParam()), "la la") << GetParam();
}

// The suffix s keeps the bytes after the NUL in the parameter, so it is left to the drive to end
// the name there.
INSTANTIATE_TEST_SUITE_P(Names, DriveSpelling,
                         ::testing::Values("C:\\SONGS\\TUNE.TXT", "songs\\tune.txt", "C:/Songs/Tune.Txt",
                                           "\\SONGS\\TUNE.TXT", "c:songs/tune.txt", "SONGS\\.\\TUNE.TXT",
                                           ".\\SONGS\\TUNE.TXT", "SONGS\\MORE\\..\\TUNE.TXT",
                                           "C:\\SONGS\\TUNE.TXT\0junk"s,
                                           "SONGS\\TUNE.TXTS"));  // cut to 8 and 3 as DOS cuts a name

struct ErrorCase {
    std::string name;
    std::uint16_t code;
};

class DriveOpenError : public DriveOpen, public ::testing::WithParamInterface<ErrorCase> {};

// The same code must come back twice: from the call itself and from the extended error asked for
// afterwards.
TEST_P(DriveOpenError, SaysWhyNot) {
    EXPECT_EQ(open_error(GetParam().name), GetParam().code) << GetParam().name;
    EXPECT_EQ(dos().extended_error(), GetParam().code) << GetParam().name;
}

// What is missing decides the code. If the last part of the path does not exist, the file is not
// found; if a part before it is missing or is no directory, the path is not found. This holds for
// devices too, so NUL needs an existing directory in front of it.
INSTANTIATE_TEST_SUITE_P(
    Names, DriveOpenError,
    ::testing::Values(
        ErrorCase{"MISSING.TXT", code::file_not_found}, ErrorCase{"SONGS\\MISSING.TXT", code::file_not_found},
        ErrorCase{"NODIR\\TUNE.TXT", code::path_not_found}, ErrorCase{"SONGS\\NODIR\\TUNE.TXT", code::path_not_found},
        ErrorCase{"TOP.TXT\\TUNE.TXT", code::path_not_found},  // a file is no directory
        ErrorCase{"SONGS\\\\TUNE.TXT", code::path_not_found}, ErrorCase{"Q:\\TOP.TXT", code::path_not_found},
        ErrorCase{"\\\\SERVER\\TOP.TXT", code::path_not_found}, ErrorCase{"NODIR\\NUL", code::path_not_found},
        // A directory cannot be opened.
        ErrorCase{"SONGS", code::access_denied}, ErrorCase{"C:\\SONGS\\MORE", code::access_denied},
        ErrorCase{"SONGS\\", code::access_denied}, ErrorCase{"C:\\", code::access_denied},
        ErrorCase{"SONGS\\..", code::access_denied}, ErrorCase{"", code::access_denied},
        // Wildcards name no file.
        ErrorCase{"T?P.TXT", code::file_not_found}, ErrorCase{"*.*", code::file_not_found}));

// The low bits of the mode ask for access, 1 for writing and 2 for both, and are refused even for
// NUL. 0x40 sets only sharing bits and leaves the access at reading.
TEST_F(DriveOpen, OpensForReadingOnly) {
    EXPECT_EQ(open_error("TOP.TXT", 1), code::access_denied);
    EXPECT_EQ(open_error("TOP.TXT", 2), code::access_denied);
    EXPECT_EQ(open_error("NUL", 1), code::access_denied);
    EXPECT_EQ(open_error("TOP.TXT", 0x40), 0) << "sharing modes do not matter";
    EXPECT_EQ(contents("TOP.TXT"), "top");
}

// The count of bytes read has 16 bits, so a larger buffer is filled only to 65535. The second call
// goes on from there and gets the remaining 4465 of 70000.
TEST_F(DriveOpen, ReadsAtMostWhatOneCallCanCount) {
    file("big.dat", std::string(70000, 'b'));
    auto handle = dos().open_file("BIG.DAT", 0);
    ASSERT_TRUE(handle.ok());
    std::vector<std::uint8_t> buffer(100000);
    EXPECT_EQ(dos().read_file(handle.value(), buffer).value(), 65535);
    EXPECT_EQ(dos().read_file(handle.value(), buffer).value(), 70000 - 65535);
    EXPECT_EQ(dos().read_file(handle.value(), buffer).value(), 0);
    EXPECT_EQ(dos().read_file(handle.value(), buffer).value(), 0) << "and stays at the end";
}

TEST_F(DriveOpen, NumbersHandlesAndRefusesThoseNotOpen) {
    auto first = dos().open_file("TOP.TXT", 0);
    auto second = dos().open_file("SONGS\\TUNE.TXT", 0);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first.value(), 5) << "after the five standard handles";
    EXPECT_NE(first.value(), second.value());
    EXPECT_EQ(dos().device_information(first.value()).value(), 0x0042) << "a file on drive C:";
    // Three bytes, so that the read at the end stops inside "la la" and shows that closing and
    // reopening the other handle did not touch this one's position.
    std::array<std::uint8_t, 3> buffer{};
    EXPECT_TRUE(dos().close_file(first.value()).ok());
    EXPECT_EQ(dos().read_file(first.value(), buffer).error().code, code::invalid_handle);
    EXPECT_EQ(dos().extended_error(), code::invalid_handle);
    EXPECT_EQ(dos().close_file(first.value()).error().code, code::invalid_handle);
    EXPECT_EQ(dos().device_information(first.value()).error().code, code::invalid_handle);
    EXPECT_EQ(dos().set_device_information(first.value(), 0x20).error().code, code::invalid_handle);
    for (std::uint16_t standard = 0; standard < 5; ++standard) {
        EXPECT_EQ(dos().read_file(standard, buffer).error().code, code::invalid_handle) << standard;
    }
    EXPECT_EQ(dos().open_file("TOP.TXT", 0).value(), first.value()) << "a closed number is given out again";
    ASSERT_EQ(dos().read_file(second.value(), buffer).value(), 3);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "la ") << "the other handle kept its place";
}

// Lowers the process's own limit of open descriptors to 32, so 64 opens are more than enough to
// meet it. The loop only records the error: an assertion that failed here would leave the low
// limit in force for the tests that follow.
TEST_F(DriveOpen, RunsOutOfHandlesWhenTheHostDoes) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit few = saved;
    few.rlim_cur = 32;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    std::vector<std::uint16_t> opened;
    std::uint16_t error = 0;
    for (int k = 0; k < 64 && error == 0; ++k) {
        auto handle = dos().open_file("SONGS\\TUNE.TXT", 0);
        if (handle.ok()) opened.push_back(handle.value());
        else error = handle.error().code;
    }
    // The handles are closed and the limit is restored before anything is checked, and the final
    // read needs a free descriptor again.
    for (std::uint16_t handle : opened) dos().close_file(handle);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(error, code::too_many_open_files);
    EXPECT_EQ(contents("SONGS\\TUNE.TXT"), "la la") << "and has them again once they are closed";
}

TEST_F(DriveOpen, KeepsTheRawModeOfDevicesOnly) {
    auto file_handle = dos().open_file("TOP.TXT", 0);
    auto device = dos().open_file("CON", 0);
    ASSERT_TRUE(file_handle.ok() && device.ok());
    EXPECT_EQ(dos().set_device_information(file_handle.value(), 0x20).error().code, code::invalid_function);
    EXPECT_EQ(dos().set_device_information(device.value(), 0x1020).error().code, code::invalid_function)
        << "the high byte must be 0";
    // 0xF3 has bit 5 set, 0x00 has it clear, and the words read back, 0x80F3 and 0x80D3, differ in
    // just that bit. The other bits stay although the second call passes them all as 0.
    EXPECT_TRUE(dos().set_device_information(device.value(), 0x00F3).ok());
    EXPECT_EQ(dos().device_information(device.value()).value(), 0x80F3);
    EXPECT_TRUE(dos().set_device_information(device.value(), 0x0000).ok()) << "nothing but bit 5 changes";
    EXPECT_EQ(dos().device_information(device.value()).value(), 0x80D3);
}

class DriveNul : public DriveOpen, public ::testing::WithParamInterface<std::string> {};

// The name counts without its extension and in any case. A read returns 0 bytes at once, as at the
// end of a file.
TEST_P(DriveNul, IsADeviceWithNoDataInEveryDirectory) {
    auto handle = dos().open_file(GetParam(), 0);
    ASSERT_TRUE(handle.ok()) << GetParam();
    EXPECT_EQ(dos().device_information(handle.value()).value(), 0x8084);
    std::array<std::uint8_t, 1> buffer{};
    EXPECT_EQ(dos().read_file(handle.value(), buffer).value(), 0);
    EXPECT_TRUE(dos().close_file(handle.value()).ok());
}

INSTANTIATE_TEST_SUITE_P(Names, DriveNul,
                         ::testing::Values("NUL", "nul", "NUL.TXT", "C:\\SONGS\\NUL", "songs/more/Nul.x", "NUL."));

// Four keys give five bytes, because F1 takes two. Reading one byte at a time splits that pair, so
// its scan code must be kept for the next read. Enter arrives as a bare carriage return, and 0x1A
// is handed over as data and does not end the input.
TEST_F(DriveOpen, ReadsTheKeyboardThroughCon) {
    pc().keyboard.type("a");
    pc().keyboard.press(vm::keys::f1);
    pc().keyboard.press(vm::keys::enter);
    pc().keyboard.type("\x1A");
    auto handle = dos().open_file("C:\\SONGS\\CON.TXT", 0);
    ASSERT_TRUE(handle.ok());
    EXPECT_EQ(dos().device_information(handle.value()).value() & machine::device_info::character_device,
              machine::device_info::character_device);
    std::string read;
    std::array<std::uint8_t, 1> byte{};
    for (int k = 0; k < 5; ++k) {
        ASSERT_EQ(dos().read_file(handle.value(), byte).value(), 1);
        read += static_cast<char>(byte[0]);
    }
    EXPECT_EQ(read, "a\0\x3B\r\x1A"s) << "an extended key as 0 and its scan code";
    EXPECT_EQ(pc().keyboard.pending(), 0u);
}

// The first read takes a and b and leaves c. The second gets c and still wants another byte, so it
// goes back to the keyboard, whose queue is empty; the virtual keyboard throws there, which lets
// the test see the wait without hanging.
TEST_F(DriveOpen, WaitsForEveryByteAReadFromConAsksFor) {
    pc().keyboard.type("abc");
    auto handle = dos().open_file("CON", 0);
    std::array<std::uint8_t, 2> two{};
    ASSERT_EQ(dos().read_file(handle.value(), two).value(), 2);
    EXPECT_EQ(std::string(two.begin(), two.end()), "ab");
    EXPECT_THROW(dos().read_file(handle.value(), two), vm::NoMoreKeys) << "waits for a second key";
}

TEST_F(DriveOpen, ConWithoutAKeyboardHasEnded) {
    machine::NoKeyboard keyboard;
    machine::DriveC drive(root(), keyboard);
    auto handle = drive.open_file("CON", 0);
    ASSERT_TRUE(handle.ok());
    std::array<std::uint8_t, 1> byte{};
    EXPECT_EQ(drive.read_file(handle.value(), byte).value(), 0) << "the end of its data, not a wait";
}

}  // namespace
