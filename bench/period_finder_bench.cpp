// The arithmetic of one whole radix, as the run driver works it without
// screen or file: every fraction n/B, the first period, the rotation
// positions. Once from the radix's plan (findPeriod, the program's way, the
// plan's making included) and once by long division step by step
// (divideFraction, the reference).
#include "expansion/long_division.h"
#include "expansion/period_finder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

/// The program's way: a plan made for the radix, then each fraction from it.
struct FromPlan {
  RadixPlan plan;
  FromPlan(Denominator denominator, Radix radix) : plan(makeRadixPlan(denominator, radix)) {}
  FractionExpansion expand(Integer n) const { return findPeriod(n, plan); }
  std::vector<Integer> starts(const FractionExpansion& expansion, const FirstPeriod& first) const {
    return findRotationStarts(plan, expansion, first);
  }
};

/// The reference: each fraction divided step by step, every start compared.
struct ByLongDivision {
  Denominator denominator;
  Radix radix;
  FractionExpansion expand(Integer n) const { return divideFraction(n, denominator, radix); }
  std::vector<Integer> starts(const FractionExpansion& expansion, const FirstPeriod& first) const {
    return searchRotationStarts(expansion, first);
  }
};

/// Every fraction of one radix, expanded and its rotation positions found
/// the `Way`, as the run driver asks for them.
template <class Way>
void radixOfFractions(benchmark::State& state, Denominator denominator, Radix radix) {
  for (auto _ : state) {
    const Way way{denominator, radix};
    FirstPeriod first = keepFirstPeriod(way.expand(1));
    for (Integer n = 2; n < denominator; ++n) {
      FractionExpansion expansion = way.expand(n);
      std::vector<Integer> starts = way.starts(expansion, first);
      benchmark::DoNotOptimize(expansion.digits.lead.data());
      benchmark::DoNotOptimize(expansion.digits.cycle.data());
      benchmark::DoNotOptimize(starts.data());
    }
    benchmark::ClobberMemory();
  }
}

void wholeRadix(benchmark::State& state, Denominator denominator, Radix radix) {
  radixOfFractions<FromPlan>(state, denominator, radix);
}

void wholeRadixByLongDivision(benchmark::State& state, Denominator denominator, Radix radix) {
  radixOfFractions<ByLongDivision>(state, denominator, radix);
}

}  // namespace

// Radix 2 gives every fraction of 9907 a period of 9906 digits.
BENCHMARK_CAPTURE(wholeRadix, B9907_radix2, 9907, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeRadixByLongDivision, B9907_radix2, 9907, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeRadix, B9999_radix10, 9999, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeRadix, B97_radix2, 97, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wholeRadixByLongDivision, B97_radix2, 97, 2)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
