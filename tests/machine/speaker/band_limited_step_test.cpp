#include "machine/speaker/band_limited_step.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "machine/speaker/band_limited_step_formula.h"

namespace {

using machine::BandLimitedStep;

// The table the build made is the filter's own, to the bit: nothing lost
// in writing the doubles out and reading them back, no row or tap moved.
TEST(BandLimitedStep, BuiltTableIsTheFormulasToTheBit) {
    const BandLimitedStep::Rows expected = machine::band_limited_step_rows();
    const BandLimitedStep::Rows& built = BandLimitedStep::table().rows();
    for (std::size_t p = 0; p < expected.size(); ++p) {
        for (std::size_t i = 0; i < expected[p].size(); ++i) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(built[p][i]), std::bit_cast<std::uint64_t>(expected[p][i]))
                << "row " << p << " tap " << i << ": " << built[p][i] << " against " << expected[p][i];
        }
    }
}

}  // namespace
