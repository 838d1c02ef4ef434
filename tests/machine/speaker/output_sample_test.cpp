#include "machine/speaker/output_sample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// What the sound's samples were made with before: the library's rounding,
// then the range.
std::int16_t library_rounded(double level) {
    return static_cast<std::int16_t>(std::clamp(std::lround(level), -32768l, 32767l));
}

TEST(OutputSample, RoundsHalfAwayFromZeroAndHoldsTheRange) {
    struct Case {
        double level;
        std::int16_t sample;
    };
    const Case cases[] = {
        {0.0, 0},         {-0.0, 0},        {0.5, 1},           {-0.5, -1},         {2.5, 3},
        {-2.5, -3},       {1.4999999, 1},   {-1.4999999, -1},   {32766.5, 32767},   {32767.4, 32767},
        {32767.5, 32767}, {40000.0, 32767}, {-32767.5, -32768}, {-32768.5, -32768}, {-40000.0, -32768},
        {1e300, 32767},   {-1e300, -32768},
    };
    for (const Case& c : cases) EXPECT_EQ(machine::to_output_sample(c.level), c.sample) << c.level;
}

// Every half and its neighbours on either side, across the range and past
// it, where a rounding of its own would part from the library's.
std::vector<double> levels_at_the_halves() {
    std::vector<double> levels;
    for (int whole = -33000; whole <= 33000; ++whole) {
        for (double half : {whole + 0.5, whole - 0.5, static_cast<double>(whole)}) {
            levels.push_back(half);
            levels.push_back(std::nextafter(half, -std::numeric_limits<double>::infinity()));
            levels.push_back(std::nextafter(half, std::numeric_limits<double>::infinity()));
        }
    }
    levels.push_back(0.49999999999999994);
    levels.push_back(-0.49999999999999994);
    return levels;
}

TEST(OutputSample, GivesWhatTheLibrarysRoundingGave) {
    for (double level : levels_at_the_halves()) {
        ASSERT_EQ(machine::to_output_sample(level), library_rounded(level)) << level;
    }
}

// Many at a time, the same samples as one at a time, whatever the count
// (the last few are done one by one), and the corrections left at 0.
TEST(OutputSample, ManyAtATimeGiveWhatOneAtATimeGives) {
    std::vector<double> levels = levels_at_the_halves();
    levels.insert(levels.end(), {1e300, -1e300});  // held to the range, not cut
    for (double base : {0.0, 0.25, -3000.5}) {
        for (std::size_t count : {levels.size(), levels.size() - 1, levels.size() - 2, levels.size() - 3}) {
            std::vector<double> corrections(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(count));
            std::vector<std::int16_t> samples(count);
            machine::take_output_samples(base, corrections, samples);
            for (std::size_t i = 0; i < count; ++i) {
                ASSERT_EQ(samples[i], machine::to_output_sample(base + levels[i])) << base << " + " << levels[i];
                ASSERT_EQ(corrections[i], 0.0);
            }
        }
    }
}

}  // namespace
