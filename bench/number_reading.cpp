// Reading the number texts a music file holds: every value line and every
// number token goes through read_number.
#include <benchmark/benchmark.h>

#include <string_view>

#include "services/number_reading.h"
#include "services/rounding.h"

namespace {

void ReadNumber(benchmark::State& state, std::string_view text) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(services::read_number(text));
    }
}
BENCHMARK_CAPTURE(ReadNumber, whole, std::string_view("1355"));
BENCHMARK_CAPTURE(ReadNumber, hexadecimal, std::string_view("&H54B"));
BENCHMARK_CAPTURE(ReadNumber, exponent, std::string_view("4.4E2"));
BENCHMARK_CAPTURE(ReadNumber, nineteen_digits, std::string_view("-1234567890.123456789E-5"));

// A number token as the player takes it.
void ReadAndRoundToken(benchmark::State& state) {
    std::string_view text = " 1355 ";
    for (auto _ : state) {
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(services::round_to_int16(services::read_number(text)));
    }
}
BENCHMARK(ReadAndRoundToken);

}  // namespace
