#include "play/sound_render.h"

#include <algorithm>
#include <span>

namespace play {

namespace {
constexpr std::size_t piece_samples = 4096;  // rendered and written at a time
constexpr float amplitude = 8000.0f;         // as the live sound
}  // namespace

SoundRender::SoundRender(int sample_rate, SampleSink& sink)
    : synth_(amplitude, sample_rate), sink_(sink), buffer_(piece_samples) {}

void SoundRender::speaker_changed(std::uint64_t at_clocks, machine::SpeakerSignal signal) {
    synth_.change(units_of(synth_.timing(), at_clocks), signal);
}

void SoundRender::time_reached(std::uint64_t now_clocks) {
    // A change at that moment itself may still come; every one before it is known.
    render_through(units_of(synth_.timing(), now_clocks) / synth_.timing().units_per_sample -
                   machine::SpeakerSynth::lookahead_samples);
}

void SoundRender::finish(std::uint64_t end_clocks) {
    render_through(total_samples(synth_.timing().sample_rate, end_clocks));
}

void SoundRender::silence_now() {
    synth_.change(0, machine::SpeakerSignal{});
    // Then 10 ms of silence, so that the sound is heard to end at rest.
    render_through(synth_.position() + 2 * machine::SpeakerSynth::lookahead_samples +
                   synth_.timing().sample_rate / 100);
}

std::int64_t SoundRender::total_samples(int sample_rate, std::uint64_t end_clocks) {
    machine::SampleTiming timing(sample_rate);
    std::int64_t units = units_of(timing, end_clocks);
    return (units + timing.units_per_sample - 1) / timing.units_per_sample + machine::SpeakerSynth::lookahead_samples;
}

std::int64_t SoundRender::units_of(const machine::SampleTiming& timing, std::uint64_t clocks) {
    return (lead_samples * timing.units_per_sample) + static_cast<std::int64_t>(clocks) * timing.units_per_clock;
}

void SoundRender::render_through(std::int64_t samples) {
    while (synth_.position() < samples) {
        auto count = static_cast<std::size_t>(std::min<std::int64_t>(samples - synth_.position(), piece_samples));
        std::span<std::int16_t> part(buffer_.data(), count);
        synth_.render(part);
        sink_.write(part);
    }
}

}  // namespace play
