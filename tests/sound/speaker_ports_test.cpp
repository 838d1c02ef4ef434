/*
 * Checks the speaker port routines by the exact values they write on a virtual PC and by the state
 * its hardware reports. The routines change the control byte by masking, so several tests choose
 * the byte it starts from. Write and writes_of reduce the PC's log to port and value pairs, so
 * that whole sequences compare in order.
 */
#include "sound/speaker_ports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/virtual/virtual_machine.h"

namespace {

struct Write {
    std::uint16_t port;
    std::uint8_t value;
    friend bool operator==(const Write&, const Write&) = default;
};

std::vector<Write> writes_of(const vm::VirtualMachine& pc) {
    std::vector<Write> out;
    for (const auto& w : pc.ports.writes()) out.push_back({w.port, w.value});
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in Write's namespace. The
// int conversion keeps the byte from printing as a character.
void PrintTo(const Write& w, std::ostream* os) { *os << std::hex << "0x" << w.port << ":0x" << int(w.value); }

// low and high are the bytes of the divisor in 16-bit two's complement: -100 is 0xFF9C, so 0x9C
// goes first, then 0xFF.
struct ToneCase {
    std::int16_t divisor;
    std::uint8_t low;
    std::uint8_t high;
};

class SpeakerTone : public ::testing::TestWithParam<ToneCase> {};

TEST_P(SpeakerTone, SendsLowByteHighByteLatchThenGates) {
    vm::VirtualMachine pc({.initial_control = 0xFC});
    sound::SpeakerPorts ports(pc.ports);
    ports.speaker_tone(GetParam().divisor);
    // 0xFC AND 0x0B keeps bit 3 only; then gate and data go on.
    std::vector<Write> expected = {
        {0x42, GetParam().low}, {0x42, GetParam().high}, {0x43, 0x80}, {0x61, 0x08}, {0x61, 0x0B}};
    EXPECT_EQ(writes_of(pc), expected);
}

INSTANTIATE_TEST_SUITE_P(Speaker, SpeakerTone,
                         ::testing::Values(ToneCase{2, 0x02, 0x00}, ToneCase{32767, 0xFF, 0x7F},
                                           ToneCase{-100, 0x9C, 0xFF}, ToneCase{1355, 0x4B, 0x05}));

// One write is expected even when both bits are already clear. 0x5A becomes 0x58, its other six
// bits kept.
TEST(Speaker, OffClearsOnlyGateAndData) {
    for (std::uint8_t before : {std::uint8_t{0xFF}, std::uint8_t{0x03}, std::uint8_t{0x5A}, std::uint8_t{0x00}}) {
        vm::VirtualMachine pc({.initial_control = before});
        sound::SpeakerPorts ports(pc.ports);
        ports.speaker_off();
        ASSERT_EQ(pc.ports.writes().size(), 1u);
        EXPECT_EQ(pc.ports.writes()[0].value, before & 0xFC);
    }
}

TEST(Speaker, PrepareOpensTheGateAndSetsSquareWaveMode) {
    vm::VirtualMachine pc({.initial_control = 0xF2});
    sound::SpeakerPorts ports(pc.ports);
    ports.speaker_prepare();
    EXPECT_EQ(writes_of(pc), (std::vector<Write>{{0x61, 0xF1}, {0x43, 0xB6}}));
}

TEST(Speaker, IsOnOnlyWhenTheHardwareKeepsBothBits) {
    for (bool present : {true, false}) {
        vm::VirtualMachine pc({.speaker_present = present});
        sound::SpeakerPorts ports(pc.ports);
        EXPECT_FALSE(ports.speaker_is_on());
        ports.speaker_prepare();
        EXPECT_FALSE(ports.speaker_is_on()) << "gate alone";
        ports.speaker_tone(1355);
        EXPECT_EQ(ports.speaker_is_on(), present);
        // Without a speaker the signal must also report divisor 0, not the 1355 just sent.
        EXPECT_EQ(pc.ports.hardware().signal(), (machine::SpeakerSignal{present, present ? 1355u : 0u}));
        ports.speaker_off();
        EXPECT_FALSE(ports.speaker_is_on());
        EXPECT_FALSE(pc.ports.hardware().signal().sounding);
    }
}

TEST(Speaker, TickByteIsTheLowByteOfTheTickCount) {
    // Start just before tick 0x1FF; each read polls, moving time on.
    vm::VirtualMachine pc({.start_clocks = 0x1FF * 65536 - 1193 * 2, .poll_step_clocks = 1193});
    sound::SpeakerPorts ports(pc.ports);
    // The first poll leaves the clock 1193 short of tick 0x1FF, still in 0x1FE; the second lands
    // exactly on it. The count's higher byte, 0x01, is dropped.
    EXPECT_EQ(ports.read_tick_byte(), 0xFE);
    EXPECT_EQ(ports.read_tick_byte(), 0xFF);
}

}  // namespace
