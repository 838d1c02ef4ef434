#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "machine/host/sound_output.h"
#include "machine/speaker_hardware.h"

namespace host {

// The speaker heard: every change of the speaker's signal lands in the
// sound at the sample its moment gives, a fixed latency later, so that a
// tone lasts exactly as long as it was held. A thread of its own renders
// the samples as they become final and writes them to the output.
class SpeakerSound {
public:
    using Clock = std::chrono::steady_clock;

    // Sound from start on: a change at that moment lands at the output's
    // sample latency_frames(), and the thread writes nothing before it.
    SpeakerSound(std::unique_ptr<SoundOutput> output, Clock::time_point start);
    ~SpeakerSound();  // closes
    SpeakerSound(const SpeakerSound&) = delete;
    SpeakerSound& operator=(const SpeakerSound&) = delete;

    // The speaker is now signal.
    void change(machine::SpeakerSignal signal);
    // Returns once the changes so far have reached the output (or after a
    // bounded wait): before the process stops, say.
    void settle();
    // Renders through the last change, lets the output play out and ends
    // the thread. Once closed, changes are not heard.
    void close();

    // The buffer less one period, room for the thread to wake late; at
    // most 50 ms.
    int latency_frames() const { return latency_frames_; }

private:
    struct Change {
        std::int64_t at;  // SpeakerSynth units
        machine::SpeakerSignal signal;
    };

    void run();
    std::int64_t units_at(Clock::time_point moment) const;
    Clock::time_point moment_of(std::int64_t sample) const;

    std::unique_ptr<SoundOutput> output_;
    Clock::time_point start_;
    int period_frames_;
    int buffer_frames_;
    int latency_frames_;

    std::mutex mutex_;
    std::condition_variable wake_;     // the thread: closing
    std::condition_variable written_;  // settle: samples written
    std::vector<Change> pending_;
    bool closing_ = false;
    std::int64_t close_at_ = 0;        // units
    std::int64_t written_through_ = 0;  // samples
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace host
