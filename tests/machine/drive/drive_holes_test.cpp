#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/dos_services.h"
#include "support/drive_fixture.h"

namespace {

// A piece of a file: bytes written, or a hole of that many NULs.
struct Piece {
    std::string data;
    std::size_t hole = 0;
};

struct HoleCase {
    const char* name;
    std::vector<Piece> pieces;
};

class DriveHoles : public testing_support::DriveTest, public ::testing::WithParamInterface<HoleCase> {
protected:
    // Writes the pieces as a sparse file; the bytes it holds.
    std::string sparse_file(const char* name) {
        file(name);
        int fd = ::open((root() / name).c_str(), O_WRONLY);
        std::string expected;
        for (const Piece& piece : GetParam().pieces) {
            if (!piece.data.empty()) {
                EXPECT_EQ(::pwrite(fd, piece.data.data(), piece.data.size(), static_cast<off_t>(expected.size())),
                          static_cast<ssize_t>(piece.data.size()));
            }
            expected += piece.data;
            expected.append(piece.hole, '\0');
        }
        EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(expected.size())), 0);
        ::close(fd);
        return expected;
    }
};

constexpr std::size_t mib = std::size_t{1024} * 1024;

// Read through the drive, 512 bytes a call as a channel reads, every file
// is what it holds: its holes as NULs, the data before and after them, and
// its end where it ends.
TEST_P(DriveHoles, ReadsWhatTheFileHolds) {
    std::string expected = sparse_file("SPARSE.TXT");
    auto handle = dos().open_file("SPARSE.TXT", 0);
    ASSERT_TRUE(handle.ok());
    std::string read;
    std::vector<std::uint8_t> buffer(512);
    for (;;) {
        auto got = dos().read_file(handle.value(), buffer);
        ASSERT_TRUE(got.ok());
        if (got.value() == 0) break;
        read.append(buffer.begin(), buffer.begin() + got.value());
    }
    ASSERT_EQ(read.size(), expected.size());
    EXPECT_TRUE(read == expected) << "the bytes differ";
    EXPECT_EQ(dos().read_file(handle.value(), buffer).value(), 0) << "and it stays at its end";
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DriveHoles,
    ::testing::Values(
        HoleCase{"AllHole", {{"", 40 * mib}}}, HoleCase{"HoleThenData", {{"", 20 * mib}, {"var:\r\n"}}},
        HoleCase{"DataHoleData", {{"var:\r\n", 3 * mib + 7}, {"music:\r\n", 0}}},
        HoleCase{"DataThenHole", {{"var:\r\nmusic:\r\n", 17 * mib}}},
        HoleCase{"WrittenNulsAroundAHole", {{std::string(3 * mib, '\0'), 5 * mib}, {std::string(1000, '\0') + "x", 1}}},
        HoleCase{"NulsThenText", {{std::string(700, '\0') + "var:"}}},
        HoleCase{"TextAmongWrittenNuls", {{std::string(100000, '\0') + "var:" + std::string(300000, '\0') + "x\r\n"}}}),
    [](const ::testing::TestParamInfo<HoleCase>& param_info) { return std::string(param_info.param.name); });

// The file changes while it is read: what is written into a hole, and what
// is added at its end, is read once the reading gets there.
using DriveHoleWritten = testing_support::DriveTest;

TEST_F(DriveHoleWritten, ReadsWhatIsWrittenIntoAHoleAheadOfTheReading) {
    file("GROWS.TXT");
    std::string path = (root() / "GROWS.TXT").string();
    ASSERT_EQ(::truncate(path.c_str(), 64 * mib), 0);
    auto handle = dos().open_file("GROWS.TXT", 0);
    ASSERT_TRUE(handle.ok());
    std::vector<std::uint8_t> buffer(512);
    ASSERT_EQ(dos().read_file(handle.value(), buffer).value(), 512);
    int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_EQ(::pwrite(fd, "late", 4, 48 * mib), 4);
    ASSERT_EQ(::pwrite(fd, "end", 3, 64 * mib), 3);
    ::close(fd);
    std::string tail;
    std::size_t read = 512;
    for (;;) {
        auto got = dos().read_file(handle.value(), buffer);
        ASSERT_TRUE(got.ok());
        if (got.value() == 0) break;
        if (read + got.value() > 48 * mib && read < 48 * mib + 4)
            tail.append(buffer.begin(), buffer.begin() + got.value());
        read += got.value();
    }
    EXPECT_EQ(read, 64 * mib + 3);
    EXPECT_NE(tail.find("late"), std::string::npos);
}

}  // namespace
