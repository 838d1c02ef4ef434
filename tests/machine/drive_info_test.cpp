/*
 * Compares what the DOS services tell of drives with the host's own figures. Drives are numbered
 * in two ways: current_drive counts from 0, so C: is 2, while the calls that take a drive use 0
 * for the current one and 3 for C:.
 */
#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include "drive_fixture.h"
#include "machine/dos_services.h"

namespace {

class DriveInfo : public testing_support::DriveTest {};

TEST_F(DriveInfo, IsDriveCOfDosFive) {
    EXPECT_EQ(dos().current_drive(), 2);
    EXPECT_EQ(dos().version().major, 5);
    EXPECT_EQ(dos().version().minor, 0);
}

TEST_F(DriveInfo, GivesTheFreeSpaceTheUserHasExactly) {
    struct statvfs host {};
    ASSERT_EQ(::statvfs(root().c_str(), &host), 0);
    for (std::uint8_t drive : {0, 3}) {  // the current drive, C:
        auto space = dos().disk_free_space(drive);
        ASSERT_TRUE(space.ok());
        const machine::DiskFreeSpace& s = space.value();
        EXPECT_NE(s.sectors_per_cluster, machine::invalid_drive_reply);
        EXPECT_EQ(s.available_clusters * s.sectors_per_cluster * s.bytes_per_sector,
                  static_cast<std::uint64_t>(host.f_bavail) * host.f_frsize);
    }
}

TEST_F(DriveInfo, KnowsNoOtherDrive) {
    for (std::uint8_t drive : {1, 2, 4, 26, 255}) {  // A:, B:, D:, Z:, beyond
        // A wrong drive shows in two ways: disk_free_space still yields a value, marked in
        // sectors_per_cluster, while current_directory fails with an error.
        EXPECT_EQ(dos().disk_free_space(drive).value().sectors_per_cluster, machine::invalid_drive_reply) << +drive;
        EXPECT_EQ(dos().current_directory(drive).error().code, machine::dos_error::invalid_drive) << +drive;
    }
    for (std::uint8_t drive : {0, 3}) EXPECT_EQ(dos().current_directory(drive).value(), "") << "the root";
}

}  // namespace
