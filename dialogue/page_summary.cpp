// The page's summary of a denominator: one radix's row of the summary, with
// the period of 1/B and the rotation marks for its picture, handed to
// platform/page/summary_view.js as JSON text, with the columns the page shows.

#include "expansion/period_finder.h"
#include "expansion/summary.h"

#include <emscripten.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

namespace {

/// `text` in JSON's quotes at the end of `json`; the texts here (keys,
/// headings, digits, CSV lines) hold no quote, backslash or control
/// character but the CSV's line end.
void appendQuoted(std::string& json, std::string_view text) {
  json += '"';
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    json.append(text, at, end - at);
    if (end < text.size()) json += "\\n";
    at = end + 1;
  }
  json += '"';
}

void appendNumber(std::string& json, int value) {
  char digits[16];
  json.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

/// The JSON of `row` at the end of `json`, appended piece by piece: a row
/// can have thousands of marks. Nothing to undo here, and out of line, so
/// that each append is a plain call (listFractions in
/// dialogue/run_driver.cpp).
[[gnu::noinline]] void appendRow(std::string& json, const RadixSummary& row) {
  for (const SummaryColumn& column : summaryColumns) {
    json += json.empty() ? '{' : ',';
    appendQuoted(json, column.key);
    json += ':';
    appendNumber(json, column.value(row));
  }
  json += ",\"digits\":";
  appendQuoted(json, row.periodDigits);
  json += ",\"marks\":[";
  for (std::size_t i = 0; i < row.rotations.size(); ++i) {
    json += i ? ",[" : "[";
    appendNumber(json, row.rotations[i].numerator);
    json += ',';
    appendNumber(json, row.rotations[i].position);
    json += ']';
  }
  json += ']';
}

/// The columns' headings, after the row's CSV texts.
void appendColumns(std::string& json) {
  json += ",\"columns\":[";
  for (const SummaryColumn& column : summaryColumns) {
    json += &column == summaryColumns ? "{" : ",{";
    json += "\"key\":";
    appendQuoted(json, column.key);
    json += ",\"greek\":";
    appendQuoted(json, column.greek);
    json += ",\"english\":";
    appendQuoted(json, column.english);
    json += ",\"yesOrNo\":";
    json += column.yesOrNo ? "1}" : "0}";
  }
  json += "]}";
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
  appendRow(json, row);
  json += ",\"csvHeader\":";
  appendQuoted(json, summaryCsvHeader());
  json += ",\"csv\":";
  appendQuoted(json, summaryCsvRow(row));
  appendColumns(json);
  return json.c_str();
}
