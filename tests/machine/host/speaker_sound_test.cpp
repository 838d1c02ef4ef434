#include "machine/host/speaker_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "in_child.h"
#include "machine/speaker/speaker_synth.h"
#include "recording_output.h"
#include "support/tone_segments.h"

namespace {

using namespace std::chrono_literals;
using host::SpeakerSound;
using Clock = SpeakerSound::Clock;

constexpr double rate = machine::SpeakerSynth::sample_rate;
constexpr double amplitude = 8000;
constexpr machine::SpeakerSignal tone{true, 1355};
constexpr machine::SpeakerSignal silent{};

// A sound over a recording output. A buffer of a second keeps the thread
// from ever counting as behind, however busy the machine, unless a test
// wants it behind. The sound plays from its start (the speaker set at
// once), so that the recording's samples are the sound's from sample 0;
// pauses shorter than a rest keep it so.
struct Recorded : ::testing::Test {
    void start(int period_frames = 240, int buffer_frames = 48000, Clock::duration delay = 10ms,
               machine::SpeakerSignal first = silent) {
        begin = Clock::now() + delay;
        sound = std::make_unique<SpeakerSound>(std::make_unique<RecordingOutput>(record, period_frames, buffer_frames),
                                               begin);
        sound->change(first);
    }

    // The sample at which a change at that moment lands.
    double sample_at(Clock::time_point moment) const {
        return std::chrono::duration<double>(moment - begin).count() * rate + sound->latency_frames();
    }

    // Changes the sound and notes the moments just before and after.
    struct Bracket {
        double earliest;
        double latest;
    };
    Bracket change(machine::SpeakerSignal signal) {
        Clock::time_point before = Clock::now();
        sound->change(signal);
        return {sample_at(before), sample_at(Clock::now())};
    }

    // Whole periods of 5 ms (240 frames) in a while.
    static std::size_t periods_in(Clock::duration span) { return static_cast<std::size_t>(span / 5ms); }

