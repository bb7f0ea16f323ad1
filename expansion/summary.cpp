#include "expansion/summary.h"

#include "console/run_errors.h"
#include "expansion/period_finder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <numeric>
#include <string_view>

namespace {

/// The widest line of the table's text: a terminal of 80 columns.
constexpr std::size_t lineColumns = 80;

/// The digits of an expansion before its period, or before its end (the
/// final "0") when it terminates.
int digitsBeforePeriod(const FractionExpansion& expansion) {
  std::size_t period = expansion.terminating ? 1 : std::size_t(expansion.periodLength);
  return int(digitCount(expansion.digits) - period);
}

/// A fraction whose whole digit string is its period.
bool purelyPeriodic(const FractionExpansion& expansion) {
  return !expansion.terminating &&
         digitCount(expansion.digits) == std::size_t(expansion.periodLength);
}

/// The columns a UTF-8 text takes on a terminal: one per character (the
/// texts here are Latin and Greek letters, digits and signs).
std::size_t columns(std::string_view text) {
  return std::size_t(std::count_if(text.begin(), text.end(), [](char c) {
    // Bytes of the form 10xxxxxx continue a character and are skipped. "βάση" has 8 bytes but
    // counts as 4 columns.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string rightAligned(std::string_view text, std::size_t width) {
  std::size_t used = columns(text);
  // The comparison keeps the unsigned difference from wrapping. A text wider than the column is
  // left whole.
  return std::string(width > used ? width - used : 0, ' ') + std::string(text);
}

/// The summary's columns, counted.
constexpr std::size_t columnCount = std::size(summaryColumns);

/// The text of one column's value in the table.
std::string tableCell(const SummaryColumn& column, const RadixSummary& row) {
  const int value = column.value(row);
  if (column.yesOrNo) return value != 0 ? "ναι / yes" : "όχι / no";
  return std::to_string(value);
}

std::array<std::string, columnCount> cellsOf(const RadixSummary& row) {
  std::array<std::string, columnCount> cells;
  for (std::size_t c = 0; c < columnCount; ++c) cells[c] = tableCell(summaryColumns[c], row);
  return cells;
}

/// The names of the number systems of the radixes, lowest first.
struct RadixName {
  std::string_view greek;
  std::string_view english;
};

constexpr std::array<RadixName, radixCount> radixNames = {{
    {"δυαδικό", "binary"},
    {"τριαδικό", "ternary"},
    {"τετραδικό", "quaternary"},
    {"πενταδικό", "quinary"},
    {"εξαδικό", "senary"},
    {"επταδικό", "septenary"},
    {"οκταδικό", "octal"},
    {"εννεαδικό", "nonary"},
    {"δεκαδικό", "decimal"},
}};

/// "a", "a and b", "a, b and c": the items joined as a sentence joins them.
std::string listed(const std::vector<std::string>& items, std::string_view lastJoin) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The last join stands only before the last of several items; a single item gets none.
    if (i > 0) text += i + 1 == items.size() ? std::string(lastJoin) : std::string(", ");
    text += items[i];
  }
  return text;
}

/// `line` cut at spaces into lines of at most `width` columns each, never
/// right after "=" or "−" (so "B − 1 = 6" breaks only before "B" or "−").
std::string wrapped(std::string_view line, std::size_t width = lineColumns) {
  std::vector<std::string> units;
  bool glued = false;
  for (std::size_t at = 0; at <= line.size();) {
    std::size_t space = std::min(line.find(' ', at), line.size());
    std::string word(line.substr(at, space - at));
    if (glued) {
      units.back() += " " + word;
    } else {
      units.push_back(word);
    }
    glued = word == "=" || word == "−";
    at = space + 1;
  }
  std::string text;
  std::size_t used = 0;
  for (const std::string& unit : units) {
    if (used > 0 && used + 1 + columns(unit) > width) {
      text += '\n';
      used = 0;
    } else if (used > 0) {
      text += ' ';
      ++used;
    }
    text += unit;
    used += columns(unit);
  }
  return text;
}

/// The closing sentences, Greek and English, each cut to the line width: the
/// longest period 1/B can have in any radix, λ(B) digits (B - 1 for a prime
/// B), and the radixes where it has it.
std::string longestPeriodLines(int denominator, const std::vector<RadixSummary>& rows) {
  const int longest = longestPossiblePeriod(denominator);
  std::vector<std::string> greek;
  std::vector<std::string> english;
  for (const RadixSummary& row : rows) {
    if (row.period != longest) continue;
    const RadixName& name = radixNames[std::size_t(row.radix - lowestRadix)];
    std::string number = " (" + std::to_string(row.radix) + ")";
    greek.push_back("στο " + std::string(name.greek) + number);
    english.push_back(std::string(name.english) + number);
  }
  const std::string fraction = "1/" + std::to_string(denominator);
  const std::string digits = std::to_string(longest);
  const RadixRangeWords range = radixRangeWords();
  std::string inGreek;
  std::string inEnglish;
  if (longest == denominator - 1) {
    inGreek = greek.empty() ? "Σε καμία βάση από " + range.greek + " η περίοδος του " + fraction +
                                  " δεν έχει το μέγιστο δυνατό μήκος, Β − 1 = " + digits + " ψηφία."
                            : "Η περίοδος του " + fraction +
                                  " έχει το μέγιστο δυνατό μήκος, Β − 1 = " + digits + " ψηφία, " +
                                  listed(greek, " και ") + " σύστημα.";
    inEnglish = greek.empty()
                    ? "In no radix from " + range.english + " is the period of " + fraction +
                          " as long as it can be, B − 1 = " + digits + " digits."
                    : "The period of " + fraction + " is as long as it can be, B − 1 = " + digits +
                          " digits, in " + listed(english, " and ") + ".";
  } else {
    const std::string lambda = "λ(" + std::to_string(denominator) + ") = " + digits;
    inGreek = "Η μεγαλύτερη περίοδος που μπορεί να έχει το " + fraction + " σε μια βάση είναι " +
              lambda + " ψηφία· " +
              (greek.empty() ? "δεν τη φτάνει καμία βάση από " + range.greek + "."
                             : "τη φτάνει " + listed(greek, " και ") + " σύστημα.");
    inEnglish = "The longest period " + fraction + " can have in any radix is " + lambda +
                " digits, " +
                (english.empty() ? "reached in no radix from " + range.english + "."
                                 : "reached in " + listed(english, " and ") + ".");
  }
  return wrapped(inGreek) + "\n" + wrapped(inEnglish) + "\n";
}

/// What the summary of a radix carries from one fraction to the next.
struct SummaryWalk {
  FirstPeriod firstPeriod;
  FractionExpansion expansion;
  std::vector<Integer> positions;
  std::vector<bool> cycleCounted;
};

/// The fractions' part of `row`: every fraction n/B of the plan's radix,
/// 1/B first. What lives from one fraction to the next is the caller's, in
/// `walk`, so that a step that throws finds nothing here to undo, and each
/// is a plain call in the page's build (as listFractions in
/// dialogue/run_driver.cpp); kept out of line for the same reason.
[[gnu::noinline]] void summarizeFractions(const RadixPlan& plan, RadixSummary& row,
                                          SummaryWalk& walk) {
  for (Integer n = 1; n < plan.denominator; ++n) {
    walk.expansion = findPeriod(n, plan);
    const FractionExpansion& expansion = walk.expansion;
    if (n == 1) {
      walk.firstPeriod = keepFirstPeriod(expansion);
      row.period = expansion.periodLength;
      row.terminates = expansion.terminating;
      row.preperiod = digitsBeforePeriod(expansion);
      row.periodDigits =
          walk.firstPeriod.doubledPeriod.substr(0, std::size_t(walk.firstPeriod.length));
    } else {
      // A period found by division never repeats a shorter block, so a
      // fraction has at most one position.
      walk.positions = findRotationStarts(plan, expansion, walk.firstPeriod);
      if (!walk.positions.empty()) row.rotations.push_back({n, walk.positions.front()});
    }
    if (purelyPeriodic(expansion)) {
      std::size_t cycle = std::size_t(plan.cycleAt[std::size_t(expansion.periodStart)]);
      if (!walk.cycleCounted[cycle]) {
        walk.cycleCounted[cycle] = true;
        ++row.cycles;
      }
    }
  }
}

}  // namespace

std::string wrappedSentence(std::string_view sentence, std::size_t width) {
  return wrapped(sentence, width);
}

RadixRangeWords radixRangeWords() {
  const std::string lowest = std::to_string(lowestRadix);
  const std::string highest = std::to_string(highestRadix);
  return {lowest + " έως " + highest, lowest + " to " + highest};
}

int longestPossiblePeriod(int denominator) {
  // λ of each prime power, and their least common multiple.
  int lambda = 1;
  int rest = denominator;
  for (int prime = 2; rest > 1; ++prime) {
    if (rest % prime != 0) continue;
    int power = 1;
    while (rest % prime == 0) {
      rest /= prime;
      power *= prime;
    }
    int ofPower = power / prime * (prime - 1);
    if (prime == 2 && power >= 8) ofPower /= 2;
    lambda = std::lcm(lambda, ofPower);
  }
  return lambda;
}

RadixSummary summarizeRadix(int denominator, int radix) {
  if (!validDenominator(denominator) || !validRadix(radix))
    raiseRunTimeError(error_number::badArgument);
  const RadixPlan plan = makeRadixPlan(Denominator(denominator), Radix(radix));
  RadixSummary row;
  row.denominator = denominator;
  row.radix = radix;
  SummaryWalk walk;
  // Each cycle of the plan is known by where its digits begin.
  walk.cycleCounted.assign(plan.cycleDigits.size(), false);
  summarizeFractions(plan, row, walk);
  return row;
}

std::vector<RadixSummary> summarizeRadixes(int denominator) {
  std::vector<RadixSummary> rows;
  for (int radix = lowestRadix; radix <= highestRadix; ++radix)
    rows.push_back(summarizeRadix(denominator, radix));
  return rows;
}

std::string summaryTable(int denominator, const std::vector<RadixSummary>& rows) {
  std::vector<std::array<std::string, columnCount>> cells;
  for (const RadixSummary& row : rows) cells.push_back(cellsOf(row));
  std::array<std::size_t, columnCount> widths{};
  for (std::size_t c = 0; c < columnCount; ++c) {
    widths[c] = std::max(columns(summaryColumns[c].greek), columns(summaryColumns[c].english));
    for (const auto& line : cells) widths[c] = std::max(widths[c], columns(line[c]));
  }
  auto tableLine = [&](auto cellText) {
    std::string line;
    for (std::size_t c = 0; c < columnCount; ++c)
      line += (c ? "  " : "") + rightAligned(cellText(c), widths[c]);
    return line + "\n";
  };
  std::string fraction = "1/" + std::to_string(denominator);
  const RadixRangeWords range = radixRangeWords();
  std::string text = "Σύνοψη του " + fraction + " στις βάσεις " + range.greek + " / Summary of " +
                     fraction + " in radixes " + range.english + "\n\n";
  text += tableLine([](std::size_t c) { return summaryColumns[c].greek; });
  text += tableLine([](std::size_t c) { return summaryColumns[c].english; });
  for (const auto& line : cells) text += tableLine([&](std::size_t c) { return line[c]; });
  return text + "\n" + longestPeriodLines(denominator, rows);
}

std::string summaryCsvHeader() {
  std::string line = "denominator";
  for (const SummaryColumn& column : summaryColumns) line += "," + std::string(column.key);
  return line + "\n";
}

std::string summaryCsvRow(const RadixSummary& row) {
  std::string line = std::to_string(row.denominator);
  for (const SummaryColumn& column : summaryColumns)
    line += "," + std::to_string(column.value(row));
  return line + "\n";
}

std::string summaryCsv(const std::vector<RadixSummary>& rows) {
  // Header and rows each bring their own line end, so with no rows the header stands alone.
  std::string text = summaryCsvHeader();
  for (const RadixSummary& row : rows) text += summaryCsvRow(row);
  return text;
}
