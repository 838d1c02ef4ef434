#include "machine/host/alsa_output.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "machine/sample_rate.h"

namespace host {

namespace {

constexpr unsigned sample_rate = machine::default_sample_rate;
// How long a drain may take beyond the buffer's own length.
constexpr std::chrono::milliseconds drain_slack{200};

// ALSA prints its complaints on standard error, where they would land on
// our screen; they say nothing the program can act on.
void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

bool set_up(snd_pcm_t* pcm, AlsaOutput::Buffering buffering, snd_pcm_uframes_t& period, snd_pcm_uframes_t& buffer) {
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    snd_pcm_sw_params_alloca(&sw);
    unsigned buffer_us = buffering.buffer_microseconds;
    unsigned period_us = buffering.period_microseconds;
    int direction = 0;
    if (snd_pcm_hw_params_any(pcm, hw) < 0 ||
        snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) < 0 ||
        snd_pcm_hw_params_set_channels(pcm, hw, 1) < 0 ||
        // Exactly: the samples are placed by the clock at this rate.
        snd_pcm_hw_params_set_rate(pcm, hw, sample_rate, 0) < 0 ||
        snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &buffer_us, &direction) < 0 ||
        snd_pcm_hw_params_set_period_time_near(pcm, hw, &period_us, &direction) < 0 || snd_pcm_hw_params(pcm, hw) < 0 ||
        snd_pcm_get_params(pcm, &buffer, &period) < 0) {
        return false;
    }
    // Playing starts with the first period, not once the buffer is full.
    return period > 0 && buffer > period && snd_pcm_sw_params_current(pcm, sw) >= 0 &&
           snd_pcm_sw_params_set_start_threshold(pcm, sw, period) >= 0 &&
           snd_pcm_sw_params_set_avail_min(pcm, sw, period) >= 0 && snd_pcm_sw_params(pcm, sw) >= 0;
}

int milliseconds_of(int frames) { return static_cast<int>(frames * 1000 / sample_rate) + 1; }

}  // namespace

std::unique_ptr<AlsaOutput> AlsaOutput::open(const char* device, Buffering buffering) {
    snd_lib_error_set_handler(ignore_alsa_message);
    snd_pcm_t* pcm = nullptr;
    // Not blocking: a device that another program holds must not hold us.
    if (snd_pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
    snd_pcm_uframes_t period = 0;
    snd_pcm_uframes_t buffer = 0;
    if (!set_up(pcm, buffering, period, buffer)) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::unique_ptr<AlsaOutput>(new AlsaOutput(pcm, static_cast<int>(period), static_cast<int>(buffer)));
}

AlsaOutput::AlsaOutput(snd_pcm_t* pcm, int period_frames, int buffer_frames)
    : pcm_(pcm),
      period_frames_(period_frames),
      buffer_frames_(buffer_frames),
      buffer_time_(std::chrono::microseconds(static_cast<std::int64_t>(buffer_frames) * 1000000 / sample_rate)) {}

AlsaOutput::~AlsaOutput() { snd_pcm_close(pcm_); }

void AlsaOutput::write(std::span<const std::int16_t> samples) {
    snd_pcm_state_t state = snd_pcm_state(pcm_);
    if (state == SND_PCM_STATE_DRAINING || state == SND_PCM_STATE_SETUP) {
        // Resting: what it still holds is the silence it rested on.
        snd_pcm_drop(pcm_);
        if (snd_pcm_prepare(pcm_) < 0) return;
    }
    auto deadline = std::chrono::steady_clock::now() + buffer_time_;
    while (!samples.empty()) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples.data(), samples.size());
        if (written >= 0) {
            samples = samples.subspan(static_cast<std::size_t>(written));
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) return;
        if (written == -EAGAIN) {
            int waited = snd_pcm_wait(pcm_, milliseconds_of(period_frames_));
            if (waited >= 0) continue;
            written = waited;
        }
        // An underrun, or a suspended device: start again, quietly.
        if (int recovered = snd_pcm_recover(pcm_, static_cast<int>(written), 1); recovered < 0) {
            if (failure_.empty()) failure_ = snd_strerror(recovered);
            return;
        }
    }
}

void AlsaOutput::rest() {
    // Not blocking: the drain goes on by itself and the device stops.
    snd_pcm_drain(pcm_);
}

std::optional<SoundOutput::Fill> AlsaOutput::fill() {
    snd_pcm_sframes_t available = 0;
    snd_pcm_sframes_t delay = 0;
    Fill fill;
    if (snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING || snd_pcm_avail_delay(pcm_, &available, &delay) < 0) {
        fill.at = std::chrono::steady_clock::now();
        return fill;
    }
    fill.at = std::chrono::steady_clock::now();
    fill.running = true;
    // Holding nothing, it has run dry, or it takes all at once and tells
    // nothing (the null device).
    fill.playing = delay > 0;
    fill.delay_frames = static_cast<int>(delay);
    return fill;
}

void AlsaOutput::drain() {
    if (snd_pcm_drain(pcm_) == -EAGAIN) {
        auto deadline = std::chrono::steady_clock::now() + buffer_time_ + drain_slack;
        while (snd_pcm_state(pcm_) == SND_PCM_STATE_DRAINING && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    snd_pcm_drop(pcm_);
}

void AlsaOutput::drop() { snd_pcm_drop(pcm_); }

bool AlsaOutput::takes_back() const {
    // A plugin of another program's (a sound server's) has passed on what
    // it was given already.
    // (A file plugin keeps what it was given, too.)
    snd_pcm_type_t type = snd_pcm_type(pcm_);
    return type != SND_PCM_TYPE_IOPLUG && type != SND_PCM_TYPE_EXTPLUG && type != SND_PCM_TYPE_FILE;
}

int AlsaOutput::take_back(int frames) {
    if (!takes_back() || frames <= 0) return 0;
    snd_pcm_sframes_t can = snd_pcm_rewindable(pcm_);
    if (can <= 0) return 0;
    snd_pcm_sframes_t took =
        snd_pcm_rewind(pcm_, static_cast<snd_pcm_uframes_t>(std::min<snd_pcm_sframes_t>(can, frames)));
    return took > 0 ? static_cast<int>(took) : 0;
}

}  // namespace host