    std::shared_ptr<OutputRecord> record = std::make_shared<OutputRecord>();
    Clock::time_point begin;
    std::unique_ptr<SpeakerSound> sound;
};

TEST_F(Recorded, ChangesLandAtTheSamplesTheirMomentsGive) {
    start();
    std::this_thread::sleep_for(30ms);
    Bracket on = change(tone);
    std::this_thread::sleep_for(55ms);
    Bracket off = change(silent);
    std::this_thread::sleep_for(20ms);
    Bracket on_again = change({true, 2000});
    std::this_thread::sleep_for(30ms);
    Bracket off_again = change(silent);
    sound->close();

    auto tones = find_tones(record->copy(), amplitude);
    ASSERT_EQ(tones.size(), 2u);
    const std::pair<Bracket, Bracket> expected[] = {{on, off}, {on_again, off_again}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_GE(tones[i].start, expected[i].first.earliest - 0.5) << i;
        EXPECT_LE(tones[i].start, expected[i].first.latest + 0.5) << i;
        EXPECT_GE(tones[i].end, expected[i].second.earliest - 1.5) << i;
        EXPECT_LE(tones[i].end, expected[i].second.latest + 1.5) << i;
    }
    EXPECT_NEAR(tones[0].frequency * rate, 1193180.0 / 1355, 1.0);
    EXPECT_NEAR(tones[1].frequency * rate, 1193180.0 / 2000, 1.0);
}

// However far ahead the program promises no change caused before, a
// change it makes meanwhile lands on the sample of the moment it makes it,
// and one caused by the promised moment on that moment's sample.
void expect_changes_meanwhile_at_their_moments(Recorded& test) {
    test.start();
    Clock::time_point promised = Clock::now() + 100ms;
    test.sound->no_change_before(promised);
    std::this_thread::sleep_for(30ms);
    Recorded::Bracket on = test.change(tone);
    std::this_thread::sleep_until(promised + 10ms);
    test.sound->change(silent, promised);
    std::this_thread::sleep_for(30ms);
    test.sound->close();

    auto tones = find_tones(test.record->copy(), amplitude);
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_GE(tones[0].start, on.earliest - 0.5);
    EXPECT_LE(tones[0].start, on.latest + 0.5);
    EXPECT_NEAR(tones[0].end, test.sample_at(promised), 1.5);
}

TEST_F(Recorded, APromiseOfNoChangesTakesNothingPastNowAsFinal) { expect_changes_meanwhile_at_their_moments(*this); }

TEST_F(Recorded, WrittenAheadToAPromiseWhatAChangeReachesIsTakenBack) {
    // An output that takes back what it holds: the sound is written on to
    // the promise, and what the change made meanwhile reaches is made again.
    record->takes_back = true;
    expect_changes_meanwhile_at_their_moments(*this);
    std::lock_guard lock(record->mutex);
    EXPECT_GT(record->taken_back, 0u);
}

TEST_F(Recorded, WritesFromItsStartAboutOncePerPeriod) {
    start(240, 48000, 50ms, tone);
    std::this_thread::sleep_for(250ms);
    Clock::time_point before_close = Clock::now();
    sound->close();

    std::lock_guard lock(record->mutex);
    ASSERT_FALSE(record->write_moments.empty());
    EXPECT_GE(record->write_moments.front(), begin);
    // Once a period in the time it ran (200 ms, or longer where a busy
    // machine wakes the test late); a busy machine only wakes it less.
    EXPECT_LE(record->write_moments.size(), periods_in(before_close - begin) + 5);
    // Through the moment of closing, and two periods more to end at rest.
    EXPECT_GE(static_cast<double>(record->samples.size()), sample_at(before_close) + 2 * 240 - 1);
    EXPECT_EQ(record->drains, 1);
    EXPECT_EQ(record->samples_at_drain, record->samples.size());
}

TEST_F(Recorded, AfterDaysOfRunningStillWritesOncePerPeriod) {
    // A sound that started 60 hours ago, as at a prompt left over a weekend.
    Clock::time_point started = Clock::now();
    start(240, 48000, -60h);
    std::this_thread::sleep_for(50ms);
    change(tone);
    std::this_thread::sleep_for(100ms);
    change(silent);
    std::this_thread::sleep_for(50ms);
    Clock::time_point before_close = Clock::now();
    sound->close();

    auto tones = find_tones(record->copy(), amplitude);
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_NEAR(tones[0].frequency * rate, 1193180.0 / 1355, 1.0);
    std::lock_guard lock(record->mutex);
    EXPECT_LE(record->write_moments.size(), periods_in(before_close - started) + 5);
}

TEST_F(Recorded, FallingBehindLeavesOutWhatIsLate) {
    record->stall_after = 4800;
    record->stall = 300ms;
    // Sounding throughout, so that it does not rest after the stall.
    start(240, 1920, 10ms, {true, 2000});
    // Past the stall, and some writes after it.
    auto writes_after_stall = [&] {
        std::lock_guard lock(record->mutex);
        return record->stall_after == SIZE_MAX && record->samples.size() > 4800 + 2400;
    };
    while (!writes_after_stall()) std::this_thread::sleep_for(10ms);
    change(silent);
    std::this_thread::sleep_for(20ms);
    change(tone);
    std::this_thread::sleep_for(60ms);
    change(silent);
    Clock::time_point before_close = Clock::now();
    sound->close();

    auto samples = record->copy();
    // Most of the stall was left out rather than played late...
    EXPECT_LT(static_cast<double>(samples.size()), sample_at(before_close) - 0.2 * rate);
    // ...and the sound went on after it.
    auto tones = find_tones(std::span<const std::int16_t>(samples).subspan(4800), amplitude);
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_NEAR(tones[1].frequency * rate, 1193180.0 / 1355, 1.0);
}

TEST_F(Recorded, ClosingWhileBehindLeavesOutWhatIsLate) {
    // Closed during a stall: the tone held meanwhile is not played out
    // late, stall and all, on the way out.
    record->stall_after = 2400;
    record->stall = 300ms;
    start(240, 1920);
    Bracket on = change(tone);
    auto stalling = [&] {
        std::lock_guard lock(record->mutex);
        return record->stall_after == SIZE_MAX;
    };
    while (!stalling()) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(100ms);
    Bracket off = change(silent);
    sound->close();

    auto samples = record->copy();
    auto tones = find_tones(samples, amplitude);
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_LT(tones[0].end - tones[0].start, off.earliest - on.latest - 0.05 * rate);
    auto loudest = std::max_element(samples.end() - 240, samples.end(),
                                    [](std::int16_t a, std::int16_t b) { return std::abs(a) < std::abs(b); });
    EXPECT_LT(std::abs(*loudest), amplitude / 40);
}

TEST_F(Recorded, RestsWhileSilentAndStartsAgainWithTheSameLatency) {
    start();
    change(tone);
    std::this_thread::sleep_for(50ms);
    change(silent);
    // Played out, then at rest: no more writes.
    ASSERT_TRUE(record->wait_for([&] { return record->rests == 1; }));
    auto writes = [&] {
        std::lock_guard lock(record->mutex);
        return record->write_moments.size();
    };
    std::size_t resting_writes = writes();
    std::size_t resting_samples = record->size();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(writes(), resting_writes);
    sound->settle();  // at rest, settled at once

    Bracket on = change(tone);
    std::this_thread::sleep_for(30ms);
    change(silent);
    sound->close();
    std::lock_guard lock(record->mutex);
    ASSERT_GT(record->write_moments.size(), resting_writes);
    // Started again where a change made as it started would land a latency
    // on: the new tone lies as far into it as the start lagged the change.
    double started = sample_at(record->write_moments[resting_writes]);
    auto tones = find_tones(std::span<const std::int16_t>(record->samples).subspan(resting_samples), amplitude);
    ASSERT_EQ(tones.size(), 1u);
    double latency = sound->latency_frames();
    EXPECT_LE(tones[0].start, latency + (on.latest - on.earliest) + 0.5);
    EXPECT_GE(tones[0].start, latency - (started - on.earliest) - 0.5);
}

TEST_F(Recorded, SettlingWaitsUntilTheChangeIsWritten) {
    // Periods of 100 ms: a change is written a while after it was made.
    start(4800, 48000);
    for (int round = 0; round < 3; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(17 * round));
        Bracket changed = change(round % 2 == 0 ? tone : silent);
        sound->settle();
        EXPECT_GE(static_cast<double>(record->size()), changed.latest) << round;
    }
}

