#include "machine/host/host_ports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "machine/speaker/speaker_synth.h"
#include "recording_output.h"
#include "support/tone_segments.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double rate = machine::SpeakerSynth::sample_rate;
constexpr double amplitude = 8000;

// The ports as the program drives them, heard through a recording.
struct PortsRig {
    PortsRig() : sound(std::make_unique<RecordingOutput>(record, 240, 48000), std::chrono::steady_clock::now()) {}

    void prepare() {
        ports.out(0x61, static_cast<std::uint8_t>((ports.in(0x61) & 0xFC) | 0x01));
        ports.out(0x43, 0xB6);
    }
    void tone(std::uint16_t divisor) {
        ports.out(0x42, static_cast<std::uint8_t>(divisor & 0xFF));
        ports.out(0x42, static_cast<std::uint8_t>(divisor >> 8));
        ports.out(0x43, 0x80);
        ports.out(0x61, ports.in(0x61) & 0x0B);
        ports.out(0x61, ports.in(0x61) | 0x03);
    }
    void off() { ports.out(0x61, ports.in(0x61) & 0xFC); }
    bool sounding() { return (ports.in(0x61) & 0x03) == 0x03; }

    std::vector<ToneSegment> heard() {
        sound.close();
        return find_tones(record->copy(), amplitude);
    }

    std::shared_ptr<OutputRecord> record = std::make_shared<OutputRecord>();
    host::HostClock clock;
    host::SignalWatch signals;
    host::IdleWait idle{clock, signals};
    host::SpeakerSound sound;
    host::HostPorts ports{idle, &sound};
};

struct Ports : ::testing::Test, PortsRig {};

TEST_F(Ports, ToneRepeatedOrChangedSoundsWithoutAGap) {
    prepare();
    tone(1355);
    std::this_thread::sleep_for(40ms);
    tone(1355);
    std::this_thread::sleep_for(40ms);
    tone(2000);
    std::this_thread::sleep_for(40ms);
    off();
    auto tones = heard();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_GE((tones[0].end - tones[0].start) / rate, 0.119);
    // The repeated tone did not start a new wave: two pitches, each steady.
    auto samples = record->copy();
    auto start = static_cast<std::size_t>(tones[0].start);
    auto first = find_tones(std::span<const std::int16_t>(samples).subspan(start, 3600), amplitude);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NEAR(first[0].frequency * rate, 1193180.0 / 1355, 1.0);
    EXPECT_LT(first[0].period_spread, 0.01);
}

TEST_F(Ports, SpeakerBitsReadBackOnlyWithASpeaker) {
    prepare();
    tone(1355);
    EXPECT_TRUE(sounding());
    host::HostPorts without(idle, nullptr);
    without.out(0x61, 0x03);
    EXPECT_EQ(without.in(0x61) & 0x03, 0);
}

TEST_F(Ports, MutedWhileStoppedAndHeardAgainAfter) {
    prepare();
    tone(1355);
    std::this_thread::sleep_for(30ms);
    ports.mute(true);
    EXPECT_TRUE(sounding());  // the program's ports are as it left them
    std::this_thread::sleep_for(30ms);
    ports.mute(false);
    std::this_thread::sleep_for(30ms);
    ports.silence();
    EXPECT_FALSE(sounding());
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(heard().size(), 2u);
}

// The program waits for each tick and sets the next token, but late by
// as much as a busy machine might make it: every tone and pause is still
// its ticks long to the sample. A write after a tick read again (a key
// stopping playback) is heard when it is made. It waits as the player
// does, polling for a key between its reads of the tick (and so asleep
// until the tick), or by reading the tick alone.
struct LateProgram : ::testing::TestWithParam<bool> {};

// One run of the late program: what was heard, and where the program
// kept to its table. A busy machine may hold it up further: past a tick
// it misses one, as the player would, and its token is a tick longer; far
// past its lateness its write is too late to be placed at the tick. A
// token held up so says nothing of the ports; runs are made until each
// token has been heard as planned (a busy machine holds up a program
// that spins, as ReadingTheTickAlone does, often).
struct LateRun {
    std::vector<bool> written_in_time;  // each token's write, and the last tone's
    std::vector<bool> saw_each_tick;    // each token's
    double played_ms = 0;
    std::size_t writes = 0;
    std::vector<ToneSegment> tones;

