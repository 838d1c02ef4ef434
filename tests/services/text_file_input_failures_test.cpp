/*
 * Checks which failure number the text file reader raises when DOS reports an error, using a fake
 * DOS that is told in advance what to refuse. A test plants a file or an error code, opens
 * song.txt as channel 1, provokes the failure and compares the number raised. It then looks at
 * what is left behind: whether the channel still exists and whether a handle is still open. The
 * loops reuse channel 1, so a round has to leave it closed.
 */
#include <gtest/gtest.h>

#include <string>

#include "failure_of.h"
#include "services/failure.h"
#include "services/text_file_input.h"
#include "support/fake_dos.h"

namespace {

using machine::CriticalError;
using machine::DosError;
using services::FailureNumber;
using testing_support::failure_of;
using testing_support::FakeDos;
using testing_support::FakeFile;

constexpr std::uint16_t access_denied = machine::dos_error::access_denied;
constexpr std::uint16_t sharing = machine::dos_error::sharing_violation;
constexpr std::uint16_t lock = machine::dos_error::lock_violation;
// The critical code alone does not settle the failure: 2 with false gives DiskNotReady, while 2
// with true gives DeviceTimeout in the open table below.
const DosError not_ready{0x15, CriticalError{2, false}};

// The failures DOS reports that a real drive does not readily give.
class ChannelFailures : public ::testing::Test {
protected:
    // The key is the full name that song.txt qualifies to. Adding again replaces the file, which
    // lets a loop script a new error under the same name.
    void add(FakeFile file) { dos.files["C:\\MUSIC\\SONG.TXT"] = std::move(file); }
    void open() { files.open_for_input("song.txt", 1); }

