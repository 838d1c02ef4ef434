/*
 * Packs a calendar time into the two 16-bit words of a directory entry. A host time is first made
 * local, and years that the date's seven bits cannot hold are replaced before packing.
 */
#include "machine/drive/dos_date_time.h"

namespace machine {

namespace {

constexpr int first_year = 1980;
constexpr int last_year = 2107;
constexpr int tm_year_base = 1900;

constexpr DosDateTime pack(int year, int month, int day, int hour, int minute, int second) {
    return {static_cast<std::uint16_t>(hour << 11 | minute << 5 | second / 2),
            static_cast<std::uint16_t>((year - first_year) << 9 | month << 5 | day)};
}

constexpr DosDateTime earliest = pack(first_year, 1, 1, 0, 0, 0);
// The seconds field counts in twos, so 58 is the last value it can show, stored as 29.
constexpr DosDateTime latest = pack(last_year, 12, 31, 23, 59, 58);

}  // namespace

DosDateTime dos_date_time(const std::tm& local) {
    int year = local.tm_year + tm_year_base;
    if (year < first_year) return earliest;
    if (year > last_year) return latest;
    // A leap second counts as the last step of its minute.
    int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    return pack(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, second);
}

DosDateTime dos_date_time(std::time_t host_time) {
    std::tm local{};
    if (::localtime_r(&host_time, &local) == nullptr) return earliest;
    return dos_date_time(local);
}

}  // namespace machine
