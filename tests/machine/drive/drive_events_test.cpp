#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "machine/drive/drive_c.h"
#include "machine/drive/pending_events.h"
#include "support/drive_fixture.h"

namespace {

// Counts how often the drive looks for what is pending.
class CountedEvents : public machine::PendingEvents {
public:
    void act() override { ++acts; }
    std::size_t acts = 0;
};

constexpr std::size_t big = 2000;

// A directory too large to go through without looking up now and then.
class DriveEvents : public testing_support::DriveTest {
protected:
    DriveEvents() {
        for (std::size_t at = 0; at < big; ++at) file("Big/entry number " + std::to_string(at) + ".txt");
        file("Big/plain.txt", std::string(big * 512, '\0'));
    }
};

struct LongWork {
    const char* what;
    std::function<void(machine::DriveC&)> run;
};

// Each is as long as the directory or the file: pending events are looked
// at no less often than once an entry, or once a 512-byte read.
TEST_F(DriveEvents, LongWorkLooksAtPendingEventsAsItGoes) {
    const LongWork works[] = {
        {"a search of the directory, every entry taken",
         [](machine::DriveC& drive) {
             machine::SearchRecord record;
             drive.set_transfer_address(&record);
             for (bool more = drive.find_first("BIG\\*.*", 0).ok(); more; more = drive.find_next().ok()) {
             }
             drive.set_transfer_address(nullptr);
         }},
        {"a search for one entry", [](machine::DriveC& drive) { drive.find_first("BIG\\PLAIN.TXT", 0); }},
        {"an open through the directory",
         [](machine::DriveC& drive) {
             auto handle = drive.open_file("BIG\\PLAIN.TXT", 0);
             ASSERT_TRUE(handle.ok());
             drive.close_file(handle.value());
         }},
        {"a file of NULs read to its end",
         [](machine::DriveC& drive) {
             auto handle = drive.open_file("BIG\\PLAIN.TXT", 0);
             ASSERT_TRUE(handle.ok());
             std::array<std::uint8_t, 512> buffer{};
             while (drive.read_file(handle.value(), buffer).value() != 0) {
             }
             drive.close_file(handle.value());
         }},
    };
    for (const LongWork& work : works) {
        CountedEvents events;
        machine::DriveC drive(machine::hold_directory(root().c_str()), pc().keyboard, events);
        work.run(drive);
        EXPECT_GE(events.acts, big) << work.what;
    }
}

}  // namespace
