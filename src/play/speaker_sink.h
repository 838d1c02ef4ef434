#pragma once

#include <memory>

#include "machine/host/signal_watch.h"
#include "machine/host/sound_output.h"
#include "play/sample_sink.h"

namespace play {

// The sound device as a sink: samples go out a period at a time, each
// write waiting for room, so the device's own clock paces the tune; the
// signals are looked at between periods.
class SpeakerSink : public SampleSink {
public:
    SpeakerSink(std::unique_ptr<host::SoundOutput> output, host::SignalWatch& signals)
        : output_(std::move(output)), signals_(signals) {}

    void write(std::span<const std::int16_t> samples) override;
    // Lets what was written play out.
    void drain() { output_->drain(); }

private:
    std::unique_ptr<host::SoundOutput> output_;
    host::SignalWatch& signals_;
};

}  // namespace play
