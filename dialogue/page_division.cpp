// The page's long division: every step of n/B in one radix, as --divide
// works them from the radix's plan, handed to the page's script as JSON
// text, so that the page shows the program's own steps and computes none.

#include "expansion/period_finder.h"
#include "expansion/worked_division.h"

#include <emscripten.h>

#include <string>

/// The division of n/B in `radix` as JSON:
///   {"numerator": n, "denominator": B, "radix": R,
///    "steps": [[remainder, product, digit, next], ...],
///    "repeatsStep": k, "terminates": 0 or 1,
///    "preperiod": p, "period": l, "expansion": "0.08(3)"}
/// "steps" in order, step 1 first: the remainder the step starts from, that
/// remainder times R, the digit (the product's whole quotient by B) and the
/// remainder after; the rows of --divide --csv, without their first three
/// and last columns. The last step's remainder after is the remainder that
/// step k (1-based) started from: where the division stops, and from where
/// the digits repeat; a terminating division ends with the step from 0, and
/// k is that step itself. "preperiod" and "period" are the lengths of
/// --summary (period 0 when it terminates); "expansion" is the digits after
/// the radix point with the period in parentheses, or the finite form. The
/// text stays valid until the next call; it is empty when n, B or the radix
/// is out of range.
extern "C" EMSCRIPTEN_KEEPALIVE const char* klasmataDivision(int numerator, int denominator,
                                                             int radix) {
  static std::string json;
  json.clear();
  if (!validDenominator(denominator) || !validRadix(radix) || numerator < 1 ||
      numerator >= denominator)
    return json.c_str();
  const WorkedDivision division = workDivision(numerator, denominator, radix);
  json = "{\"numerator\":" + std::to_string(division.numerator) +
         ",\"denominator\":" + std::to_string(division.denominator) +
         ",\"radix\":" + std::to_string(division.radix) + ",\"steps\":[";
  for (std::size_t i = 0; i < division.steps.size(); ++i) {
    const WorkedStep& step = division.steps[i];
    json += (i ? ",[" : "[") + std::to_string(step.remainder) + "," + std::to_string(step.product) +
            "," + std::to_string(step.digit) + "," + std::to_string(step.next) + "]";
  }
  json += "],\"repeatsStep\":" + std::to_string(division.repeatsStep) +
          ",\"terminates\":" + (division.terminates ? "1" : "0") +
          ",\"preperiod\":" + std::to_string(division.preperiod) +
          ",\"period\":" + std::to_string(division.period) + ",\"expansion\":\"" +
          division.expansion + "\"}";
  return json.c_str();
}