    FakeDos dos;
    services::TextFileInput files{dos};
};

struct DosTrouble {
    const char* what;
    DosError error;
    // Refines access_denied from DOS 3 on: with sharing_violation here the failure is
    // PermissionDenied on DOS 5 but PathFileAccessError on DOS 2.
    std::uint16_t extended = 0;
    std::uint8_t version = 5;
    FailureNumber failure;
};

TEST_F(ChannelFailures, OpenErrorCodes) {
    // invalid_drive has no failure of its own here and ends as FileNotFound. Three rows share the
    // code 0x53, so it is the critical error beside it that tells PermissionDenied from
    // DeviceTimeout.
    const DosTrouble cases[] = {
        {"file not found", {machine::dos_error::file_not_found}, 0, 5, FailureNumber::FileNotFound},
        {"path not found", {machine::dos_error::path_not_found}, 0, 5, FailureNumber::PathNotFound},
        {"too many files", {machine::dos_error::too_many_open_files}, 0, 5, FailureNumber::TooManyFiles},
        {"access denied", {access_denied}, access_denied, 5, FailureNumber::PathFileAccessError},
        {"sharing violation", {access_denied}, sharing, 5, FailureNumber::PermissionDenied},
        {"lock violation", {access_denied}, lock, 3, FailureNumber::PermissionDenied},
        {"sharing on DOS 2", {access_denied}, sharing, 2, FailureNumber::PathFileAccessError},
        {"another code", {machine::dos_error::invalid_drive}, 0, 5, FailureNumber::FileNotFound},
        {"not ready", not_ready, 0, 5, FailureNumber::DiskNotReady},
        {"critical sharing", {0x53, CriticalError{0x0C, false}}, sharing, 5, FailureNumber::PermissionDenied},
        {"write-protected", {0x53, CriticalError{0, false}}, 0, 5, FailureNumber::PermissionDenied},
        {"device not ready", {0x53, CriticalError{2, true}}, 0, 5, FailureNumber::DeviceTimeout},
    };
    for (const auto& c : cases) {
        dos.open_error = c.error;
        dos.extended = c.extended;
        dos.dos_version.major = c.version;
        EXPECT_EQ(failure_of([&] { open(); }), c.failure) << c.what;
        EXPECT_EQ(files.channel(1), nullptr) << c.what;
    }
    EXPECT_EQ(dos.opened_names.back(), "C:\\MUSIC\\SONG.TXT") << "the qualified name is opened";
}

TEST_F(ChannelFailures, ReadErrorsLeaveTheChannelOpen) {
    const DosTrouble cases[] = {
        {"disk", {access_denied}, 0, 5, FailureNumber::PathFileAccessError},
        {"disk, sharing", {access_denied}, sharing, 5, FailureNumber::PermissionDenied},
        {"disk, lock on DOS 2", {access_denied}, lock, 2, FailureNumber::PathFileAccessError},
        {"disk, not ready", not_ready, 0, 5, FailureNumber::DiskNotReady},
        {"disk, read fault", {0x53, CriticalError{0x0B, false}}, 0, 5, FailureNumber::DeviceIoError},
    };
    for (bool device : {false, true}) {
        for (const auto& c : cases) {
            add({.device = device, .read_error = c.error});
            dos.extended = c.extended;
            dos.dos_version.major = c.version;
            open();
            // Any failure of a device's read is an I/O error, unless it was critical.
            auto expected = device && !c.error.critical ? FailureNumber::DeviceIoError : c.failure;
            EXPECT_EQ(failure_of([&] { files.read_file_line(1); }), expected) << c.what << ", device " << device;
            // The end test has to read ahead to answer, so it meets the same error as the read
            // did.
            EXPECT_EQ(failure_of([&] { files.at_end_of_file(1); }), expected) << c.what << ", device " << device;
            ASSERT_NE(files.channel(1), nullptr);
            files.close_channel(1);
        }
    }
}

TEST_F(ChannelFailures, AFailedCloseStillRemovesTheChannel) {
    const DosTrouble cases[] = {
        {"disk", {access_denied}, 0, 5, FailureNumber::PathFileAccessError},
        {"disk, sharing", {access_denied}, sharing, 5, FailureNumber::PermissionDenied},
        {"disk, not ready", not_ready, 0, 5, FailureNumber::DiskNotReady},
    };
    for (bool device : {false, true}) {
        for (const auto& c : cases) {
            add({.device = device, .close_error = c.error});
            dos.extended = c.extended;
            // Number 1 is free again in each round because the failed close has already removed
            // the channel.
            open();
            // The device rule of reading holds for closing too: access_denied becomes
            // DeviceIoError, while not_ready is critical and stays DiskNotReady.
            auto expected = device && !c.error.critical ? FailureNumber::DeviceIoError : c.failure;
            EXPECT_EQ(failure_of([&] { files.close_channel(1); }), expected) << c.what << ", device " << device;
            EXPECT_EQ(files.channel(1), nullptr) << c.what;
            EXPECT_TRUE(dos.open_handles().empty());
        }
    }
}

// Channels 1 and 3 share the file whose close fails, with a good one between them. If closing
// stopped at the first failure, a later channel would stay open.
TEST_F(ChannelFailures, ClosingAllClosesEveryChannelBeforeRaising) {
    add({.close_error = DosError{access_denied}});
    dos.files["C:\\MUSIC\\OTHER.TXT"] = {};
    open();
    files.open_for_input("other.txt", 2);
    files.open_for_input("song.txt", 3);
    EXPECT_EQ(failure_of([&] { files.close_all_channels(); }), FailureNumber::PathFileAccessError);
    for (int number : {1, 2, 3}) EXPECT_EQ(files.channel(number), nullptr) << number;
    EXPECT_TRUE(dos.open_handles().empty());
    files.close_all_channels();  // nothing left to close
}

TEST_F(ChannelFailures, DevicesAreSwitchedToRawModeAndReadAByteAtATime) {
    add({.content = "ab\r\n", .device = true});
    open();
    EXPECT_EQ(dos.raw_mode_words, std::vector<std::uint16_t>{0xA4}) << "raw mode, the high byte 0";
    EXPECT_EQ(files.read_file_line(1), "ab");
    for (auto size : dos.read_sizes) EXPECT_EQ(size, 1u);
    files.close_channel(1);

    dos.read_sizes.clear();
    add({.content = "ab\r\n"});
    open();
    EXPECT_TRUE(dos.raw_mode_words.size() == 1) << "a disk file stays as it is";
    EXPECT_EQ(files.read_file_line(1), "ab");
    // The four bytes arrive in one block read with the line end among them, so no second read
    // follows.
    EXPECT_EQ(dos.read_sizes, std::vector<std::size_t>{512});
}

TEST_F(ChannelFailures, ADeviceThatWillNotSwitchIsNotOpened) {
    // Carries a whole fake file, since these errors are set on the file and not on the fake DOS.
    struct Refusal {
        const char* what;
        FakeFile file;
        FailureNumber failure;
    };
    const Refusal cases[] = {
        {"raw mode refused", {.device = true, .raw_mode_error = DosError{1}}, FailureNumber::DeviceIoError},
        {"raw mode, device not ready",
         {.device = true, .raw_mode_error = DosError{0x53, CriticalError{2, true}}},
         FailureNumber::DeviceTimeout},
        {"no device information", {.device_information_error = DosError{6}}, FailureNumber::DeviceIoError},
    };
    for (const auto& c : cases) {
        add(c.file);
        EXPECT_EQ(failure_of([&] { open(); }), c.failure) << c.what;
        EXPECT_EQ(files.channel(1), nullptr) << c.what;
        EXPECT_TRUE(dos.open_handles().empty()) << c.what << ": the handle is closed with it";
    }
}

TEST_F(ChannelFailures, LinesOf32767BytesCannotBeRead) {
    for (bool device : {false, true}) {
        std::string longest(services::line_length_limit - 1, 'x');
        std::string content = longest;
        // The second line is exactly as long as the limit, one byte more than can be read. The
        // last one is 40004 bytes with no line end.
        content.append("\r\n").append(longest).append("y\r\nnext").append(40000, 'z');
        add({.content = content, .device = device});
        open();
        EXPECT_EQ(files.read_file_line(1), longest);
        EXPECT_EQ(failure_of([&] { files.read_file_line(1); }), FailureNumber::IllegalFunctionCall);
        // The failed read stopped after the y, so the CR LF of that line is still there and reads
        // as an empty line.
        EXPECT_EQ(files.read_file_line(1), "") << "the bytes taken are lost, the channel goes on after them";
        EXPECT_EQ(failure_of([&] { files.read_file_line(1); }), FailureNumber::IllegalFunctionCall);
        // The failed read took as many bytes as the limit, "next" among them, so z bytes alone
        // remain: with a limit of 32767 that is 40004 - 32767 = 7237. The end of the file ends
        // this line.
        EXPECT_EQ(files.read_file_line(1), std::string(40004 - services::line_length_limit, 'z'));
        EXPECT_EQ(files.at_end_of_file(1), -1);
        files.close_channel(1);
    }
}

}  // namespace
