#pragma once

namespace machine {

// The rate, in samples a second, at which the speaker's sound is made
// unless a user asks for another.
inline constexpr int default_sample_rate = 48000;

}  // namespace machine
