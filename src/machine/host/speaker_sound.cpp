#include "machine/host/speaker_sound.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "machine/host/left_behind.h"
#include "machine/host/signals_blocked.h"
#include "machine/host/sound_timeline.h"
#include "machine/speaker/speaker_synth.h"

namespace host {

namespace {

constexpr std::int64_t units_per_sample = SpeakerSynth::units_per_sample;
// However large a buffer the device grants, the sound keeps no more than
// this behind the program.
constexpr int longest_latency_frames = SpeakerSynth::sample_rate / 20;
// Silence written after the speaker falls silent before the stream rests:
// the steps' and the DC remover's tails die out first.
constexpr std::int64_t quiet_before_rest_samples = SpeakerSynth::sample_rate / 4;

std::int64_t floor_divide(std::int64_t value, std::int64_t by) {
    std::int64_t quotient = value / by;
    return value % by < 0 ? quotient - 1 : quotient;
}

int latency_for(int period_frames, int buffer_frames) {
    return std::clamp(buffer_frames - period_frames, period_frames, std::max(longest_latency_frames, period_frames));
}

}  // namespace

// Everything the thread touches, so that a thread left behind never finds
// it gone.
class SpeakerSound::Render {
public:
    Render(std::unique_ptr<SoundOutput> output, Clock::time_point start, std::shared_ptr<SoundTimer> timer)
        : output_(std::move(output)),
          timer_(timer ? std::move(timer) : std::make_shared<SteadyTimer>()),
          start_(start),
          period_frames_(output_->period_frames()),
          buffer_frames_(output_->buffer_frames()),
          // How late a change may come after the moment that caused it:
          // the thread takes as final only what lies this far before now.
          // The rest of the latency is the thread's own room to wake late.
          timeline_(start, latency_for(period_frames_, buffer_frames_),
                    std::max(latency_for(period_frames_, buffer_frames_) - 3 * period_frames_, 0)),
          samples_(static_cast<std::size_t>(buffer_frames_)) {}

    int latency_frames() const { return timeline_.latency_frames(); }
    void change(machine::SpeakerSignal signal, std::optional<Clock::time_point> moment);
    void no_change_before(Clock::time_point moment);
    void settle();
    void begin_close();
    // Whether the thread ended by the deadline; if not, it gives up as soon
    // as its output lets it.
    bool wait_until_finished(Clock::time_point deadline);
    void run();

private:
    struct Change {
        std::int64_t at_units;
        machine::SpeakerSignal signal;
    };
    // What one wake-up of the thread does.
    struct Round {
        bool last = false;              // closing: through the end, then stop
        std::int64_t first_sample = 0;  // the device starts again from nothing with it (0: goes on)
        std::int64_t now_units = 0;
        std::int64_t final_units = 0;  // what no change can reach any more
        std::optional<SoundOutput::Fill> fill;
        bool any_change = false;
        bool rest = false;  // the stream rests after this round
    };

    // The round's steps. With the lock held: the changes made so far, and
    // the timeline moved to a device that starts again.
    void take_changes(Round& round);
    // Without it: the synthesis given the changes, moved on past what is
    // too late to play; how many samples are ready.
    std::int64_t catch_up(const Round& round);
    // The ready samples written, and whether the stream may rest.
    void render(std::int64_t ready, Round& round);
    // With the lock held again: what the device said steers the timeline.
    void settle_round(const Round& round, std::int64_t was_written);
    // The moment to wake for: when the device holds as little as it would
    // a period after writing with the grace held back; when that was all
    // that was final, a period later, when the program promised more,
    // later.
    Clock::time_point next_wake() const;

    std::unique_ptr<SoundOutput> output_;
    std::shared_ptr<SoundTimer> timer_;
    Clock::time_point start_;
    int period_frames_;
    int buffer_frames_;

    std::mutex mutex_;
    std::condition_variable written_;  // settle, close: samples written, the thread done
    // Only the thread moves it, under the mutex.
    SoundTimeline timeline_;
    std::vector<Change> pending_;
    bool closing_ = false;
    std::int64_t close_at_units_ = 0;
    std::int64_t written_through_samples_ = 0;
    bool finished_ = false;
    bool given_up_ = false;                   // nobody waits any more: nothing more to write or drain
    bool resting_ = true;                     // the stream stopped, the speaker silent
    std::int64_t earliest_change_units_ = 0;  // what the thread took as final, or the last change
    std::optional<Clock::time_point> change_free_until_;

