#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace machine {

// A level as a 16-bit sample: rounded half away from zero (as std::lround
// rounds) and held to the sample's range. Inline and without a library
// call, since every sample of the sound passes here: what is added before
// the cut is the largest double below a half, so that the largest level
// below a half is not carried up to the next whole; over the sample's
// range, the sum is then rounded right in every case.
inline constexpr double below_half = 0.49999999999999994;

inline std::int16_t to_output_sample(double level) {
    double clamped = std::clamp(level, -32768.0, 32767.0);
    return static_cast<std::int16_t>(static_cast<int>(clamped + std::copysign(below_half, clamped)));
}

// Level plus each of corrections as samples, each as to_output_sample
// gives it, the corrections left at 0: four at a time where the processor
// has the instructions for it (the same operations on each, so the same
// samples), one at a time after them.
inline void take_output_samples(double level, std::span<double> corrections, std::span<std::int16_t> samples) {
    const std::size_t count = std::min(corrections.size(), samples.size());
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128d base = _mm_set1_pd(level);
    const __m128d lowest = _mm_set1_pd(-32768.0);
    const __m128d highest = _mm_set1_pd(32767.0);
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d half = _mm_set1_pd(below_half);
    auto two = [&](std::size_t at) {  // as two ints in the low half
        __m128d sum = _mm_add_pd(base, _mm_loadu_pd(corrections.data() + at));
        __m128d clamped = _mm_min_pd(_mm_max_pd(sum, lowest), highest);
        return _mm_cvttpd_epi32(_mm_add_pd(clamped, _mm_or_pd(_mm_and_pd(clamped, sign), half)));
    };
    for (; i + 4 <= count; i += 4) {
        __m128i whole = _mm_unpacklo_epi64(two(i), two(i + 2));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(samples.data() + i), _mm_packs_epi32(whole, whole));
        _mm_storeu_pd(corrections.data() + i, _mm_setzero_pd());
        _mm_storeu_pd(corrections.data() + i + 2, _mm_setzero_pd());
    }
#endif
    for (; i < count; ++i) {
        samples[i] = to_output_sample(level + corrections[i]);
        corrections[i] = 0.0;
    }
}

}  // namespace machine
