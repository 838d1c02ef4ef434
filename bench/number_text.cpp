// Number text on the status display's path: the frequency row writes one
// for every redraw, all through each tick.
#include <benchmark/benchmark.h>

#include <cmath>

#include "services/number_text.h"

namespace {

// A note frequency as the note table holds it: single precision, widened.
void DoubleToTextNoteFrequency(benchmark::State& state) {
    double frequency = static_cast<double>(523.3f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(frequency);
        benchmark::DoNotOptimize(services::double_to_text(frequency));
    }
}
BENCHMARK(DoubleToTextNoteFrequency);

// The frequency the status row shows: a whole number of hertz.
void DoubleToTextShownFrequency(benchmark::State& state) {
    double frequency = std::nearbyint(1193180.0 / 1355);
    for (auto _ : state) {
        benchmark::DoNotOptimize(frequency);
        benchmark::DoNotOptimize(services::double_to_text(frequency));
    }
}
BENCHMARK(DoubleToTextShownFrequency);

void DoubleToTextExponentForm(benchmark::State& state) {
    double value = 1.0 / 3.0e20;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(services::double_to_text(value));
    }
}
BENCHMARK(DoubleToTextExponentForm);

void IntToTextOctave(benchmark::State& state) {
    std::int16_t octave = 3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(octave);
        benchmark::DoNotOptimize(services::int_to_text(octave));
    }
}
BENCHMARK(IntToTextOctave);

}  // namespace
