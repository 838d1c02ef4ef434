#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "machine/host/sound_output.h"

// What a sound output was given, kept where the test can read it after the
// output itself has gone with the sound that owns it.
struct OutputRecord {
    std::mutex mutex;
    std::vector<std::int16_t> samples;
    std::vector<std::chrono::steady_clock::time_point> write_moments;
    int drains = 0;
    int rests = 0;
    std::size_t samples_at_drain = 0;
    // One write, the first after this many samples, takes this long, as a
    // stalled device would.
    std::size_t stall_after = SIZE_MAX;
    std::chrono::milliseconds stall{0};
    // Every write after this many samples waits until released, as a
    // device that nobody reads.
    std::size_t hold_after = SIZE_MAX;
    bool released = false;
    // Whether the output takes back what it was given (all of it: it plays
    // nothing), and how much it took back.
    bool takes_back = false;
    std::size_t taken_back = 0;
    bool holding = false;  // a write waits now
    bool gone = false;     // the output was destroyed
    std::condition_variable changed;

    // Waits, at most a generous while, for what a test expects of the
    // output's thread.
    template <typename Condition>
    bool wait_for(Condition condition) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), condition);
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }

    std::vector<std::int16_t> copy() {
        std::lock_guard lock(mutex);
        return samples;
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return samples.size();
    }
    std::size_t write_count() {
        std::lock_guard lock(mutex);
        return write_moments.size();
    }
};

// An output that takes everything at once, as ALSA's null device does.
class RecordingOutput final : public host::SoundOutput {
public:
    RecordingOutput(std::shared_ptr<OutputRecord> record, int period_frames, int buffer_frames)
        : record_(std::move(record)), period_frames_(period_frames), buffer_frames_(buffer_frames) {}
    ~RecordingOutput() override {
        std::lock_guard lock(record_->mutex);
        record_->gone = true;
        record_->changed.notify_all();
    }
    RecordingOutput(const RecordingOutput&) = delete;
    RecordingOutput& operator=(const RecordingOutput&) = delete;

    int period_frames() const override { return period_frames_; }
    int buffer_frames() const override { return buffer_frames_; }

    void write(std::span<const std::int16_t> samples) override {
        std::chrono::milliseconds stall{0};
        bool hold = false;
        {
            std::lock_guard lock(record_->mutex);
            hold = record_->samples.size() + samples.size() > record_->hold_after;
            record_->samples.insert(record_->samples.end(), samples.begin(), samples.end());
            record_->write_moments.push_back(std::chrono::steady_clock::now());
            if (record_->samples.size() > record_->stall_after) {
                stall = record_->stall;
                record_->stall_after = SIZE_MAX;
            }
        }
        if (hold) {
            std::unique_lock lock(record_->mutex);
            record_->holding = true;
            record_->changed.notify_all();
            record_->changed.wait(lock, [&] { return record_->released; });
            record_->holding = false;
        }
        std::this_thread::sleep_for(stall);
    }

    // Played as written, so nothing is left to take back: unless the test
    // says it plays a while after writing, as a device with a buffer.
    bool takes_back() const override { return record_->takes_back; }
    int take_back(int frames) override {
        std::lock_guard lock(record_->mutex);
        if (!record_->takes_back) return 0;
        auto took = std::min<std::size_t>(static_cast<std::size_t>(frames), record_->samples.size());
        record_->samples.resize(record_->samples.size() - took);
        record_->taken_back += took;
        return static_cast<int>(took);
    }

    void rest() override {
        std::lock_guard lock(record_->mutex);
        ++record_->rests;
        record_->changed.notify_all();
    }

    void drain() override {
        std::lock_guard lock(record_->mutex);
        ++record_->drains;
        record_->samples_at_drain = record_->samples.size();
    }

private:
    std::shared_ptr<OutputRecord> record_;
    int period_frames_;
    int buffer_frames_;
};
