#include "expansion/worked_division.h"

#include "console/run_errors.h"
#include "expansion/period_finder.h"

#include <cstddef>
#include <cstdio>

namespace {

/// The widest line of the text form: a terminal of 80 columns.
constexpr std::size_t lineColumns = 80;

/// The number of decimal digits of `value` (>= 0).
int decimalDigits(int value) {
  int digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

/// "1 ψηφίο" or "2 ψηφία", "1 digit" or "2 digits".
std::string digitCount(int count, bool greek) {
  std::string number = std::to_string(count);
  if (greek) return number + (count == 1 ? " ψηφίο" : " ψηφία");
  return number + (count == 1 ? " digit" : " digits");
}

/// The step lines' columns: as wide as the step numbers, the remainders and
/// the products of this division can be.
struct StepWidths {
  int step;
  int remainder;
  int product;
};

std::string stepLine(const WorkedDivision& division, const StepWidths& widths, std::size_t index) {
  const WorkedStep& step = division.steps[index];
  char text[96];
  std::snprintf(text, sizeof text, "%*zu: %*d × %d = %*d = %d × %d + %*d", widths.step, index + 1,
                widths.remainder, step.remainder, division.radix, widths.product, step.product,
                step.digit, division.denominator, widths.remainder, step.next);
  std::string line = text;
  if (index + 1 == division.steps.size()) {
    std::string marked = std::to_string(division.repeatsStep);
    line += "  όπως στο βήμα " + marked + " / as in step " + marked;
  }
  return line + "\n";
}

/// "1/12 = 0.08(3)", cut into lines of 80 columns, each with its line end.
std::string expansionLines(const WorkedDivision& division) {
  const std::string whole = std::to_string(division.numerator) + "/" +
                            std::to_string(division.denominator) + " = " + division.expansion;
  std::string text;
  for (std::size_t at = 0; at < whole.size(); at += lineColumns)
    text += whole.substr(at, lineColumns) + "\n";
  return text;
}

}  // namespace

WorkedDivision workDivision(int numerator, int denominator, int radix) {
  if (!validDenominator(denominator) || !validRadix(radix) || numerator < 1 ||
      numerator >= denominator)
    raiseRunTimeError(error_number::badArgument);
  const RadixPlan plan = makeRadixPlan(Denominator(denominator), Radix(radix));
  const DivisionSteps steps = divisionSteps(Integer(numerator), plan);
  const FractionExpansion expansion = findPeriod(Integer(numerator), plan);
  WorkedDivision division;
  division.numerator = numerator;
  division.denominator = denominator;
  division.radix = radix;
  division.steps.reserve(steps.steps.size());
  for (const DivisionStep& step : steps.steps)
    division.steps.push_back({step.remainder, step.product, step.digit, step.next});
  division.repeatsStep = steps.repeatsStep;
  division.terminates = expansion.terminating;
  division.period = expansion.periodLength;
  const std::size_t periodDigits = division.terminates ? 1 : std::size_t(division.period);
  const std::string digits = digitText(expansion.digits);
  division.preperiod = int(digits.size() - periodDigits);
  const std::string before = digits.substr(0, std::size_t(division.preperiod));
  division.expansion = division.terminates
                           ? "0." + before
                           : "0." + before + "(" + digits.substr(before.size()) + ")";
  return division;
}

void divisionTextLines(const WorkedDivision& division, const LineSink& line) {
  const std::string fraction =
      std::to_string(division.numerator) + "/" + std::to_string(division.denominator);
  const std::string radix = std::to_string(division.radix);
  const std::string b = std::to_string(division.denominator);
  line("Η διαίρεση του " + fraction + " στη βάση " + radix + " / Long division of " + fraction +
       " in radix " + radix + "\n\n");
  line("βήμα: υπόλοιπο × " + radix + " = γινόμενο = ψηφίο × " + b + " + νέο υπόλοιπο\n");
  line("step: remainder × " + radix + " = product = digit × " + b + " + new remainder\n\n");
  const StepWidths widths = {decimalDigits(int(division.steps.size())),
                             decimalDigits(division.denominator - 1),
                             decimalDigits((division.denominator - 1) * division.radix)};
  for (std::size_t i = 0; i < division.steps.size(); ++i) line(stepLine(division, widths, i));
  const std::string back = std::to_string(division.steps.back().next);
  const std::string from = std::to_string(division.repeatsStep);
  if (division.terminates) {
    line("\nΤο υπόλοιπο 0 δίνει μόνο μηδενικά: η διαίρεση τερματίζει.\n");
    line("Remainder 0 gives only zeros: the division terminates.\n\n");
  } else {
    line("\nΤο υπόλοιπο " + back + " ξαναβγαίνει: από το βήμα " + from +
         " τα ψηφία επαναλαμβάνονται.\n");
    line("Remainder " + back + " comes back: from step " + from + " on, the digits repeat.\n\n");
  }
  line(expansionLines(division));
  line("Στη βάση " + radix + ": προπερίοδος " + digitCount(division.preperiod, true) +
       ", περίοδος " + digitCount(division.period, true) + ".\n");
  line("In radix " + radix + ": pre-period " + digitCount(division.preperiod, false) + ", period " +
       digitCount(division.period, false) + ".\n");
}

std::string divisionCsvHeader() {
  return "numerator,denominator,radix,step,remainder,product,digit,next_remainder,repeats_step\n";
}

void divisionCsvLines(const WorkedDivision& division, const LineSink& line) {
  line(divisionCsvHeader());
  const std::string fraction = std::to_string(division.numerator) + "," +
                               std::to_string(division.denominator) + "," +
                               std::to_string(division.radix) + ",";
  for (std::size_t i = 0; i < division.steps.size(); ++i) {
    const WorkedStep& step = division.steps[i];
    const bool last = i + 1 == division.steps.size();
    line(fraction + std::to_string(i + 1) + "," + std::to_string(step.remainder) + "," +
         std::to_string(step.product) + "," + std::to_string(step.digit) + "," +
         std::to_string(step.next) + "," + (last ? std::to_string(division.repeatsStep) : "") +
         "\n");
  }
}

std::string divisionText(const WorkedDivision& division) {
  std::string text;
  divisionTextLines(division, [&](std::string_view line) { text += line; });
  return text;
}

std::string divisionCsv(const WorkedDivision& division) {
  std::string text;
  divisionCsvLines(division, [&](std::string_view line) { text += line; });
  return text;
}
