// The page's summary of a denominator: one radix's row of the summary, with
// the period of 1/B and the rotation marks for its picture, handed to
// platform/page/browser_summary.js as JSON text.

#include "expansion/period_finder.h"
#include "expansion/summary.h"

#include <emscripten.h>

#include <string>

/// The row of `radix` for B as JSON: {"radix", "period", "preperiod",
/// "terminates" (0 or 1), "rotations", "cycles", "digits" (the period of
/// 1/B), "marks" ([n, position] for each later fraction that is a rotation
/// of it), "csvHeader", "csv" (the row in the form of --summary --csv)}.
/// The text stays valid until the next call; it is empty when B or the
/// radix is out of range.
extern "C" EMSCRIPTEN_KEEPALIVE const char* klasmataSummaryRow(int denominator, int radix) {
  static std::string json;
  json.clear();
  if (!validDenominator(denominator) || !validRadix(radix)) return json.c_str();
  const RadixSummary row = summarizeRadix(denominator, radix);
  // The CSV texts end in a line end, which JSON writes as \n.
  auto csvText = [](std::string line) { return line.substr(0, line.size() - 1) + "\\n"; };
  json = "{\"radix\":" + std::to_string(row.radix) + ",\"period\":" + std::to_string(row.period) +
         ",\"preperiod\":" + std::to_string(row.preperiod) +
         ",\"terminates\":" + (row.terminates ? "1" : "0") +
         ",\"rotations\":" + std::to_string(row.rotations.size()) +
         ",\"cycles\":" + std::to_string(row.cycles) + ",\"digits\":\"" + row.periodDigits +
         "\",\"marks\":[";
  for (std::size_t i = 0; i < row.rotations.size(); ++i) {
    json += (i ? ",[" : "[") + std::to_string(row.rotations[i].numerator) + "," +
            std::to_string(row.rotations[i].position) + "]";
  }
  json += "],\"csvHeader\":\"" + csvText(summaryCsvHeader()) + "\",\"csv\":\"" +
          csvText(summaryCsvRow(row)) + "\"}";
  return json.c_str();
}
