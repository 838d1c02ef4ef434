#pragma once

#include <cstdint>

#include "play/sample_sink.h"

namespace play {

// Only the samples from..to (from 0, to excluded) of what is written go on
// to the sink: a part of a tune, cut at both ends.
class SampleWindow : public SampleSink {
public:
    SampleWindow(SampleSink& sink, std::int64_t from, std::int64_t to) : sink_(sink), from_(from), to_(to) {}

    void write(std::span<const std::int16_t> samples) override;

private:
    SampleSink& sink_;
    std::int64_t from_;
    std::int64_t to_;
    std::int64_t position_ = 0;
};

}  // namespace play
