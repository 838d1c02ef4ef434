#include "machine/host/speaker_sound.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "machine/host/left_behind.h"
#include "machine/host/signals_blocked.h"
#include "machine/speaker/speaker_synth.h"

namespace host {

namespace {

constexpr std::int64_t nanoseconds_per_second = 1000000000;
constexpr std::int64_t units_per_sample = SpeakerSynth::units_per_sample;
// However large a buffer the device grants, the sound keeps no more than
// this behind the program.
constexpr int longest_latency = SpeakerSynth::sample_rate / 20;

std::int64_t floor_divide(std::int64_t value, std::int64_t by) {
    std::int64_t quotient = value / by;
    return value % by < 0 ? quotient - 1 : quotient;
}

}  // namespace

// Everything the thread touches, so that a thread left behind never finds
// it gone.
class SpeakerSound::Render {
public:
    Render(std::unique_ptr<SoundOutput> output, Clock::time_point start)
        : output_(std::move(output)),
          start_(start),
          period_frames_(output_->period_frames()),
          buffer_frames_(output_->buffer_frames()),
          latency_frames_(std::clamp(buffer_frames_ - period_frames_, period_frames_,
                                     std::max(longest_latency, period_frames_))) {}

    int latency_frames() const { return latency_frames_; }
    void change(machine::SpeakerSignal signal);
    void settle();
    void begin_close();
    // Whether the thread ended by the deadline; if not, it gives up as soon
    // as its output lets it.
    bool wait_until_finished(Clock::time_point deadline);
    void run();

private:
    struct Change {
        std::int64_t at;  // SpeakerSynth units
        machine::SpeakerSignal signal;
    };

    std::int64_t units_at(Clock::time_point moment) const;
    Clock::time_point moment_of(std::int64_t sample) const;

    std::unique_ptr<SoundOutput> output_;
    Clock::time_point start_;
    int period_frames_;
    int buffer_frames_;
    int latency_frames_;

    std::mutex mutex_;
    std::condition_variable wake_;     // the thread: closing
    std::condition_variable written_;  // settle, close: samples written, the thread done
    std::vector<Change> pending_;
    bool closing_ = false;
    std::int64_t close_at_ = 0;         // units
    std::int64_t written_through_ = 0;  // samples
    bool finished_ = false;
    bool given_up_ = false;  // nobody waits any more: nothing more to write or drain
};

std::int64_t SpeakerSound::Render::units_at(Clock::time_point moment) const {
    std::int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(moment - start_).count();
    std::int64_t seconds = floor_divide(nanoseconds, nanoseconds_per_second);
    std::int64_t rest = nanoseconds - seconds * nanoseconds_per_second;
    return seconds * SpeakerSynth::units_per_second + rest * SpeakerSynth::units_per_second / nanoseconds_per_second +
           latency_frames_ * units_per_sample;
}

SpeakerSound::Clock::time_point SpeakerSound::Render::moment_of(std::int64_t sample) const {
    std::int64_t since_start = sample - latency_frames_;
    // In whole seconds first: in nanoseconds at once, the product would
    // overflow after two days.
    std::int64_t seconds = floor_divide(since_start, SpeakerSynth::sample_rate);
    std::int64_t rest = since_start - seconds * SpeakerSynth::sample_rate;
    std::int64_t nanoseconds = seconds * nanoseconds_per_second +
                               (rest * nanoseconds_per_second + SpeakerSynth::sample_rate - 1) / SpeakerSynth::sample_rate;
    return start_ + std::chrono::nanoseconds(nanoseconds);
}

void SpeakerSound::Render::change(machine::SpeakerSignal signal) {
    std::lock_guard lock(mutex_);
    if (closing_) return;
    // The clock is read under the lock the thread reads it under: no change
    // can land before what the thread already took as final.
    pending_.push_back({units_at(Clock::now()), signal});
}

void SpeakerSound::Render::settle() {
    std::unique_lock lock(mutex_);
    // A period on, so that the last step has come to rest.
    std::int64_t through = floor_divide(units_at(Clock::now()), units_per_sample) + period_frames_;
    auto bound = std::chrono::microseconds(
        static_cast<std::int64_t>(buffer_frames_ + period_frames_) * 1000000 / SpeakerSynth::sample_rate);
    written_.wait_for(lock, bound, [&] { return finished_ || written_through_ >= through; });
}

void SpeakerSound::Render::begin_close() {
    {
        std::lock_guard lock(mutex_);
        if (closing_) return;
        closing_ = true;
        // Two periods after the last change, so that the sound ends at rest.
        close_at_ = units_at(Clock::now()) + (SpeakerSynth::lookahead + 2 * period_frames_) * units_per_sample;
    }
    wake_.notify_all();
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
    std::unique_lock lock(mutex_);
    wake_.wait_until(lock, start_, [&] { return closing_; });
    for (;;) {
        bool last = closing_;
        std::int64_t now_at = units_at(Clock::now());
        std::int64_t final_at = last ? close_at_ : now_at;
        taken.swap(pending_);
        lock.unlock();

        for (const Change& taken_change : taken) synth.change(taken_change.at, taken_change.signal);
        taken.clear();
        std::int64_t ready = floor_divide(final_at, units_per_sample) - SpeakerSynth::lookahead - synth.position();
        std::int64_t behind = floor_divide(now_at, units_per_sample) - SpeakerSynth::lookahead - synth.position();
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

        lock.lock();
        written_through_ = synth.position();
        written_.notify_all();
        // Back from an output that held us past every wait: it is not
        // asked for anything more.
        if (given_up_) return;
        if (last) break;
        // Asleep until another period is final.
        Clock::time_point next = moment_of(synth.position() + SpeakerSynth::lookahead + period_frames_);
        wake_.wait_until(lock, next, [&] { return closing_; });
    }
    lock.unlock();
    output_->drain();
    lock.lock();
    finished_ = true;
    written_.notify_all();
}

SpeakerSound::SpeakerSound(std::unique_ptr<SoundOutput> output, Clock::time_point start)
    : render_(std::make_shared<Render>(std::move(output), start)) {
    SignalsBlocked blocked;
    thread_ = std::thread([render = render_] { render->run(); });
}

SpeakerSound::~SpeakerSound() { close(); }

int SpeakerSound::latency_frames() const { return render_->latency_frames(); }

void SpeakerSound::change(machine::SpeakerSignal signal) { render_->change(signal); }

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
