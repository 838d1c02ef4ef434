/*
 * Drives a simulated PC through its clock, ports, keyboard, screen, streams and DOS calls,
 * checking what each test can observe. Time is a clock count, 65536 to a tick, that moves when the
 * program polls or waits, so results are exact and repeatable. Each test builds its own machine,
 * so no state passes between tests.
 */
#include "machine/virtual/virtual_machine.h"

#include <gtest/gtest.h>

namespace {

TEST(VirtualMachine, TimeMovesOneStepPerPoll) {
    vm::VirtualMachine pc({.start_clocks = 100, .poll_step_clocks = 10});
    pc.ports.tick_byte();
    pc.keyboard.key_waiting();
    EXPECT_EQ(pc.clock.now(), 120u);
    pc.ports.out(0x61, 3);
    pc.ports.in(0x61);
    EXPECT_EQ(pc.clock.now(), 120u) << "port accesses take no time";
    EXPECT_EQ(pc.ports.writes().back(), (machine::PortWrite{120, 0x61, 3}));
}

TEST(VirtualMachine, KeysDueAtATickWaitForIt) {
    vm::VirtualMachine pc({.poll_step_clocks = 65536 / 4});
    pc.keyboard.press_at_tick(2, {'a', 0});
    pc.keyboard.press({'b', 0});
    // Tick 2 is 131072 clocks, eight polls of 16384. The eighth call returns true and ends the
    // loop uncounted, hence 7.
    int polls = 0;
    while (!pc.keyboard.key_waiting()) ++polls;
    EXPECT_EQ(pc.clock.ticks(), 2u);
    EXPECT_EQ(polls, 7);
    EXPECT_EQ(pc.keyboard.take_key().char_code, 'a');
    EXPECT_TRUE(pc.keyboard.key_waiting()) << "the key behind it was already due";
    EXPECT_EQ(pc.keyboard.take_key().char_code, 'b');
}

TEST(VirtualMachine, WaitingForAKeyJumpsToItsTick) {
    vm::VirtualMachine pc;
    pc.keyboard.press_at_tick(40, {'a', 0});
    pc.keyboard.wait_key();
    EXPECT_EQ(pc.clock.ticks(), 40u);
    EXPECT_EQ(pc.keyboard.pending(), 1u) << "waiting takes nothing";
    pc.keyboard.take_key();
    EXPECT_THROW(pc.keyboard.take_key(), vm::NoMoreKeys);
}

TEST(VirtualMachine, EndlessPollingRunsIntoTheTimeLimit) {
    // Ten ticks' worth of clocks; the loop below has no other way out than the exception.
    vm::VirtualMachine pc({.time_limit_clocks = std::uint64_t{65536} * 10});
    EXPECT_THROW(for (;;) pc.keyboard.key_waiting(), vm::TimeLimitReached);
}

TEST(VirtualMachine, ScreenRowsReadAsUtf8) {
    vm::VirtualMachine pc({.columns = 40});
    pc.screen.put(3, 2, "\x8F\xE0\xA8\x01\x7F ", 7);
    // The one leading blank shows that columns count from 1; trailing blanks are dropped here but
    // kept by row_cells.
    EXPECT_EQ(pc.row_text(3), " При☺⌂");
    EXPECT_EQ(pc.row_cells(3).size(), 35u + 3 * 2 + 2 * 3) << "35 blanks and ASCII, three letters, two glyphs";
}

TEST(VirtualMachine, StreamsRedirectEitherWay) {
    vm::VirtualMachine pc;
    EXPECT_TRUE(pc.streams.input_is_console());
    EXPECT_TRUE(pc.streams.output_is_console());
    pc.streams.redirect_input("ab");
    EXPECT_FALSE(pc.streams.input_is_console());
    EXPECT_TRUE(pc.streams.output_is_console());
    EXPECT_EQ(pc.streams.read_input_byte(), 'a');
    EXPECT_EQ(pc.streams.read_input_byte(), 'b');
    EXPECT_EQ(pc.streams.read_input_byte(), std::nullopt);
}

TEST(VirtualMachine, DriveCIsTheRootOfItsDirectory) {
    vm::VirtualMachine pc;
    EXPECT_TRUE(std::filesystem::is_directory(pc.drive_directory()));
    // Drive C is 2 here, counted from 0, but 3 in the calls below.
    EXPECT_EQ(pc.dos.current_drive(), 2);
    EXPECT_EQ(pc.dos.current_directory(3).value(), "");
    EXPECT_FALSE(pc.dos.current_directory(4).ok());
    // A bad drive is reported inside a successful reply here, whereas current_directory fails.
    EXPECT_EQ(pc.dos.disk_free_space(17).value().sectors_per_cluster, machine::invalid_drive_reply);
    EXPECT_NE(pc.dos.disk_free_space(3).value().bytes_per_sector, 0);
}

}  // namespace
