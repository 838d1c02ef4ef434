#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

// The tones in a stream of speaker samples: stretches where the wave
// swings well away from zero, separated by silence. Times are in samples,
// interpolated between them.
struct ToneSegment {
    double start = 0;          // the wave first reaches half its swing
    double end = 0;            // it last leaves half its swing
    double frequency = 0;      // in cycles a sample, from its zero crossings
    double period_spread = 0;  // the largest departure of one period from the mean, relative
};

inline std::vector<ToneSegment> find_tones(std::span<const std::int16_t> samples, double amplitude) {
    const double half = amplitude / 2;
    // Inside a tone the wave is below half its swing only around a zero
    // crossing; a pause is much longer than this.
    constexpr std::size_t longest_crossing = 48;
    auto loud = [&](std::size_t i) { return std::abs(static_cast<double>(samples[i])) >= half; };
    auto at_half = [&](std::size_t quiet, std::size_t noisy) {  // adjacent samples
        double from = std::abs(static_cast<double>(samples[quiet]));
        double to = std::abs(static_cast<double>(samples[noisy]));
        double part = to == from ? 0.0 : (half - from) / (to - from);
        return static_cast<double>(quiet) + part * (static_cast<double>(noisy) - static_cast<double>(quiet));
    };

    std::vector<ToneSegment> tones;
    std::size_t i = 0;
    while (i < samples.size()) {
        if (!loud(i)) {
            ++i;
            continue;
        }
        std::size_t first = i;
        std::size_t last = i;
        for (std::size_t j = i + 1; j < samples.size() && j - last <= longest_crossing; ++j) {
            if (loud(j)) last = j;
        }
        ToneSegment tone;
        tone.start = first > 0 ? at_half(first - 1, first) : 0.0;
        tone.end = last + 1 < samples.size() ? at_half(last + 1, last) : static_cast<double>(last);
        std::vector<double> crossings;
        for (std::size_t j = first; j < last; ++j) {
            double a = samples[j];
            double b = samples[j + 1];
            if ((a < 0) != (b < 0) && a != b) crossings.push_back(static_cast<double>(j) + a / (a - b));
        }
        if (crossings.size() >= 3) {
            std::size_t periods = (crossings.size() - 1) / 2;
            double mean = (crossings[2 * periods] - crossings[0]) / static_cast<double>(periods);
            tone.frequency = 1.0 / mean;
            for (std::size_t k = 0; k + 2 < crossings.size(); ++k) {
                double departure = std::abs(crossings[k + 2] - crossings[k] - mean) / mean;
                if (departure > tone.period_spread) tone.period_spread = departure;
            }
        }
        tones.push_back(tone);
        i = last + 1;
    }
    return tones;
}
