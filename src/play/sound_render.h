#pragma once

#include <cstdint>
#include <vector>

#include "machine/speaker/speaker_synth.h"
#include "machine/speaker_listener.h"
#include "play/sample_sink.h"

namespace play {

// The speaker of a tune heard through the live program's synthesis at any
// rate, each sample written as soon as no change can touch it any more:
// the sound streams out in pieces, never held whole.
class SoundRender : public machine::SpeakerListener {
public:
    // The sound starts this many samples before the tune's moment 0, so
    // that a tone at that moment rises in the sound as it does anywhere
    // else: a band-limited step begins before its edge.
    static constexpr std::int64_t lead_samples = machine::SpeakerSynth::lookahead_samples;

    SoundRender(int sample_rate, SampleSink& sink);

    void speaker_changed(std::uint64_t at_clocks, machine::SpeakerSignal signal) override;
    void time_reached(std::uint64_t now_clocks) override;

    // The sound ends at that moment with the speaker silent: the rest is
    // rendered, through the last step's settling.
    void finish(std::uint64_t end_clocks);

    // The speaker silenced as early as the samples written allow, and
    // rendered until it is at rest: for a run cut short.
    void silence_now();

    // How many samples a sound ending at that moment has, lead included.
    static std::int64_t total_samples(int sample_rate, std::uint64_t end_clocks);

private:
    void render_through(std::int64_t samples);
    // A moment of the tune on the sound's time line, lead included.
    static std::int64_t units_of(const machine::SampleTiming& timing, std::uint64_t clocks);

    machine::SpeakerSynth synth_;
    SampleSink& sink_;
    std::vector<std::int16_t> buffer_;
};

}  // namespace play
