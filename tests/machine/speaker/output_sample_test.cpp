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

TEST(OutputSample, GivesWhatTheLibrarysRoundingGave) {
    // Every half and its neighbours on either side, across the range and
    // past it, where a rounding of its own would part from the library's.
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
    for (double level : levels) ASSERT_EQ(machine::to_output_sample(level), library_rounded(level)) << level;
}

}  // namespace
