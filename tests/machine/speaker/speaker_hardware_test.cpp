/*
 * Drives the emulated timer and speaker ports with byte writes and checks the state that results.
 * Port 0x43 takes timer commands, 0x42 carries channel 2's count a byte at a time, and 0x61 holds
 * the speaker's control bits. Order matters: a command sets how the following count bytes are
 * taken, and signal() reports a tone only once a count is complete and the control bits are on.
 */
#include "machine/speaker/speaker_hardware.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using machine::SpeakerHardware;

TEST(SpeakerHardware, CountIsLoadedLowByteThenHighByte) {
    SpeakerHardware pc(true);
    pc.write(0x43, 0xB6);
    pc.write(0x42, 0x4B);
    EXPECT_FALSE(pc.count_loaded()) << "half a count loads nothing";
    pc.write(0x42, 0x05);
    EXPECT_TRUE(pc.count_loaded());
    // 0x05 * 256 + 0x4B = 1280 + 75 = 1355.
    EXPECT_EQ(pc.divisor(), 1355u);
    EXPECT_EQ(pc.mode(), 3);
}

// The count channel 2 ends up with after a run of writes to the timer.
TEST(SpeakerHardware, Channel2Counts) {
    struct Write {
        std::uint16_t port;
        std::uint8_t value;
    };
    struct Case {
        const char* what;
        std::vector<Write> writes;
        std::uint32_t divisor;
    };
    // In the third case the second command starts a fresh count, so the earlier low byte 0x30 is
    // dropped and 0x12 alone gives 0x1200.
    const Case cases[] = {
        {"zero counts as 65536", {{0x43, 0xB6}, {0x42, 0}, {0x42, 0}}, 65536},
        // Channel 2, low byte only, mode 3; then high byte only.
        {"low byte only", {{0x43, 0x96}, {0x42, 0x30}}, 0x30},
        {"high byte only", {{0x43, 0x96}, {0x42, 0x30}, {0x43, 0xA6}, {0x42, 0x12}}, 0x1200},
        // Channel 0 is the BIOS's.
        {"a command for another channel after", {{0x43, 0xB6}, {0x42, 0x4B}, {0x42, 0x05}, {0x43, 0x36}}, 1355},
    };
    for (const Case& c : cases) {
        SpeakerHardware pc(true);
        for (const Write& w : c.writes) pc.write(w.port, w.value);
        EXPECT_TRUE(pc.count_loaded()) << c.what;
        EXPECT_EQ(pc.divisor(), c.divisor) << c.what;
    }
}

TEST(SpeakerHardware, LatchedCountReadsBackLowThenHigh) {
    SpeakerHardware pc(true);
    pc.write(0x43, 0xB6);
    pc.write(0x42, 0x34);
    pc.write(0x42, 0x12);
    // 0x80 latches channel 2 at 0x1234, so the reads give 0x34 and 0x12 while divisor() already
    // shows the new 0x1000.
    pc.write(0x43, 0x80);
    pc.write(0x42, 0x00);  // a new count after the latch does not change the latched value
    pc.write(0x42, 0x10);
    EXPECT_EQ(pc.read(0x42), 0x34);
    EXPECT_EQ(pc.read(0x42), 0x12);
    EXPECT_EQ(pc.divisor(), 0x1000u);
}

TEST(SpeakerHardware, ControlPortReadBackDependsOnTheSpeaker) {
    for (bool present : {true, false}) {
        SpeakerHardware pc(present, 0x30);
        pc.write(0x61, 0x33);
        // Without a speaker the port reads back the constructor's 0x30, yet control_byte() still
        // keeps the 0x33 written.
        EXPECT_EQ(pc.read(0x61), present ? 0x33 : 0x30);
        EXPECT_EQ(pc.control_byte(), 0x33);
    }
}

TEST(SpeakerHardware, SoundsOnlyWithGateDataAndALoadedSquareWave) {
    SpeakerHardware pc(true);
    // Bit 0 is the timer's gate and bit 1 the speaker data; 0x03 sets both.
    pc.write(0x61, 0x03);
    EXPECT_FALSE(pc.signal().sounding) << "no count yet";
    pc.write(0x43, 0xB6);
    pc.write(0x42, 0x4B);
    pc.write(0x42, 0x05);
    EXPECT_EQ(pc.signal(), (machine::SpeakerSignal{true, 1355}));
    pc.write(0x61, 0x01);
    EXPECT_FALSE(pc.signal().sounding) << "data bit off";
    pc.write(0x61, 0x03);
    pc.write(0x43, 0xB6);
    EXPECT_FALSE(pc.signal().sounding) << "a mode command stops the counter until a count comes";
    // The same count and control bits, but with no speaker present nothing sounds.
    SpeakerHardware silent(false);
    silent.write(0x43, 0xB6);
    silent.write(0x42, 0x4B);
    silent.write(0x42, 0x05);
    silent.write(0x61, 0x03);
    EXPECT_FALSE(silent.signal().sounding);
}

}  // namespace
