#pragma once

#include <cstdint>
#include <vector>

#include "machine/speaker_listener.h"

// What a tune run's speaker did, change by change, and the moments its
// clock reached.
class SpeakerRecord : public machine::SpeakerListener {
public:
    struct Change {
        std::uint64_t at;
        bool sounding;
        std::uint32_t divisor;
        friend bool operator==(const Change&, const Change&) = default;
    };

    void speaker_changed(std::uint64_t at, machine::SpeakerSignal signal) override {
        changes.push_back({at, signal.sounding, signal.divisor});
    }
    void time_reached(std::uint64_t now) override { times.push_back(now); }

    std::vector<Change> changes;
    std::vector<std::uint64_t> times;
};
