// The band-limited step's table: what working it out costs (the first
// sound paid this when the table was made at run time) against what the
// first sound pays now that the build makes it.
#include <benchmark/benchmark.h>

#include "machine/speaker/band_limited_step.h"
#include "machine/speaker/band_limited_step_formula.h"

namespace {

void BM_StepTableFromTheFormula(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(machine::band_limited_step_rows());
}
BENCHMARK(BM_StepTableFromTheFormula)->Unit(benchmark::kMillisecond);

void BM_StepTableAsBuilt(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(&machine::BandLimitedStep::table().rows());
}
BENCHMARK(BM_StepTableAsBuilt);

}  // namespace
