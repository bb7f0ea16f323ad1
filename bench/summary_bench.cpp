// The summary of a denominator in every radix, as `klasmata --summary B`
// works it: a plan of each radix and every fraction of each from its plan.
#include "expansion/summary.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void everyRadix(benchmark::State& state, int denominator) {
  for (auto _ : state) {
    std::vector<RadixSummary> rows = summarizeRadixes(denominator);
    benchmark::DoNotOptimize(rows.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace

// 9907: periods of thousands of digits; 9999: of four digits at most in radix 10.
BENCHMARK_CAPTURE(everyRadix, B9907, 9907)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(everyRadix, B9999, 9999)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