TEST_F(Recorded, ClosingRendersThroughTheLastChangeAndEndsAtRest) {
    start();
    std::this_thread::sleep_for(30ms);
    change(tone);
    std::this_thread::sleep_for(30ms);
    Bracket off = change(silent);
    sound->close();
    sound->change(tone);  // too late to be heard
    sound->close();

    auto samples = record->copy();
    auto tones = find_tones(samples, amplitude);
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_LE(tones[0].end, off.latest + 1.5);
    // The last samples are quiet.
    ASSERT_GT(samples.size(), 480u);
    auto loudest = std::max_element(samples.end() - 240, samples.end(),
                                    [](std::int16_t a, std::int16_t b) { return std::abs(a) < std::abs(b); });
    EXPECT_LT(std::abs(*loudest), amplitude / 40);
    EXPECT_EQ(record->drains, 1);
}

TEST_F(Recorded, AThreadStuckInItsOutputHoldsUpNoEnd) {
    // An output whose write never returns, as a device that nobody reads,
    // closed by a deadline or by the sound's destructor: the close comes
    // back in time, and the thread, let go long after, touches nothing that
    // went with the sound and asks nothing more of its output. (In a child:
    // a thread left behind changes how the process ends.)
    for (bool by_destructor : {false, true}) {
        int status = status_of_child([&]() -> int {
            record->hold_after = 0;
            start(240, 1920);
            if (!record->wait_for([&] { return record->holding; })) return 2;
            Clock::time_point before = Clock::now();
            if (by_destructor) {
                sound.reset();
            } else {
                if (sound->close(Clock::now() + 50ms)) return 3;
                sound.reset();
            }
            if (Clock::now() - before > SpeakerSound::usual_close_bound + 5s) return 4;
            record->release();
            if (!record->wait_for([&] { return record->gone; })) return 5;
            return record->drains == 0 ? 0 : 6;
        });
        EXPECT_EQ(exit_code_of(status), 0) << (by_destructor ? "destructor" : "close")
                                           << ": 2 never held, 3 close said it ended, 4 close waited on, "
                                              "5 the output never went, 6 drained";
    }
}

}  // namespace
