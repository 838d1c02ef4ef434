// The synthesis against the ideal band-limited square: what it adds
// besides the tone's own harmonics, over the high divisors where the
// images of the harmonics above the Nyquist frequency lie closest.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

#include "machine/speaker/speaker_synth.h"

namespace {

using machine::SpeakerSynth;

constexpr int rate = SpeakerSynth::sample_rate;
constexpr float amplitude = 8000.0f;   // as the live sound
constexpr std::size_t length = 65536;  // about 1.4 s, and a power of 2 for the transform
constexpr std::size_t settle = 4800;   // the tone's start left out

struct Spectrum {
    double worst_line_db;  // the strongest line besides the harmonics, against the fundamental
    double worst_line_hz;
    double noise_against_rounding_db;  // all the rest, against 16-bit rounding's own error
};

// Solves the normal equations a x = b in place (small and well-posed: the
// harmonics are far apart over so many periods).
std::vector<double> solved(std::vector<std::vector<double>> a, std::vector<double> b) {
    const std::size_t n = b.size();
    for (std::size_t p = 0; p < n; ++p) {
        for (std::size_t q = p + 1; q < n; ++q) {
            double factor = a[q][p] / a[p][p];
            for (std::size_t j = p; j < n; ++j) a[q][j] -= factor * a[p][j];
            b[q] -= factor * b[p];
        }
    }
    std::vector<double> x(n);
    for (std::size_t p = n; p-- > 0;) {
        double v = b[p];
        for (std::size_t j = p + 1; j < n; ++j) v -= a[p][j] * x[j];
        x[p] = v / a[p][p];
    }
    return x;
}

Spectrum spectrum_of(std::uint32_t divisor) {
    SpeakerSynth synth(amplitude);
    synth.change(0, {true, divisor});
    std::vector<std::int16_t> samples(settle + length);
    synth.render(samples);

    // The ideal wave: DC and every harmonic below the Nyquist frequency,
    // each at the level and phase that fit the output best. What is left
    // is the synthesis' error, and the rounding's.
    const double fundamental_hz = static_cast<double>(SpeakerSynth::timer_hz) / divisor;
    std::vector<std::vector<double>> basis{std::vector<double>(length, 1.0)};
    for (int k = 1; k * fundamental_hz < rate / 2.0; ++k) {
        std::vector<double> cosine(length), sine(length);
        for (std::size_t i = 0; i < length; ++i) {
            double turns = std::fmod(k * fundamental_hz * static_cast<double>(i) / rate, 1.0);
            cosine[i] = std::cos(2 * std::numbers::pi * turns);
            sine[i] = std::sin(2 * std::numbers::pi * turns);
        }
        basis.push_back(std::move(cosine));
        basis.push_back(std::move(sine));
    }
    const std::size_t terms = basis.size();
    std::vector<std::vector<double>> normal(terms, std::vector<double>(terms));
    std::vector<double> projected(terms);
    for (std::size_t p = 0; p < terms; ++p) {
        for (std::size_t q = 0; q < terms; ++q) {
            for (std::size_t i = 0; i < length; ++i) normal[p][q] += basis[p][i] * basis[q][i];
        }
        for (std::size_t i = 0; i < length; ++i) projected[p] += basis[p][i] * samples[settle + i];
    }
    std::vector<double> fit = solved(normal, projected);
    double fundamental = std::hypot(fit[1], fit[2]);

    std::vector<double> rest(length);
    double energy = 0;
    for (std::size_t i = 0; i < length; ++i) {
        double ideal = 0;
        for (std::size_t p = 0; p < terms; ++p) ideal += fit[p] * basis[p][i];
        rest[i] = samples[settle + i] - ideal;
        energy += rest[i] * rest[i];
    }
    // Rounding to whole samples alone leaves an error of 1/12 on average.
    double noise_db = 10 * std::log10(energy / static_cast<double>(length) * 12);

    // Its lines, through a Blackman-Harris window (side lobes below -92 dB,
    // so that a line at the floor does not spread over the bins near it).
    double window_sum = 0;
    for (std::size_t i = 0; i < length; ++i) {
        double x = 2 * std::numbers::pi * static_cast<double>(i) / length;
        double window = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        rest[i] *= window;
        window_sum += window;
    }
    std::vector<std::complex<double>> bins(length / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(length), rest.data(),
                                          reinterpret_cast<fftw_complex*>(bins.data()), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    auto worst = std::ranges::max_element(bins, {}, [](std::complex<double> bin) { return std::abs(bin); });
    double line = 2 * std::abs(*worst) / window_sum;
    return {20 * std::log10(line / fundamental),
            static_cast<double>(worst - bins.begin()) * rate / static_cast<double>(length), noise_db};
}

// The floor as it stands: every image of the square's harmonics, and
// every error of the step's table, below -104 dB of the tone, and all of
// them together hardly more than the rounding to 16 bits leaves anyway.
TEST(SpeakerSynthSpectrum, HighTonesAreTheIdealBandLimitedWaveToTheRounding) {
    constexpr double worst_line_db = -104.0;
    constexpr double noise_over_rounding_db = 1.0;
    for (std::uint32_t divisor = SpeakerSynth::least_divisor; divisor <= 200; ++divisor) {
        Spectrum found = spectrum_of(divisor);
        EXPECT_LT(found.worst_line_db, worst_line_db)
            << "divisor " << divisor << ", at " << found.worst_line_hz << " Hz";
        EXPECT_LT(found.noise_against_rounding_db, noise_over_rounding_db) << "divisor " << divisor;
    }
}

}  // namespace
