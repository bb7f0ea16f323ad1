// The arithmetic of one whole radix, as the run driver works it without
// screen or file: every fraction n/B, the first period, the rotation
// positions. Once from the radix's plan (findPeriod, the program's way) and
// once by long division step by step (divideFraction, the reference).
#include "expansion/period_finder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

/// Every fraction of one radix, expanded by `expand` and its rotation
/// positions found by `rotations`, as the run driver asks for them.
template <auto expand, auto rotations>
void radixOfFractions(benchmark::State& state, Denominator denominator, Radix radix) {
  for (auto _ : state) {
    FirstPeriod first = keepFirstPeriod(expand(1, denominator, radix));
    for (Integer n = 2; n < denominator; ++n) {
      FractionExpansion expansion = expand(n, denominator, radix);
      std::vector<Integer> starts = rotations(expansion, first);
      benchmark::DoNotOptimize(expansion.digits.data());
      benchmark::DoNotOptimize(starts.data());
    }
    benchmark::ClobberMemory();
  }
}

void wholeRadix(benchmark::State& state, Denominator denominator, Radix radix) {
  radixOfFractions<findPeriod, findRotationStarts>(state, denominator, radix);
}

void wholeRadixByLongDivision(benchmark::State& state, Denominator denominator, Radix radix) {
  radixOfFractions<divideFraction, searchRotationStarts>(state, denominator, radix);
}

}  // namespace

// Radix 2 gives every fraction of 9907 a period of 9906 digits.
BENCHMARK_CAPTURE(wholeRadix, B9907_radix2, 9907, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeRadixByLongDivision, B9907_radix2, 9907, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeRadix, B9999_radix10, 9999, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeRadix, B97_radix2, 97, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wholeRadixByLongDivision, B97_radix2, 97, 2)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
