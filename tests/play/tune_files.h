#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "play/sample_sink.h"
#include "support/tune_file.h"

// Samples kept in memory, for tests that look at them all.
class MemorySink : public play::SampleSink {
public:
    void write(std::span<const std::int16_t> samples) override {
        samples_.insert(samples_.end(), samples.begin(), samples.end());
    }
    const std::vector<std::int16_t>& samples() const { return samples_; }

private:
    std::vector<std::int16_t> samples_;
};
