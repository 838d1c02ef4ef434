/*
 * Checks how a broken-down local time is packed into the two 16-bit words of a DOS directory
 * stamp. Each case gives calendar fields as people write them, and the test turns them into a
 * std::tm before comparing both words.
 */
#include "machine/drive/dos_date_time.h"

#include <gtest/gtest.h>

namespace {

struct StampCase {
    int year, month, day, hour, minute, second;
    machine::DosDateTime stamp;
};

class DosStamp : public ::testing::TestWithParam<StampCase> {};

TEST_P(DosStamp, PacksLocalTime) {
    const StampCase& c = GetParam();
    // std::tm counts months from 0 and years from 1900, hence the two subtractions.
    std::tm local{.tm_sec = c.second,
                  .tm_min = c.minute,
                  .tm_hour = c.hour,
                  .tm_mday = c.day,
                  .tm_mon = c.month - 1,
                  .tm_year = c.year - 1900};
    machine::DosDateTime stamp = machine::dos_date_time(local);
    EXPECT_EQ(stamp.time, c.stamp.time) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(stamp.date, c.stamp.date) << c.year << "-" << c.month << "-" << c.day;
}

// For 2024-02-29 13:45:58 the date is 44 << 9 | 2 << 5 | 29 = 0x585D, with years counted from
// 1980, and the time is 13 << 11 | 45 << 5 | 29 = 0x6DBD.
INSTANTIATE_TEST_SUITE_P(Times, DosStamp,
                         ::testing::Values(StampCase{1980, 1, 1, 0, 0, 0, {0x0000, 0x0021}},
                                           StampCase{2024, 2, 29, 13, 45, 58, {0x6DBD, 0x585D}},
                                           StampCase{2024, 2, 29, 13, 45, 59, {0x6DBD, 0x585D}},  // two-second steps
                                           StampCase{1999, 12, 31, 23, 59, 59, {0xBF7D, 0x279F}},
                                           StampCase{2000, 1, 1, 0, 0, 60, {0x001D, 0x2821}},  // a leap second
                                           StampCase{2107, 12, 31, 23, 59, 59, {0xBF7D, 0xFF9F}},
                                           // Out of range: the nearest time a directory entry can hold.
                                           StampCase{1979, 12, 31, 23, 59, 59, {0x0000, 0x0021}},
                                           StampCase{1970, 1, 1, 0, 0, 0, {0x0000, 0x0021}},
                                           StampCase{2108, 1, 1, 0, 0, 0, {0xBF7D, 0xFF9F}}));

}  // namespace
