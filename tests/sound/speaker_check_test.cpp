/*
 * Runs the speaker check on a virtual PC and inspects what it leaves behind: screen rows, cursor,
 * key queue and port writes. The whole run happens while CheckRun is constructed, with its key
 * scheduled beforehand. The tests then only read the results.
 */
#include "sound/speaker_check.h"

#include <gtest/gtest.h>

#include "machine/virtual/virtual_machine.h"

namespace {

struct CheckRun {
    explicit CheckRun(bool speaker_present) : pc({.speaker_present = speaker_present}), console(pc.machine()) {
        console.clear_screen();
        pc.keyboard.press_at_tick(3, {'x', 0x2D});
        sound::SpeakerPorts ports(pc.ports);
        sound::run_speaker_check(ports, console);
    }
    // Declared before console because members initialise in declaration order and console is built
    // from pc.machine().
    vm::VirtualMachine pc;
    services::Console console;
};

TEST(SpeakerCheck, ReportsTheSpeakerFoundOrNot) {
    for (bool present : {true, false}) {
        CheckRun run(present);
        EXPECT_EQ(run.pc.row_text(1), "Проверяется PC-динамик ЭВМ...");
        EXPECT_EQ(run.pc.row_text(2),
                  present ? "Встроенный PC-динамик обнаружен." : "Встроенный PC-динамик не обнаружен.");
        EXPECT_EQ(run.pc.row_text(3), "");
        EXPECT_EQ(run.pc.row_text(4), "Нажмите симольную клавишу для продолжения...");
        EXPECT_EQ(run.console.state().row, 5);
        EXPECT_EQ(run.pc.keyboard.pending(), 0u) << "the key was consumed";
    }
}

TEST(SpeakerCheck, BeepsBrieflyAndIsSilentWhileWaitingForTheKey) {
    CheckRun run(true);
    // Port 0x61 step by step: 0x30 with bit 1 clear and bit 0 set gives 0x31, AND 0x0B gives 0x01,
    // OR 0x03 gives 0x03, AND 0xFC gives 0x00. The two bytes sent to 0x42 make the divisor 0x0550,
    // or 1360.
    const auto& writes = run.pc.ports.writes();
    // Initial port 0x61 is 0x30.
    const std::vector<std::pair<std::uint16_t, std::uint8_t>> expected = {
        {0x61, 0x31}, {0x43, 0xB6}, {0x42, 0x50}, {0x42, 0x05}, {0x43, 0x80}, {0x61, 0x01}, {0x61, 0x03}, {0x61, 0x00}};
    ASSERT_EQ(writes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(writes[i].port, expected[i].first) << i;
        EXPECT_EQ(writes[i].value, expected[i].second) << i;
        EXPECT_EQ(writes[i].tick(), 0u) << "all before the key wait";
    }
    EXPECT_GE(run.pc.clock.ticks(), 3u) << "it waited for the key";
    EXPECT_FALSE(run.pc.ports.hardware().signal().sounding);
}

}  // namespace
