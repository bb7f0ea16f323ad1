// The page's summary of a denominator: one radix's row of the summary, with
// the period of 1/B and the rotation marks for its picture, handed to
// platform/page/summary_view.js as JSON text, with the columns the page shows.

#include "expansion/period_finder.h"
#include "expansion/summary.h"

#include <emscripten.h>

#include <string>
#include <string_view>

namespace {

/// A text in JSON's quotes; the texts here (keys, headings, digits, CSV
/// lines) hold no quote, backslash or control character but the CSV's line
/// end.
std::string quoted(std::string_view text) {
  std::string json = "\"";
  for (char c : text) json += c == '\n' ? std::string("\\n") : std::string(1, c);
  return json + "\"";
}

}  // namespace

/// The row of `radix` for B as JSON: the value of each of the summary's
/// columns under its key (summaryColumns: "radix", "period", "preperiod",
/// "terminates" (0 or 1), "rotations", "cycles"), then "digits" (the period
/// of 1/B), "marks" ([n, position] for each later fraction that is a
/// rotation of it), "csvHeader", "csv" (the row in the form of --summary
/// --csv), and "columns": each column's "key", "greek" and "english"
/// headings and "yesOrNo" (0 or 1), in the order the table shows them.
/// The text stays valid until the next call; it is empty when B or the
/// radix is out of range.
extern "C" EMSCRIPTEN_KEEPALIVE const char* klasmataSummaryRow(int denominator, int radix) {
  static std::string json;
  json.clear();
  if (!validDenominator(denominator) || !validRadix(radix)) return json.c_str();
  const RadixSummary row = summarizeRadix(denominator, radix);
  for (const SummaryColumn& column : summaryColumns)
    json +=
        (json.empty() ? "{" : ",") + quoted(column.key) + ":" + std::to_string(column.value(row));
  json += ",\"digits\":" + quoted(row.periodDigits) + ",\"marks\":[";
  for (std::size_t i = 0; i < row.rotations.size(); ++i) {
    json += (i ? ",[" : "[") + std::to_string(row.rotations[i].numerator) + "," +
            std::to_string(row.rotations[i].position) + "]";
  }
  json += "],\"csvHeader\":" + quoted(summaryCsvHeader()) +
          ",\"csv\":" + quoted(summaryCsvRow(row)) + ",\"columns\":[";
  for (const SummaryColumn& column : summaryColumns) {
    json += (&column == summaryColumns ? "{" : ",{") + std::string("\"key\":") +
            quoted(column.key) + ",\"greek\":" + quoted(column.greek) +
            ",\"english\":" + quoted(column.english) +
            ",\"yesOrNo\":" + (column.yesOrNo ? "1" : "0") + "}";
  }
  json += "]}";
  return json.c_str();
}
