#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "machine/host/sound_output.h"

typedef struct _snd_pcm snd_pcm_t;

namespace host {

// An ALSA playback device set up for the speaker's samples: a buffer of
// about 150 ms in periods of 10 ms unless asked otherwise, playing from the
// first period on.
class AlsaOutput final : public SoundOutput {
public:
    // The buffer and its periods asked for; the device grants what is near.
    // Unless asked otherwise: room for a tick's sound written ahead beside
    // the latency's, and more; periods of 10 ms, since the sound thread
    // wakes once for each it waits for.
    struct Buffering {
        unsigned buffer_microseconds;
        unsigned period_microseconds;
    };
    // nullptr when the device cannot be opened or will not take 48 kHz
    // mono 16-bit samples. ALSA's own messages are silenced first.
    static std::unique_ptr<AlsaOutput> open(const char* device, Buffering buffering = {150000, 10000});

    ~AlsaOutput() override;
    AlsaOutput(const AlsaOutput&) = delete;
    AlsaOutput& operator=(const AlsaOutput&) = delete;

    int period_frames() const override { return period_frames_; }
    int buffer_frames() const override { return buffer_frames_; }
    void write(std::span<const std::int16_t> samples) override;
    void drain() override;
    void rest() override;
    std::optional<Fill> fill() override;
    bool takes_back() const override;
    int take_back(int frames) override;

    // Stops at once, dropping what the device still holds.
    void drop();
    // Why a write failed for good (the device gone, a file plugin's disk
    // full), ALSA's words; empty while every write went out or was only an
    // underrun.
    const std::string& failure() const { return failure_; }

private:
    AlsaOutput(snd_pcm_t* pcm, int period_frames, int buffer_frames);

    snd_pcm_t* pcm_;
    int period_frames_;
    int buffer_frames_;
    std::chrono::microseconds buffer_time_;  // what a write may wait for room
    std::string failure_;
};

}  // namespace host
