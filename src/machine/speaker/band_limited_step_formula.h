#pragma once

#include "machine/speaker/band_limited_step.h"

namespace machine {

// The band-limited step's rows worked out from the filter itself (some
// 2.2 million sines and cosines): what the build tables once, so that the
// program never has to.
BandLimitedStep::Rows band_limited_step_rows();

}  // namespace machine
