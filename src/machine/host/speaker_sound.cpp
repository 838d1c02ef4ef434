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
#include "machine/speaker/speaker_synth.h"

namespace host {

using machine::SpeakerSynth;

namespace {

constexpr std::int64_t nanoseconds_per_second = 1000000000;
constexpr std::int64_t units_per_sample = SpeakerSynth::units_per_sample;
// However large a buffer the device grants, the sound keeps no more than
// this behind the program.
constexpr int longest_latency_frames = SpeakerSynth::sample_rate / 20;
// Silence written after the speaker falls silent before the stream rests:
// the steps' and the DC remover's tails die out first.
constexpr std::int64_t quiet_before_rest_samples = SpeakerSynth::sample_rate / 4;

// Following the device's clock: a second-order loop on the difference
// between the sample the device plays and the one the timeline says it
// should, in seconds. It settles in a few seconds, gently enough that a
// device reporting its fill coarsely only wobbles the timeline by parts
// per thousand of that coarseness.
constexpr double steer_proportional = 2.0;  // per second
constexpr double steer_integral = 1.0;      // per second squared
// Far beyond any crystal: a device reporting more is not believed.
constexpr double largest_drift = 0.005;
constexpr double largest_steer = 0.01;
// Measurements further apart than this add to the rate no more than this
// would: after a rest, say.
constexpr double longest_measure_gap_seconds = 0.1;
// Held back from a moment promised free of changes: the timeline may be
// steered between the thread's look at it and a change made at that
// moment, which must still find its samples open.
constexpr std::int64_t promise_margin_samples = SpeakerSynth::sample_rate / 1000;

std::int64_t floor_divide(std::int64_t value, std::int64_t by) {
    std::int64_t quotient = value / by;
    return value % by < 0 ? quotient - 1 : quotient;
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
          latency_frames_(std::clamp(buffer_frames_ - period_frames_, period_frames_,
                                     std::max(longest_latency_frames, period_frames_))),
          latency_(std::chrono::nanoseconds(static_cast<std::int64_t>(latency_frames_) * nanoseconds_per_second /
                                            SpeakerSynth::sample_rate)),
          grace_frames_(std::max(latency_frames_ - 3 * period_frames_, 0)),
          grace_(std::chrono::nanoseconds(static_cast<std::int64_t>(grace_frames_) * nanoseconds_per_second /
                                          SpeakerSynth::sample_rate)),
          anchor_time_(start),
          anchor_units_(latency_frames_ * units_per_sample) {}

    int latency_frames() const { return latency_frames_; }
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

    // The timeline: where a moment lands in the sound, a fixed latency
    // after the sample the device plays at that moment. Only the thread
    // moves it, under the mutex, and never by a jump.
    std::int64_t units_at(Clock::time_point moment) const;
    // What no change can reach any more, with now at now_units: what lies
    // the grace before now, and what the program promised to leave alone.
    std::int64_t final_units(std::int64_t now_units) const;
    Clock::time_point moment_of(std::int64_t sample) const;
    // Turns the timeline's rate toward the device's clock, from what the
    // device held at a moment when position samples had been written.
    void steer(const SoundOutput::Fill& fill, std::int64_t position);

    std::unique_ptr<SoundOutput> output_;
    std::shared_ptr<SoundTimer> timer_;
    Clock::time_point start_;
    int period_frames_;
    int buffer_frames_;
    int latency_frames_;
    std::chrono::nanoseconds latency_;
    // How late a change may come after the moment that caused it: the
    // thread takes as final only what lies this far before now. The rest
    // of the latency is the thread's own room to wake late.
    int grace_frames_;
    std::chrono::nanoseconds grace_;

    std::mutex mutex_;
    std::condition_variable written_;  // settle, close: samples written, the thread done
    std::vector<Change> pending_;
    bool closing_ = false;
    std::int64_t close_at_units_ = 0;
    std::int64_t written_through_samples_ = 0;
    bool finished_ = false;
    bool given_up_ = false;                   // nobody waits any more: nothing more to write or drain
    bool resting_ = true;                     // the stream stopped, the speaker silent
    std::int64_t earliest_change_units_ = 0;  // what the thread took as final, or the last change
    std::optional<Clock::time_point> change_free_until_;

    Clock::time_point anchor_time_;
    std::int64_t anchor_units_;
    double drift_ = 0.0;      // the timeline's rate less 1, as steered now
    double frequency_ = 0.0;  // the device's clock against ours, less 1, as learnt
    std::optional<Clock::time_point> last_measured_;
};

std::int64_t SpeakerSound::Render::units_at(Clock::time_point moment) const {
    std::int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(moment - anchor_time_).count();
    std::int64_t seconds = floor_divide(nanoseconds, nanoseconds_per_second);
    std::int64_t rest = nanoseconds - seconds * nanoseconds_per_second;
    std::int64_t elapsed =
        seconds * SpeakerSynth::units_per_second + rest * SpeakerSynth::units_per_second / nanoseconds_per_second;
    return anchor_units_ + elapsed + std::llround(static_cast<double>(elapsed) * drift_);
}

SpeakerSound::Clock::time_point SpeakerSound::Render::moment_of(std::int64_t sample) const {
    auto elapsed = static_cast<std::int64_t>(
        std::ceil(static_cast<double>(sample * units_per_sample - anchor_units_) / (1.0 + drift_)));
    // In whole seconds first: in nanoseconds at once, the product would
    // overflow after two days.
    std::int64_t seconds = floor_divide(elapsed, SpeakerSynth::units_per_second);
    std::int64_t rest = elapsed - seconds * SpeakerSynth::units_per_second;
    std::int64_t nanoseconds =
        seconds * nanoseconds_per_second +
        (rest * nanoseconds_per_second + SpeakerSynth::units_per_second - 1) / SpeakerSynth::units_per_second;
    return anchor_time_ + std::chrono::nanoseconds(nanoseconds);
}

void SpeakerSound::Render::steer(const SoundOutput::Fill& fill, std::int64_t position) {
    double playing = static_cast<double>(position - fill.delay_frames);
    double due = static_cast<double>(units_at(fill.at)) / units_per_sample - latency_frames_;
    double ahead_seconds = (playing - due) / SpeakerSynth::sample_rate;
    // More than the whole latency off is no clock's doing: a device that
    // misreports, or one that ran dry and is being refilled.
    if (std::abs(ahead_seconds) > std::chrono::duration<double>(latency_).count()) return;
    if (last_measured_) {
        double gap_seconds =
            std::min(std::chrono::duration<double>(fill.at - *last_measured_).count(), longest_measure_gap_seconds);
        frequency_ = std::clamp(frequency_ + steer_integral * ahead_seconds * std::max(gap_seconds, 0.0),
                                -largest_drift, largest_drift);
    }
    last_measured_ = fill.at;
    Clock::time_point now = timer_->now();
    anchor_units_ = units_at(now);
    anchor_time_ = now;
    drift_ = std::clamp(frequency_ + steer_proportional * ahead_seconds, -largest_steer, largest_steer);
}

void SpeakerSound::Render::change(machine::SpeakerSignal signal, std::optional<Clock::time_point> moment) {
    std::lock_guard lock(mutex_);
    if (closing_) return;
    // The clock is read under the lock the thread reads it under: no change
    // can land before what the thread already took as final.
    Clock::time_point now = timer_->now();
    Clock::time_point at = moment && *moment <= now && now - *moment <= grace_ ? *moment : now;
    earliest_change_units_ = std::max(units_at(at), earliest_change_units_);
    pending_.push_back({earliest_change_units_, signal});
    if (resting_) timer_->wake();
}

void SpeakerSound::Render::no_change_before(Clock::time_point moment) {
    std::lock_guard lock(mutex_);
    if (!change_free_until_ || moment > *change_free_until_) change_free_until_ = moment;
}

std::int64_t SpeakerSound::Render::final_units(std::int64_t now_units) const {
    std::int64_t graced = now_units - grace_frames_ * units_per_sample;
    if (!change_free_until_) return graced;
    std::int64_t promised = units_at(*change_free_until_) - promise_margin_samples * units_per_sample;
    return std::max(graced, std::min(now_units, promised));
}

void SpeakerSound::Render::settle() {
    std::unique_lock lock(mutex_);
    // A period on, so that the last step has come to rest.
    std::int64_t through = floor_divide(units_at(timer_->now()), units_per_sample) + period_frames_;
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
        units_at(timer_->now()) + (SpeakerSynth::lookahead_samples + 2 * period_frames_) * units_per_sample;
    timer_->wake();
}

bool SpeakerSound::Render::wait_until_finished(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (written_.wait_until(lock, deadline, [&] { return finished_; })) return true;
    given_up_ = true;
    return false;
}

void SpeakerSound::Render::run() {
    SpeakerSynth synth;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(buffer_frames_));
    std::vector<Change> taken;
    machine::SpeakerSignal heard{};
    std::int64_t quiet_from_sample = 0;  // the speaker silent since
    bool started_before = false;
    std::unique_lock lock(mutex_);
    while (!closing_ && timer_->now() < start_) timer_->sleep_until(lock, start_);
    for (;;) {
        bool last = closing_;
        if (resting_ && pending_.empty()) {
            if (last) break;
            timer_->sleep_until(lock, Clock::time_point::max());
            continue;
        }
        std::int64_t now_units = units_at(timer_->now());
        std::int64_t final_through_units = last ? close_at_units_ : final_units(now_units);
        earliest_change_units_ = std::max(earliest_change_units_, final_through_units);
        bool starting = resting_;
        resting_ = false;
        taken.swap(pending_);
        lock.unlock();

        std::optional<SoundOutput::Fill> fill = starting ? std::nullopt : output_->fill();
        if ((starting && started_before) || (fill && !fill->playing)) {
            // Started again, or run dry: the device gets the latency's worth
            // at once, so that what comes next lands as it would have. What
            // is left out meanwhile was silence or too late already. (The
            // first start plays from sample 0, the sound's start.)
            std::int64_t from = floor_divide(now_units, units_per_sample) - latency_frames_;
            if (from > synth.position()) synth.skip(from - synth.position());
        }
        started_before = true;
        for (const Change& taken_change : taken) {
            synth.change(taken_change.at_units, taken_change.signal);
            heard = taken_change.signal;
            quiet_from_sample = floor_divide(taken_change.at_units, units_per_sample) + SpeakerSynth::lookahead_samples;
        }
        bool any_change = !taken.empty();
        taken.clear();
        std::int64_t ready =
            floor_divide(final_through_units, units_per_sample) - SpeakerSynth::lookahead_samples - synth.position();
        std::int64_t behind =
            floor_divide(now_units, units_per_sample) - SpeakerSynth::lookahead_samples - synth.position();
        if (behind > buffer_frames_) {
            // Fallen behind (stopped, starved, a device slower than the
            // clock): leave out what is too late instead of playing it
            // late, on the way out as well. What follows still ends at
            // rest when closing.
            std::int64_t left_out = behind - latency_frames_;
            synth.skip(left_out);
            ready = std::max<std::int64_t>(ready - left_out, latency_frames_);
        }
        while (ready > 0) {
            auto count = static_cast<std::size_t>(std::min<std::int64_t>(ready, buffer_frames_));
            std::span<std::int16_t> part(samples.data(), count);
            synth.render(part);
            output_->write(part);
            ready -= static_cast<std::int64_t>(count);
        }
        // Long silent, nothing to come: the stream stops once played out.
        bool rest = !last && !any_change && !heard.sounding &&
                    synth.position() >= quiet_from_sample + quiet_before_rest_samples;
        if (rest) output_->rest();
        std::int64_t was_written = written_through_samples_;

        lock.lock();
        if (fill && fill->playing) steer(*fill, was_written);
        written_through_samples_ = synth.position();
        written_.notify_all();
        // Back from an output that held us past every wait: it is not
        // asked for anything more.
        if (given_up_) return;
        if (last) break;
        if (rest) {
            if (pending_.empty()) {
                resting_ = true;
                last_measured_.reset();
            }
            continue;
        }
        // Asleep until the device holds as little as it would a period
        // after writing with the grace held back: when that was all that
        // was final, a period later; when the program promised more, later.
        Clock::time_point next =
            moment_of(synth.position() + SpeakerSynth::lookahead_samples + grace_frames_ + period_frames_);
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
