// The long division of `klasmata --divide 1/9967`, the longest there is
// (9966 steps in radix 10), against `klasmata --summary 9967`: the steps
// worked from the radix's plan and their text (or CSV) made line by line, as
// standard output would take them, against nine radix plans and the summary's
// table.
#include "expansion/summary.h"
#include "expansion/worked_division.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace {

void divide(benchmark::State& state, bool csv) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const WorkedDivision division = workDivision(1, 9967, 10);
    bytes = 0;
    auto count = [&](std::string_view text) { bytes += text.size(); };
    if (csv) {
      divisionCsvLines(division, count);
    } else {
      divisionTextLines(division, count);
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = double(bytes);
}

void summary(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<RadixSummary> rows = summarizeRadixes(9967);
    std::string text = summaryTable(9967, rows);
    benchmark::DoNotOptimize(text.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK_CAPTURE(divide, Divide1Over9967, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(divide, Divide1Over9967Csv, true)->Unit(benchmark::kMillisecond);
BENCHMARK(summary)->Name("Summary9967")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
