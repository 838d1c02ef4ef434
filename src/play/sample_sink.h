#pragma once

#include <cstdint>
#include <span>

namespace play {

// Where rendered samples go, in order: 16-bit mono at the render's rate.
class SampleSink {
public:
    virtual ~SampleSink() = default;
    virtual void write(std::span<const std::int16_t> samples) = 0;
};

}  // namespace play