    // The thread's own.
    SpeakerSynth synth_;
    std::vector<std::int16_t> samples_;
    std::vector<Change> taken_;
    machine::SpeakerSignal heard_{};
    std::int64_t quiet_from_sample_ = 0;  // the speaker silent since
    bool started_before_ = false;
};

void SpeakerSound::Render::change(machine::SpeakerSignal signal, std::optional<Clock::time_point> moment) {
    std::lock_guard lock(mutex_);
    if (closing_) return;
    // The clock is read under the lock the thread reads it under: no change
    // can land before what the thread already took as final.
    earliest_change_units_ = std::max(timeline_.landing_units(moment, timer_->now()), earliest_change_units_);
    pending_.push_back({earliest_change_units_, signal});
    if (resting_) timer_->wake();
}

void SpeakerSound::Render::no_change_before(Clock::time_point moment) {
    std::lock_guard lock(mutex_);
    if (!change_free_until_ || moment > *change_free_until_) change_free_until_ = moment;
}

void SpeakerSound::Render::settle() {
    std::unique_lock lock(mutex_);
    // A period on, so that the last step has come to rest.
    std::int64_t through = floor_divide(timeline_.units_at(timer_->now()), units_per_sample) + period_frames_;
    auto bound = std::chrono::microseconds(static_cast<std::int64_t>(buffer_frames_ + period_frames_) * 1000000 /
                                           SpeakerSynth::sample_rate);
    written_.wait_for(lock, bound, [&] {
        return finished_ || (resting_ && pending_.empty()) || written_through_samples_ >= through;
    });
}

void SpeakerSound::Render::begin_close() {
    std::lock_guard lock(mutex_);
    if (closing_) return;
    closing_ = true;
    // Two periods after the last change, so that the sound ends at rest.
    close_at_units_ =
        timeline_.units_at(timer_->now()) + (SpeakerSynth::lookahead_samples + 2 * period_frames_) * units_per_sample;
    timer_->wake();
}

bool SpeakerSound::Render::wait_until_finished(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (written_.wait_until(lock, deadline, [&] { return finished_; })) return true;
    given_up_ = true;
    return false;
}

void SpeakerSound::Render::take_changes(Round& round) {
    round.last = closing_;
    Clock::time_point now = timer_->now();
    bool starting = resting_;
    // Started again, or run dry: the device gets the latency's worth at
    // once, so that what comes next lands as it would have. What is left
    // out meanwhile was silence or too late already. (The first start
    // plays from sample 0, the sound's start.) A device that still plays
    // what it rested on goes on from there; one that takes all at once
    // and tells nothing is only started again after a rest.
    bool from_nothing = started_before_ && !(round.fill && round.fill->playing);
    if (from_nothing && (starting || round.fill)) {
        std::int64_t due = floor_divide(timeline_.units_at(now), units_per_sample) - timeline_.latency_frames();
        round.first_sample = std::max(due, synth_.position());
        if (starting) {
            // The timeline where it was, to the sample the device starts
            // with: what was held before and after the start is as long as
            // held. (A device that ran dry while playing is filled up
            // instead, and steered back.)
            std::int64_t moved = timeline_.restart(round.first_sample, now);
            for (Change& made : pending_) made.at_units += moved;
            earliest_change_units_ += moved;
            close_at_units_ += moved;
        }
    }
    started_before_ = true;
    round.now_units = timeline_.units_at(now);
    round.final_units = round.last ? close_at_units_ : timeline_.final_units(now, change_free_until_);
    earliest_change_units_ = std::max(earliest_change_units_, round.final_units);
    resting_ = false;
    taken_.swap(pending_);
}

std::int64_t SpeakerSound::Render::catch_up(const Round& round) {
    if (round.first_sample > synth_.position()) synth_.skip(round.first_sample - synth_.position());
    for (const Change& taken_change : taken_) {
        synth_.change(taken_change.at_units, taken_change.signal);
        heard_ = taken_change.signal;
        quiet_from_sample_ = floor_divide(taken_change.at_units, units_per_sample) + SpeakerSynth::lookahead_samples;
    }
    std::int64_t ready =
        floor_divide(round.final_units, units_per_sample) - SpeakerSynth::lookahead_samples - synth_.position();
    std::int64_t behind =
        floor_divide(round.now_units, units_per_sample) - SpeakerSynth::lookahead_samples - synth_.position();
    if (behind > buffer_frames_) {
        // Fallen behind (stopped, starved, a device slower than the clock):
        // leave out what is too late instead of playing it late, on the way
        // out as well. What follows still ends at rest when closing.
        std::int64_t left_out = behind - timeline_.latency_frames();
        synth_.skip(left_out);
        ready = std::max<std::int64_t>(ready - left_out, timeline_.latency_frames());
    }
    return ready;
}

void SpeakerSound::Render::render(std::int64_t ready, Round& round) {
    round.any_change = !taken_.empty();
    taken_.clear();
    while (ready > 0) {
        auto count = static_cast<std::size_t>(std::min<std::int64_t>(ready, buffer_frames_));
        std::span<std::int16_t> part(samples_.data(), count);
        synth_.render(part);
        output_->write(part);
        ready -= static_cast<std::int64_t>(count);
    }
    // Long silent, nothing to come: the stream stops once played out.
    round.rest = !round.last && !round.any_change && !heard_.sounding &&
                 synth_.position() >= quiet_from_sample_ + quiet_before_rest_samples;
    if (round.rest) output_->rest();
}

void SpeakerSound::Render::settle_round(const Round& round, std::int64_t was_written) {
    if (round.fill && round.fill->playing) timeline_.steer(*round.fill, was_written, timer_->now());
    written_through_samples_ = synth_.position();
    written_.notify_all();
    if (round.rest && pending_.empty()) {
        resting_ = true;
        timeline_.forget_measurement();
    }
}

SpeakerSound::Clock::time_point SpeakerSound::Render::next_wake() const {
    return timeline_.moment_of(synth_.position() + SpeakerSynth::lookahead_samples + timeline_.grace_frames() +
                               period_frames_);
}

void SpeakerSound::Render::run() {
    std::unique_lock lock(mutex_);
    while (!closing_ && timer_->now() < start_) timer_->sleep_until(lock, start_);
    for (;;) {
        if (resting_ && pending_.empty()) {
            if (closing_) break;
            timer_->sleep_until(lock, Clock::time_point::max());
            continue;
        }
        Round round;
        // The device is asked before the changes are taken, so that a
        // device starting again from nothing moves them with the timeline.
        lock.unlock();
        round.fill = output_->fill();
        lock.lock();
        take_changes(round);
        lock.unlock();

        std::int64_t ready = catch_up(round);
        std::int64_t was_written = written_through_samples_;
        render(ready, round);

        lock.lock();
        settle_round(round, was_written);
        // Back from an output that held us past every wait: it is not
        // asked for anything more.
        if (given_up_) return;
        if (round.last) break;
        if (round.rest) continue;
        Clock::time_point next = next_wake();
        while (!closing_ && timer_->now() < next) timer_->sleep_until(lock, next);
    }
    lock.unlock();
    output_->drain();
    lock.lock();
    finished_ = true;
    written_.notify_all();
}

SpeakerSound::SpeakerSound(std::unique_ptr<SoundOutput> output, Clock::time_point start,
                           std::shared_ptr<SoundTimer> timer)
    : render_(std::make_shared<Render>(std::move(output), start, std::move(timer))) {
    SignalsBlocked blocked;
    thread_ = std::thread([render = render_] { render->run(); });
}

SpeakerSound::~SpeakerSound() { close(); }

int SpeakerSound::latency_frames() const { return render_->latency_frames(); }

void SpeakerSound::change(machine::SpeakerSignal signal) { render_->change(signal, std::nullopt); }

void SpeakerSound::change(machine::SpeakerSignal signal, Clock::time_point moment) { render_->change(signal, moment); }

void SpeakerSound::no_change_before(Clock::time_point moment) { render_->no_change_before(moment); }

void SpeakerSound::settle() { render_->settle(); }

void SpeakerSound::begin_close() { render_->begin_close(); }

bool SpeakerSound::close(Clock::time_point deadline) {
    render_->begin_close();
    if (!thread_.joinable()) return !left_behind_;
    if (render_->wait_until_finished(deadline)) {
        thread_.join();
        return true;
    }
    leave_behind(thread_);
    left_behind_ = true;
    return false;
}

}  // namespace host
