#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "machine/dos_services.h"
#include "support/drive_fixture.h"

namespace {

class DriveInfo : public testing_support::DriveTest {};

TEST_F(DriveInfo, IsDriveCOfDosFive) {
    EXPECT_EQ(dos().current_drive(), 2);
    EXPECT_EQ(dos().version().major, 5);
    EXPECT_EQ(dos().version().minor, 0);
}

// The free space the host reports to the user, in bytes.
std::uint64_t host_free_bytes(const std::filesystem::path& directory) {
    struct statvfs host {};
    EXPECT_EQ(::statvfs(directory.c_str(), &host), 0);
    return static_cast<std::uint64_t>(host.f_bavail) * host.f_frsize;
}

TEST_F(DriveInfo, GivesTheFreeSpaceTheUserHasExactly) {
    for (std::uint8_t drive : {0, 3}) {  // the current drive, C:
        // Other tests write to the same disk meanwhile, so the figures can
        // move between the readings: the drive must give the host's figure
        // exactly on some reading around which it held still.
        bool matched = false;
        for (int attempt = 0; attempt < 1000 && !matched; ++attempt) {
            std::uint64_t before = host_free_bytes(root());
            auto space = dos().disk_free_space(drive);
            std::uint64_t after = host_free_bytes(root());
            ASSERT_TRUE(space.ok());
            const machine::DiskFreeSpace& s = space.value();
            ASSERT_NE(s.sectors_per_cluster, machine::invalid_drive_reply);
            std::uint64_t given = s.available_clusters * s.sectors_per_cluster * s.bytes_per_sector;
            matched = before == after && given == before;
        }
        EXPECT_TRUE(matched) << "the drive never gave the host's free space of drive " << +drive;
    }
}

TEST_F(DriveInfo, KnowsNoOtherDrive) {
    for (std::uint8_t drive : {1, 2, 4, 26, 255}) {  // A:, B:, D:, Z:, beyond
        EXPECT_EQ(dos().disk_free_space(drive).value().sectors_per_cluster, machine::invalid_drive_reply) << +drive;
        EXPECT_EQ(dos().current_directory(drive).error().code, machine::dos_error::invalid_drive) << +drive;
    }
    for (std::uint8_t drive : {0, 3}) EXPECT_EQ(dos().current_directory(drive).value(), "") << "the root";
}

}  // namespace
