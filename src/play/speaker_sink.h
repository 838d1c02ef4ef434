#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "machine/host/signal_watch.h"
#include "play/device_writer.h"
#include "play/sample_sink.h"

namespace play {

// The sound device as a sink for playing live: samples are gathered into
// blocks of a period and handed to the device's own thread (a long buffer,
// so that both threads wake seldom). The program waits for that thread
// with the signals watched, so that a signal ends the run at once even
// when the device has stopped taking sound.
class SpeakerSink : public SampleSink {
public:
    using Clock = std::chrono::steady_clock;

    // The ALSA device by name, opened within a bounded time; nullptr, with
    // the line to say in problem, when it does not open.
    static std::unique_ptr<SpeakerSink> open(const std::string& device, host::SignalWatch& signals,
                                             std::string& problem);

    ~SpeakerSink() override;  // the thread ended, or left behind when stuck
    SpeakerSink(const SpeakerSink&) = delete;
    SpeakerSink& operator=(const SpeakerSink&) = delete;

    // Throws std::runtime_error when the device failed.
    void write(std::span<const std::int16_t> samples) override;
    // Lets what was written play out; throws as write does.
    void drain();

    // The moment of the tune being heard now, in timer clocks.
    std::uint64_t heard_clocks();
    // Called four times a second while the program waits for the device:
    // to redraw what is shown of the sound heard.
    void on_wake(std::function<void()> wake);

    // For a run cut short: from now on nothing waits for the device more
    // than a moment; what is written is kept for stop().
    void begin_stop();
    // Then: what was written since goes out in place of what the device
    // was still to take, and it stops at once, dropping what it holds.
    void stop();

private:
    SpeakerSink(std::unique_ptr<host::AlsaOutput> output, std::string device, host::SignalWatch& signals);

    void hand_gathered();
    // Waits with the signals watched until the writer is ready (or, with
    // until_done, through); gives up when stopping and the moment is past.
    // Whether it came.
    bool wait_for_writer(bool until_done);
    void throw_if_failed();

    std::shared_ptr<DeviceWriter> writer_;
    std::thread thread_;
    std::string device_;
    host::SignalWatch& signals_;
    std::size_t block_frames_;
    std::vector<std::int16_t> gathered_;
    bool stopping_ = false;
    Clock::time_point stop_deadline_;
    bool given_up_ = false;  // the writer did not answer while stopping
    std::function<void()> on_wake_;
    Clock::time_point next_wake_;
};

}  // namespace play
