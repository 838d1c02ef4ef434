#include "play/speaker_sink.h"

#include <poll.h>

#include <algorithm>
#include <stdexcept>

#include "machine/host/left_behind.h"
#include "machine/host/signals_blocked.h"
#include "machine/host/sound_opening.h"
#include "machine/io_ports.h"
#include "machine/speaker/speaker_synth.h"

namespace play {

namespace {

// A long buffer: nothing but a signal interrupts playing, and a signal
// drops the buffer at once. Periods of a quarter of it, as aplay takes:
// the device's thread wakes twice a second.
constexpr host::AlsaOutput::Buffering live_buffering{2000000, 500000};
// What a signalled end waits for the device's thread: one that is busy
// longer is stuck in its device and left behind.
constexpr std::chrono::milliseconds stop_bound{100};
// How often a wait looks without an eventfd to wake it.
constexpr std::chrono::milliseconds unwoken_look{10};
// How often the wake hook is called, sharing the wakes for the device
// where they come near.
constexpr std::chrono::milliseconds wake_interval{250};
constexpr std::chrono::milliseconds wake_lateness{20};

// The shorter of a wait (negative: none) and a bound.
std::chrono::microseconds shorter(std::chrono::microseconds wait, std::chrono::microseconds bound) {
    return wait.count() < 0 ? bound : std::min(wait, bound);
}

}  // namespace

std::unique_ptr<SpeakerSink> SpeakerSink::open(const std::string& device, host::SignalWatch& signals,
                                               std::string& problem) {
    Clock::time_point before = Clock::now();
    std::unique_ptr<host::SoundOutput> output = host::open_within(
        [device]() -> std::unique_ptr<host::SoundOutput> {
            return host::AlsaOutput::open(device.c_str(), live_buffering);
        },
        host::device_open_bound, signals);
    if (!output) {
        problem = Clock::now() - before >= host::device_open_bound
                      ? "the sound device (ALSA's " + device + ") did not open within " +
                            std::to_string(host::device_open_bound.count() / 1000) + " s"
                      : "cannot open the sound device (ALSA's " + device + ")";
        problem += "; to save the sound instead, use -o FILE";
        return nullptr;
    }
    // What open_within gives is what the opener made.
    std::unique_ptr<host::AlsaOutput> alsa(static_cast<host::AlsaOutput*>(output.release()));
    return std::unique_ptr<SpeakerSink>(new SpeakerSink(std::move(alsa), device, signals));
}

SpeakerSink::SpeakerSink(std::unique_ptr<host::AlsaOutput> output, std::string device, host::SignalWatch& signals)
    : writer_(std::make_shared<DeviceWriter>(std::move(output))),
      device_(std::move(device)),
      signals_(signals),
      block_frames_(static_cast<std::size_t>(std::max(writer_->period_frames(), 1))) {
    gathered_.reserve(block_frames_);
    host::SignalsBlocked blocked;
    thread_ = std::thread([writer = writer_] { writer->run(); });
}

SpeakerSink::~SpeakerSink() {
    if (!thread_.joinable()) return;
    std::vector<std::int16_t> nothing;
    writer_->stop(nothing);
    // A stop already waited its time.
    if (writer_->wait_done_until(stopping_ ? stop_deadline_ : Clock::now() + stop_bound)) {
        thread_.join();
    } else {
        host::leave_behind(thread_);
    }
}

void SpeakerSink::write(std::span<const std::int16_t> samples) {
    if (stopping_) {
        // The last samples, all written at stop().
        if (!given_up_) gathered_.insert(gathered_.end(), samples.begin(), samples.end());
        return;
    }
    while (!samples.empty()) {
        if (given_up_) return;
        std::size_t count = std::min(samples.size(), block_frames_ - gathered_.size());
        gathered_.insert(gathered_.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(count));
        samples = samples.subspan(count);
        if (gathered_.size() == block_frames_) hand_gathered();
    }
}

void SpeakerSink::hand_gathered() {
    if (gathered_.empty() || !wait_for_writer(false)) return;
    writer_->hand(gathered_);
    gathered_.clear();
}

void SpeakerSink::drain() {
    hand_gathered();
    writer_->finish();
    wait_for_writer(true);
    throw_if_failed();
}

void SpeakerSink::begin_stop() {
    stopping_ = true;
    stop_deadline_ = Clock::now() + stop_bound;
}

void SpeakerSink::stop() {
    if (!stopping_) begin_stop();
    writer_->stop(gathered_);
    gathered_.clear();
    wait_for_writer(true);
}

bool SpeakerSink::wait_for_writer(bool until_done) {
    for (;;) {
        writer_->clear_event();
        bool done = writer_->done();
        if (done || (!until_done && writer_->ready())) {
            if (done && !until_done) {
                // Ended before its end: it failed.
                given_up_ = true;
                if (!stopping_) throw_if_failed();
                return false;
            }
            return true;
        }
        if (!stopping_) throw_if_failed();
        std::chrono::microseconds wait(-1);
        if (stopping_) {
            Clock::time_point now = Clock::now();
            if (now >= stop_deadline_) {
                given_up_ = true;
                return false;
            }
            wait = std::chrono::ceil<std::chrono::microseconds>(stop_deadline_ - now);
        }
        if (writer_->event_fd() < 0) wait = shorter(wait, unwoken_look);
        if (on_wake_ && !stopping_) {
            wait = shorter(wait, std::chrono::ceil<std::chrono::microseconds>(
                                     std::max(next_wake_ - Clock::now(), Clock::duration::zero())));
        }
        signals_.wait(writer_->event_fd(), POLLIN, wait);
        Clock::time_point now = Clock::now();
        // Woken by the device's thread near the moment, that is the moment:
        // the next is a little later than due, so that the device's thread
        // (whose blocks take two intervals) wakes us first again.
        if (on_wake_ && !stopping_ && now + wake_interval / 2 >= next_wake_) {
            on_wake_();
            next_wake_ = now + wake_interval + wake_lateness;
        }
    }
}

void SpeakerSink::on_wake(std::function<void()> wake) {
    on_wake_ = std::move(wake);
    next_wake_ = Clock::now() + wake_interval;
}

std::uint64_t SpeakerSink::heard_clocks() {
    return static_cast<std::uint64_t>(writer_->heard_frames()) * machine::timer_clock_hz /
           machine::SpeakerSynth::sample_rate;
}

void SpeakerSink::throw_if_failed() {
    std::string failure = writer_->failure();
    if (!failure.empty()) throw std::runtime_error("the sound device (ALSA's " + device_ + ") failed: " + failure);
}

}  // namespace play