    bool as_planned(std::size_t token) const {
        return written_in_time[token] && written_in_time[token + 1] && saw_each_tick[token];
    }
};

constexpr int late_ticks[] = {2, 1, 3, 1, 2, 2, 1, 1};
// Each write within this of its tick's moment: the table's lateness and
// room for the machine, inside what the sound still places at the tick.
constexpr auto late_bound = 30ms;

LateRun run_late_program(bool polls_keys) {
    constexpr std::chrono::milliseconds lateness[] = {0ms, 7ms, 2ms, 15ms, 0ms, 11ms, 4ms, 18ms};
    static_assert(std::size(lateness) == std::size(late_ticks));
    PortsRig rig;
    LateRun run;
    rig.prepare();
    auto next_tick = [&] {
        std::uint8_t mark = rig.ports.tick_byte();
        for (;;) {
            if (polls_keys) rig.idle.empty_poll();
            if (rig.ports.tick_byte() != mark) break;
        }
    };
    auto in_time = [&] { return Clock::now() - rig.clock.moment_of(rig.idle.last_tick()) <= late_bound; };
    next_tick();
    Clock::time_point playing_from = Clock::now();
    std::size_t writes_before = rig.record->write_count();
    for (std::size_t token = 0; token < std::size(late_ticks); ++token) {
        std::uint64_t from_tick = rig.idle.last_tick();
        std::this_thread::sleep_for(lateness[token]);
        if (token % 2 == 0) {
            rig.tone(1355);
        } else {
            rig.off();
        }
        run.written_in_time.push_back(in_time());
        for (int tick = 0; tick < late_ticks[token]; ++tick) next_tick();
        run.saw_each_tick.push_back(rig.idle.last_tick() == from_tick + static_cast<std::uint64_t>(late_ticks[token]));
    }
    run.played_ms = std::chrono::duration<double, std::milli>(Clock::now() - playing_from).count();
    run.writes = rig.record->write_count() - writes_before;
    std::this_thread::sleep_for(10ms);
    rig.tone(2000);
    run.written_in_time.push_back(in_time());
    rig.ports.tick_byte();  // the same tick: waiting again
    std::this_thread::sleep_for(20ms);
    rig.off();
    run.tones = rig.heard();
    return run;
}

TEST_P(LateProgram, TonesLastWholeTicksHoweverLateTheProgramActs) {
    const bool polls_keys = GetParam();
    constexpr double tick_samples = 65536.0 / 1193180.0 * rate;
    std::vector<bool> heard_as_planned(std::size(late_ticks), false);
    auto all_heard = [&] { return std::ranges::all_of(heard_as_planned, [](bool heard) { return heard; }); };
    for (int runs = 0; runs < 50 && !all_heard(); ++runs) {
        SCOPED_TRACE("run " + std::to_string(runs + 1));
        LateRun run = run_late_program(polls_keys);
        // Asleep until each tick, the program leaves the sound before it
        // alone: the thread writes it in longer strides than a period (5 ms).
        if (polls_keys) {
            EXPECT_LT(static_cast<double>(run.writes), run.played_ms / 20);
        }
        const std::vector<ToneSegment>& tones = run.tones;
        ASSERT_EQ(tones.size(), std::size(late_ticks) / 2 + 1);
        for (std::size_t token = 0; token < std::size(late_ticks); ++token) {
            if (!run.as_planned(token)) continue;
            heard_as_planned[token] = true;
            double from = token % 2 == 0 ? tones[token / 2].start : tones[token / 2].end;
            double to = token % 2 == 0 ? tones[token / 2].end : tones[token / 2 + 1].start;
            EXPECT_NEAR(to - from, late_ticks[token] * tick_samples, 1.5) << "token " << token;
        }
        // The last tone started on a tick, 10 ms late, and ended 20 ms on.
        EXPECT_GT(tones.back().end - tones.back().start, 0.015 * rate);
    }
    EXPECT_TRUE(all_heard()) << "the machine held the program up at some token in each of 50 runs";
}

INSTANTIATE_TEST_SUITE_P(Ports, LateProgram, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& waiting) {
                             return waiting.param ? "PollingKeys" : "ReadingTheTickAlone";
                         });

}  // namespace
