#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "machine/host/sound_output.h"
#include "simulated_timer.h"

// What a drifting device saw, kept where the test can read it.
struct DeviceRecord {
    struct Edge {
        bool starts;   // a tone starts (else ends)
        double heard;  // seconds from the device's start of time
        // When the wave crossed half its swing, interpolated between the
        // samples: a tone's length to a fraction of a sample.
        double at_half = 0;
    };
    std::vector<Edge> edges;
    int underruns = 0;     // ran dry while not resting
    int overflows = 0;     // given more than its buffer holds
    int loud_dropped = 0;  // sound dropped when starting again
    int rests = 0;
    int taken_back = 0;  // samples
};

// A sound card whose crystal runs ppm off the test's clock: it plays
// 48 kHz of its own, tells how much it holds, and finds in what it plays
// where tones start and end, and when they are heard.
class DriftingOutput final : public host::SoundOutput {
public:
    using Clock = std::chrono::steady_clock;

    DriftingOutput(std::shared_ptr<DeviceRecord> record, std::shared_ptr<SimulatedTimer> timer, double ppm,
                   Clock::time_point epoch, int period_frames, int buffer_frames)
        : record_(std::move(record)),
          timer_(std::move(timer)),
          rate_(48000.0 * (1 + ppm * 1e-6)),
          epoch_(epoch),
          period_frames_(period_frames),
          buffer_frames_(buffer_frames) {}

    int period_frames() const override { return period_frames_; }
    int buffer_frames() const override { return buffer_frames_; }

    void write(std::span<const std::int16_t> samples) override {
        double now = update();
        if (!playing_) {
            for (std::size_t i = queue_start_; i < queue_.size(); ++i) {
                if (std::abs(queue_[i]) > 200) ++record_->loud_dropped;
            }
            queue_.clear();
            heard_.clear();
            queue_start_ = 0;
            found_ = 0;
            played_ = 0;
            playing_ = true;
            resting_ = false;
        }
        for (std::int16_t sample : samples) {
            // The device plays it when all before it has played.
            heard_.push_back(now + (static_cast<double>(queue_.size() - queue_start_) - played_) / rate_);
            queue_.push_back(sample);
        }
        if (static_cast<double>(queue_.size() - queue_start_) - played_ > buffer_frames_) ++record_->overflows;
    }
    void drain() override {}
    bool takes_back() const override { return takes_back_; }
    int take_back(int frames) override {
        update();
        if (!takes_back_ || !playing_) return 0;
        std::size_t kept = queue_start_ + static_cast<std::size_t>(std::ceil(played_));
        std::size_t took = std::min(queue_.size() - std::min(kept, queue_.size()), static_cast<std::size_t>(frames));
        queue_.resize(queue_.size() - took);
        heard_.resize(queue_.size());
        record_->taken_back += static_cast<int>(took);
        return static_cast<int>(took);
    }
    // Whether it takes back what it holds and has not played, as a card does.
    void take_back_when_asked() { takes_back_ = true; }
    void rest() override {
        update();
        resting_ = true;
        ++record_->rests;
    }
    std::optional<Fill> fill() override {
        Fill fill;
        fill.at = timer_->now();
        update();
        double held = static_cast<double>(queue_.size() - queue_start_) - played_;
        fill.playing = playing_ && held >= 1;
        fill.running = playing_;
        fill.delay_frames = static_cast<int>(std::ceil(held));
        return fill;
    }

private:
    // Plays what the time since the last look gives; seconds now.
    double update() {
        double now = std::chrono::duration<double>(timer_->now() - epoch_).count();
        if (playing_) {
            played_ += (now - last_) * rate_;
            double held = static_cast<double>(queue_.size() - queue_start_);
            if (played_ >= held) {
                if (!resting_) ++record_->underruns;
                playing_ = false;
                played_ = held;
            }
            auto whole = static_cast<std::size_t>(played_);
            queue_start_ += whole;
            played_ -= static_cast<double>(whole);
            // What has played is heard: edges only in that, whatever was
            // taken back.
            for (; found_ < queue_start_; ++found_) find_edges(queue_[found_], heard_[found_]);
            // Forget what has played, now and then.
            if (queue_start_ > 1 << 16) {
                queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(queue_start_));
                heard_.erase(heard_.begin(), heard_.begin() + static_cast<std::ptrdiff_t>(queue_start_));
                found_ -= queue_start_;
                queue_start_ = 0;
            }
        }
        last_ = now;
        return now;
    }
    void find_edges(std::int16_t sample, double heard) {
        // Half the swing of the speaker's samples; a quiet stretch this
        // long is no zero crossing but a pause.
        constexpr double half = 4000;
        constexpr int pause = 48;
        double level = std::abs(static_cast<double>(sample));
        bool loud = level >= half;
        auto crossing = [&] {
            double part = level == last_level_ ? 0.0 : (half - last_level_) / (level - last_level_);
            return last_heard_ + part * (heard - last_heard_);
        };
        if (loud) {
            if (!in_tone_) record_->edges.push_back({true, heard, crossing()});
            in_tone_ = true;
            quiet_ = 0;
            last_loud_heard_ = heard;
        } else if (in_tone_) {
            if (quiet_ == 0) leaving_at_ = crossing();
            if (++quiet_ > pause) {
                record_->edges.push_back({false, last_loud_heard_ + 1 / rate_, leaving_at_});
                in_tone_ = false;
            }
        }
        last_level_ = level;
        last_heard_ = heard;
    }

    std::shared_ptr<DeviceRecord> record_;
    std::shared_ptr<SimulatedTimer> timer_;
    double rate_;
    Clock::time_point epoch_;
    int period_frames_;
    int buffer_frames_;
    bool takes_back_ = false;
    std::vector<std::int16_t> queue_;
    std::vector<double> heard_;  // when each sample of the queue is heard
    std::size_t found_ = 0;      // the queue's samples looked at for edges
    std::size_t queue_start_ = 0;
    double played_ = 0;  // of the queue from queue_start_
    double last_ = 0;
    bool playing_ = false;
    bool resting_ = false;
    bool in_tone_ = false;
    int quiet_ = 0;
    double last_loud_heard_ = 0;
    double last_level_ = 0;
    double last_heard_ = 0;
    double leaving_at_ = 0;
};
