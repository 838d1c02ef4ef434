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

using machine::SpeakerSynth;

namespace {

constexpr std::int64_t units_per_sample = SpeakerSynth::units_per_sample;
// However large a buffer the device grants, the sound keeps no more than
// this behind the program.
constexpr int longest_latency_frames = SpeakerSynth::sample_rate / 20;
// Silence written after the speaker falls silent before the stream rests:
// the steps' and the DC remover's tails die out first.
constexpr std::int64_t quiet_before_rest_samples = SpeakerSynth::sample_rate / 4;

// The samples that may be rendered before a change at units is known: a
// step reaches the lookahead back.
std::int64_t renderable_before(std::int64_t units) {
    return SoundTimeline::sample_of(units) - SpeakerSynth::lookahead_samples;
}

// The grace is how late a change may come after the moment that caused
// it: the thread takes as final only what lies this far before now. The
// rest of the latency is the thread's own room to wake late.
SoundTimeline timeline_for(SoundTimeline::Clock::time_point start, int period_frames, int buffer_frames) {
    int latency =
        std::clamp(buffer_frames - period_frames, period_frames, std::max(longest_latency_frames, period_frames));
    return SoundTimeline(start, latency, std::max(latency - 3 * period_frames, 0));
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
          writes_ahead_(output_->takes_back()),
          timeline_(timeline_for(start, period_frames_, buffer_frames_)),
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
    // What one round of rendering does, on the thread or on the program's
    // own at a tick.
    struct Round {
        bool last = false;              // closing: through the end, then stop
        std::int64_t first_sample = 0;  // the device starts again from nothing with it (0: goes on)
        std::int64_t now_units = 0;
        std::int64_t final_units = 0;           // what no change can reach any more
        std::int64_t through_units = 0;         // what is written: that, or on to a promise
        std::int64_t take_back_to = INT64_MAX;  // a change came for samples written ahead
        std::optional<SoundOutput::Fill> fill;
        std::int64_t room = INT64_MAX;  // what the device takes without waiting
        bool by_program = false;        // on the program's thread: never more than the room
        bool any_change = false;
        bool rest = false;  // the stream rests after this round
    };
    struct Ready {
        std::int64_t final_samples;    // to be written, and no change can reach them
        std::int64_t through_samples;  // to be written in all, the rest to be taken back if need be
    };

    // One round: the device asked, the changes taken, rendered and written;
    // with render_mutex_ held and the lock not.
    void run_round(Round& round, std::unique_lock<std::mutex>& lock);
    // The round's steps. With the lock held: the changes made so far, and
    // the timeline moved to a device that starts again.
    void take_changes(Round& round);
    // Without it: what was written ahead taken back where a change needs
    // it, the synthesis given the changes, moved on past what is too late
    // to play; how many samples are ready.
    Ready catch_up(const Round& round);
    // The ready samples written, and whether the stream may rest.
    void render(Ready ready, Round& round);
    // With the lock held again: what the device said steers the timeline.
    void settle_round(const Round& round, std::int64_t was_written);
    // The moment to wake for: when the device holds as little as it would
    // a period after writing with the grace held back; when that was all
    // that was final, a period later, when the program promised more,
    // later.
    Clock::time_point next_wake() const;
    void write_samples(std::int64_t count);

    std::unique_ptr<SoundOutput> output_;
    std::shared_ptr<SoundTimer> timer_;
    Clock::time_point start_;
    int period_frames_;
    int buffer_frames_;
    // The sound may be written ahead to what the program promised, since
    // what a change then reaches can be taken back.
    bool writes_ahead_;

    // Held by whoever renders (the thread, or the program at a tick), before
    // the mutex.
    std::mutex render_mutex_;
    std::mutex mutex_;
    std::condition_variable written_;  // settle, close: samples written, the thread done
    // Only a round moves it, under the mutex.
    SoundTimeline timeline_;
    std::vector<Change> pending_;
    bool closing_ = false;
    std::int64_t close_at_units_ = 0;
    std::int64_t written_through_samples_ = 0;
    bool finished_ = false;
    bool given_up_ = false;                   // nobody waits any more: nothing more to write or drain
    bool resting_ = true;                     // the stream stopped, the speaker silent
    std::int64_t earliest_change_units_ = 0;  // what was taken as final, or the last change
    std::optional<Clock::time_point> change_free_until_;
    bool taking_back_ = false;  // a change came for what was written ahead: the thread wakes for it
    Clock::time_point wake_at_ = Clock::time_point::max();

    // The renderer's own, under render_mutex_.
    SpeakerSynth synth_;
    // The synthesis where what was written ahead began, given every change
    // since: from it the samples up to a change are made again.
    std::optional<SpeakerSynth> ahead_from_;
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
    // can land before what was already taken as final.
    earliest_change_units_ = std::max(timeline_.landing_units(moment, timer_->now()), earliest_change_units_);
    pending_.push_back({earliest_change_units_, signal});
    bool written_ahead = renderable_before(earliest_change_units_) < written_through_samples_;
    if (written_ahead && !resting_) taking_back_ = true;
    if (resting_ || written_ahead) timer_->wake();
}

void SpeakerSound::Render::no_change_before(Clock::time_point moment) {
    std::unique_lock lock(mutex_);
    if (!change_free_until_ || moment > *change_free_until_) change_free_until_ = moment;
    if (!writes_ahead_ || resting_ || closing_ || taking_back_) return;
    // Everything of the tick is known: its sound is written now, on the
    // program's own wake-up, and the thread sleeps on. Unless the thread
    // is at it already, or the device is not plainly playing: starting
    // it, or recovering it, may wait, which the program must not.
    lock.unlock();
    std::unique_lock render_lock(render_mutex_, std::try_to_lock);
    if (!render_lock) return;
    Round round;
    round.by_program = true;
    round.fill = output_->fill();
    if (round.fill && !round.fill->playing && !round.fill->running) return;
    if (round.fill) round.room = buffer_frames_ - round.fill->delay_frames;
    lock.lock();
    if (resting_ || closing_ || taking_back_) return;
    take_changes(round);
    lock.unlock();
    run_round(round, lock);
    if (!round.rest && !round.last) {
        wake_at_ = next_wake();
        timer_->postpone(wake_at_);
    }
}

void SpeakerSound::Render::settle() {
    std::unique_lock lock(mutex_);
    // A period on, so that the last step has come to rest.
    std::int64_t through = SoundTimeline::sample_of(timeline_.units_at(timer_->now())) + period_frames_;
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
    close_at_units_ = timeline_.units_at(timer_->now()) +
                      (SpeakerSynth::lookahead_samples + std::int64_t{2} * period_frames_) * units_per_sample;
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
    // out meanwhile was silence or too late already. A device that still
    // plays what it rested on goes on from there; one that takes all at
    // once and tells nothing is only started again after a rest, and
    // plays from sample 0, the sound's start, at first.
    bool from_nothing = (started_before_ || round.fill) && !(round.fill && round.fill->playing);
    if (from_nothing && (starting || round.fill)) {
        std::int64_t due = SoundTimeline::sample_of(timeline_.units_at(now)) - timeline_.latency_frames();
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
    round.through_units = round.final_units;
    if (writes_ahead_ && !round.last && change_free_until_ && *change_free_until_ > now)
        round.through_units = std::max(round.final_units, timeline_.promised_units(*change_free_until_));
    earliest_change_units_ = std::max(earliest_change_units_, round.final_units);
    for (const Change& made : pending_) {
        round.take_back_to = std::min(round.take_back_to, renderable_before(made.at_units));
    }
    taking_back_ = false;
    resting_ = false;
    taken_.swap(pending_);
}

SpeakerSound::Render::Ready SpeakerSound::Render::catch_up(const Round& round) {
    if (round.first_sample > synth_.position()) {
        synth_.skip(round.first_sample - synth_.position());
        ahead_from_.reset();
    }
    if (ahead_from_ && round.take_back_to < synth_.position()) {
        // What the change reaches is taken back and made again from where
        // the writing ahead began, through what the device keeps.
        std::int64_t wanted = synth_.position() - std::max(round.take_back_to, ahead_from_->position());
        int took = output_->take_back(static_cast<int>(std::min<std::int64_t>(wanted, buffer_frames_)));
        if (took > 0) {
            std::int64_t keep = synth_.position() - took;
            synth_ = *ahead_from_;
            while (synth_.position() < keep) {
                auto count = static_cast<std::size_t>(std::min<std::int64_t>(keep - synth_.position(), buffer_frames_));
                synth_.render(std::span<std::int16_t>(samples_.data(), count));
            }
        }
    }
    for (const Change& taken_change : taken_) {
        synth_.change(taken_change.at_units, taken_change.signal);
        if (ahead_from_) ahead_from_->change(taken_change.at_units, taken_change.signal);
        heard_ = taken_change.signal;
        quiet_from_sample_ = SoundTimeline::sample_of(taken_change.at_units) + SpeakerSynth::lookahead_samples;
    }
    Ready ready{renderable_before(round.final_units) - synth_.position(),
                renderable_before(round.through_units) - synth_.position()};
    std::int64_t behind = renderable_before(round.now_units) - synth_.position();
    if (behind > buffer_frames_) {
        // Fallen behind (stopped, starved, a device slower than the clock):
        // leave out what is too late instead of playing it late, on the way
        // out as well. What follows still ends at rest when closing.
        std::int64_t left_out = behind - timeline_.latency_frames();
        synth_.skip(left_out);
        ahead_from_.reset();
        ready.final_samples = std::max<std::int64_t>(ready.final_samples - left_out, timeline_.latency_frames());
        ready.through_samples = std::max(ready.through_samples - left_out, ready.final_samples);
    }
    if (round.by_program) ready.final_samples = std::min(ready.final_samples, round.room);
    ready.through_samples = std::min(ready.through_samples, std::max(round.room, ready.final_samples));
    return ready;
}

void SpeakerSound::Render::write_samples(std::int64_t count) {
    while (count > 0) {
        auto part_count = static_cast<std::size_t>(std::min<std::int64_t>(count, buffer_frames_));
        std::span<std::int16_t> part(samples_.data(), part_count);
        synth_.render(part);
        output_->write(part);
        count -= static_cast<std::int64_t>(part_count);
    }
}

void SpeakerSound::Render::render(Ready ready, Round& round) {
    round.any_change = !taken_.empty();
    taken_.clear();
    write_samples(std::min(ready.final_samples, ready.through_samples));
    if (ready.through_samples > std::max<std::int64_t>(ready.final_samples, 0)) {
        // Ahead of what is final: from here it may be taken back.
        if (ready.final_samples >= 0 || !ahead_from_) ahead_from_ = synth_;
        write_samples(ready.through_samples - std::max<std::int64_t>(ready.final_samples, 0));
    } else if (ready.final_samples >= 0) {
        ahead_from_.reset();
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
        ahead_from_.reset();
        timeline_.forget_measurement();
    }
}

void SpeakerSound::Render::run_round(Round& round, std::unique_lock<std::mutex>& lock) {
    Ready ready = catch_up(round);
    std::int64_t was_written = written_through_samples_;
    render(ready, round);
    lock.lock();
    settle_round(round, was_written);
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
        std::unique_lock render_lock(render_mutex_);
        round.fill = output_->fill();
        if (round.fill && round.fill->playing) round.room = buffer_frames_ - round.fill->delay_frames;
        lock.lock();
        take_changes(round);
        lock.unlock();
        run_round(round, lock);
        // The program may write the next round itself, and move the wake
        // later meanwhile.
        wake_at_ = next_wake();
        render_lock.unlock();
        // Back from an output that held us past every wait: it is not
        // asked for anything more.
        if (given_up_) return;
        if (round.last) break;
        if (round.rest) continue;
        while (!closing_ && !taking_back_ && timer_->now() < wake_at_) timer_->sleep_until(lock, wake_at_);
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
