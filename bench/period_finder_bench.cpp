// The arithmetic of one whole radix: every fraction n/B, its first period
// and its rotation positions, with no output.
#include "expansion/period_finder.h"

#include <benchmark/benchmark.h>

namespace {

/// One radix of B as the run driver works it, without screen or file.
void wholeRadix(benchmark::State& state, Denominator denominator, Radix radix) {
  for (auto _ : state) {
    FirstPeriod first = keepFirstPeriod(findPeriod(1, denominator, radix));
    for (Integer n = 2; n < denominator; ++n) {
      FractionExpansion expansion = findPeriod(n, denominator, radix);
      std::vector<Integer> starts = findRotationStarts(expansion, first);
      benchmark::DoNotOptimize(expansion.digits.data());
      benchmark::DoNotOptimize(starts.data());
    }
    benchmark::ClobberMemory();
  }
}

}  // namespace

// Radix 2 has a full period of 9906 digits for every fraction of 9907.
BENCHMARK_CAPTURE(wholeRadix, B9907_radix2, 9907, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeRadix, B9907_radix10, 9907, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeRadix, B9999_radix10, 9999, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeRadix, B97_radix2, 97, 2)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
