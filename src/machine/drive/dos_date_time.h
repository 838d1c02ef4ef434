#pragma once

#include <cstdint>
#include <ctime>

namespace machine {

// A time stamp as a directory entry holds it: the time in two-second steps,
// the date from 1980 on.
struct DosDateTime {
    std::uint16_t time = 0;  // hour << 11 | minute << 5 | second / 2
    std::uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day

    friend bool operator==(const DosDateTime&, const DosDateTime&) = default;
};

// Times before 1980 or after 2107 cannot be held and become the nearest
// that can.
DosDateTime dos_date_time(const std::tm& local);

// A host time stamp in local time, as DOS kept its clock.
DosDateTime dos_date_time(std::time_t host_time);

}  // namespace machine
