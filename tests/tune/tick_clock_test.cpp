#include "tune/tick_clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/speaker_record.h"
#include "support/tune_file.h"
#include "tune/tune_run.h"

namespace {

using Heard = SpeakerRecord::Change;

constexpr std::uint64_t tick = 65536;

// Token k sounds from tick k on, the first one whole; equal divisors in a
// row are one tone; the clock moves a tick at a time and only when the
// player waits, never through idle polls.
TEST(TickClock, TokenKSoundsFromTickKAndTheClockJumpsFromTickToTick) {
    TuneFile file(dos_lines({"var:", "A=1355", "P=0", "music:", "A,A,P", "2000,677,1"}));
    SpeakerRecord listener;
    tune::TuneOutcome outcome = tune::TuneRun(file.path(), &listener).run();
    ASSERT_TRUE(outcome.played());
    EXPECT_EQ(outcome.ticks, 6u);
    EXPECT_EQ(outcome.end_clocks, 6 * tick);
    EXPECT_EQ(listener.changes, (std::vector<Heard>{{0, true, 1355},
                                                    {2 * tick, false, 0},
                                                    {3 * tick, true, 2000},
                                                    {4 * tick, true, 677},
                                                    {5 * tick, false, 0}}));
    EXPECT_EQ(listener.times, (std::vector<std::uint64_t>{tick, 2 * tick, 3 * tick, 4 * tick, 5 * tick, 6 * tick}));
}

TEST(TickClock, AReadAfterAWriteIsNoWait) {
    tune::TickClock clock(nullptr);
    machine::ClockedPorts ports(clock, {});
    EXPECT_EQ(ports.tick_byte(), 0) << "the first read is no wait";
    EXPECT_EQ(ports.tick_byte(), 1);
    ports.in(machine::system_control_port);
    EXPECT_EQ(ports.tick_byte(), 2) << "a port read changes nothing";
    ports.out(machine::system_control_port, 0x03);
    EXPECT_EQ(ports.tick_byte(), 2);
    EXPECT_EQ(ports.now(), 2 * tick);
    // The tick byte wraps as the BIOS count's low byte does.
    for (int i = 0; i < 254; ++i) ports.tick_byte();
    EXPECT_EQ(ports.tick_byte(), 1);
}

}  // namespace
