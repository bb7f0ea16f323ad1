#include "expansion/worked_division.h"

#include "expansion/summary.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

/// One step worked by hand: the remainder, times the radix, the whole
/// quotient by B and what is left.
struct HandStep {
  int remainder;
  int product;
  int digit;
  int next;
};

/// A long division by hand: remainder after remainder, until one comes back
/// that a step started from; `repeats` is that step's number.
struct HandDivision {
  std::vector<HandStep> steps;
  int repeats = 0;
  bool terminates() const { return steps.back().next == 0; }
  std::string digits() const {
    std::string text;
    for (const HandStep& step : steps) text += char('0' + step.digit);
    return text;
  }
  int preperiod() const { return terminates() ? int(steps.size()) - 1 : repeats - 1; }
  int period() const { return terminates() ? 0 : int(steps.size()) - repeats + 1; }
  std::string expansion() const {
    std::string all = digits();
    if (terminates()) return "0." + all.substr(0, all.size() - 1);
    return "0." + all.substr(0, std::size_t(repeats - 1)) + "(" +
           all.substr(std::size_t(repeats - 1)) + ")";
  }
};

HandDivision divideByHand(int n, int denominator, int radix) {
  std::vector<int> startedAt(std::size_t(denominator), 0);
  HandDivision division;
  for (int r = n;;) {
    startedAt[std::size_t(r)] = int(division.steps.size()) + 1;
    const int product = r * radix;
    division.steps.push_back({r, product, product / denominator, product % denominator});
    const int next = division.steps.back().next;
    if (startedAt[std::size_t(next)] != 0) {
      division.repeats = startedAt[std::size_t(next)];
      return division;
    }
    r = next;
  }
}

/// The CSV the program must print for the division by hand.
std::string csvByHand(int n, int denominator, int radix, const HandDivision& hand) {
  std::string text =
      "numerator,denominator,radix,step,remainder,product,digit,next_remainder,repeats_step\n";
  for (std::size_t i = 0; i < hand.steps.size(); ++i) {
    const HandStep& s = hand.steps[i];
    std::ostringstream row;
    row << n << ',' << denominator << ',' << radix << ',' << i + 1 << ',' << s.remainder << ','
        << s.product << ',' << s.digit << ',' << s.next << ',';
    if (i + 1 == hand.steps.size()) row << hand.repeats;
    text += row.str() + "\n";
  }
  return text;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// The columns a UTF-8 line takes: one per character.
std::size_t columns(const std::string& line) {
  return std::size_t(std::count_if(line.begin(), line.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

/// Checks the text form of n/B against the division by hand: each step line
/// read back, the mark on the last, the closing expansion (put together
/// again from its lines of 80 columns) and the lengths, every line within
/// 80 columns.
void expectTextForm(int n, int denominator, int radix, const HandDivision& hand) {
  const std::vector<std::string> lines = linesOf(divisionText(workDivision(n, denominator, radix)));
  const std::string fraction = std::to_string(n) + "/" + std::to_string(denominator);
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Η διαίρεση του " + fraction + " στη βάση " + std::to_string(radix) +
                          " / Long division of " + fraction + " in radix " + std::to_string(radix));
  for (const std::string& line : lines) EXPECT_LE(columns(line), 80u) << line;
  std::size_t at = 5;  // after the heading, the two lines that read a step and a blank
  for (std::size_t i = 0; i < hand.steps.size(); ++i, ++at) {
    ASSERT_LT(at, lines.size());
    int step = 0, r = 0, times = 0, product = 0, digit = 0, b = 0, next = 0, end = 0;
    ASSERT_EQ(std::sscanf(lines[at].c_str(), "%d: %d × %d = %d = %d × %d + %d%n", &step, &r, &times,
                          &product, &digit, &b, &next, &end),
              7)
        << lines[at];
    const HandStep& s = hand.steps[i];
    EXPECT_EQ(
        std::vector<int>({step, r, times, product, digit, b, next}),
        std::vector<int>({int(i) + 1, s.remainder, radix, s.product, s.digit, denominator, s.next}))
        << lines[at];
    const std::string mark = "  όπως στο βήμα " + std::to_string(hand.repeats) + " / as in step " +
                             std::to_string(hand.repeats);
    EXPECT_EQ(lines[at].substr(std::size_t(end)), i + 1 == hand.steps.size() ? mark : "");
  }
  std::string expansion;
  std::size_t first = std::size_t(
      std::find_if(lines.begin(), lines.end(),
                   [&](const std::string& line) { return line.starts_with(fraction + " = "); }) -
      lines.begin());
  for (at = first; at < lines.size() && !lines[at].starts_with("Στη βάση"); ++at)
    expansion += lines[at];
  EXPECT_EQ(expansion, fraction + " = " + hand.expansion());
  ASSERT_EQ(at + 2, lines.size());
  auto count = [](int value, const char* one, const char* many) {
    return std::to_string(value) + (value == 1 ? one : many);
  };
  EXPECT_EQ(lines[at], "Στη βάση " + std::to_string(radix) + ": προπερίοδος " +
                           count(hand.preperiod(), " ψηφίο", " ψηφία") + ", περίοδος " +
                           count(hand.period(), " ψηφίο", " ψηφία") + ".");
  EXPECT_EQ(lines[at + 1], "In radix " + std::to_string(radix) + ": pre-period " +
                               count(hand.preperiod(), " digit", " digits") + ", period " +
                               count(hand.period(), " digit", " digits") + ".");
}

TEST(WorkedDivision, AgreesWithALongDivisionByHand) {
  struct Case {
    int n;
    int denominator;
    int radix;
    const char* expansion;  // spelt out where it is short
  };
  const Case named[] = {
      {3, 12, 10, "0.25"},           // terminates
      {1, 4, 2, "0.01"},             // terminates
      {1, 12, 10, "0.08(3)"},        // a pre-period
      {1, 6, 2, "0.0(01)"},          // a pre-period
      {1, 7, 10, "0.(142857)"},      // purely periodic
      {1, 3, 2, "0.(01)"},           // purely periodic
      {9998, 9999, 10, "0.(9998)"},  // the largest B
      {1, 9999, 2, nullptr},
      {1, 9967, 10, nullptr},  // the period B - 1, 9966 steps
      {1, 9973, 3, nullptr},
      {5000, 9999, 7, nullptr},
  };
  std::vector<Case> cases(std::begin(named), std::end(named));
  // Every radix, every numerator of a few denominators.
  for (int radix = 2; radix <= 10; ++radix) {
    for (int denominator : {3, 8, 12, 60, 97})
      for (int n = 1; n < denominator; ++n) cases.push_back({n, denominator, radix, nullptr});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + "/" + std::to_string(c.denominator) + " radix " +
                 std::to_string(c.radix));
    const HandDivision hand = divideByHand(c.n, c.denominator, c.radix);
    if (c.expansion) {
      EXPECT_EQ(hand.expansion(), c.expansion);
    }
    const WorkedDivision division = workDivision(c.n, c.denominator, c.radix);
    EXPECT_EQ(divisionCsv(division), csvByHand(c.n, c.denominator, c.radix, hand));
    EXPECT_EQ(division.repeatsStep, hand.repeats);
    EXPECT_EQ(division.expansion, hand.expansion());
    EXPECT_EQ(division.terminates, hand.terminates());
    EXPECT_EQ(std::pair(division.preperiod, division.period),
              std::pair(hand.preperiod(), hand.period()));
    if (c.n == 1) {
      // The lengths are those of --summary.
      const RadixSummary row = summarizeRadix(c.denominator, c.radix);
      EXPECT_EQ(std::pair(division.preperiod, division.period),
                std::pair(row.preperiod, row.period));
    }
    if (c.expansion || c.denominator > 1000 || c.denominator == 12)
      expectTextForm(c.n, c.denominator, c.radix, hand);
  }
}

TEST(WorkedDivision, TextFormReadsAsAPupilWritesIt) {
  struct Case {
    int n;
    int denominator;
    const char* text;
  };
  const Case cases[] = {
      {1, 12,
       "Η διαίρεση του 1/12 στη βάση 10 / Long division of 1/12 in radix 10\n"
       "\n"
       "βήμα: υπόλοιπο × 10 = γινόμενο = ψηφίο × 12 + νέο υπόλοιπο\n"
       "step: remainder × 10 = product = digit × 12 + new remainder\n"
       "\n"
       "1:  1 × 10 =  10 = 0 × 12 + 10\n"
       "2: 10 × 10 = 100 = 8 × 12 +  4\n"
       "3:  4 × 10 =  40 = 3 × 12 +  4  όπως στο βήμα 3 / as in step 3\n"
       "\n"
       "Το υπόλοιπο 4 ξαναβγαίνει: από το βήμα 3 τα ψηφία επαναλαμβάνονται.\n"
       "Remainder 4 comes back: from step 3 on, the digits repeat.\n"
       "\n"
       "1/12 = 0.08(3)\n"
       "Στη βάση 10: προπερίοδος 2 ψηφία, περίοδος 1 ψηφίο.\n"
       "In radix 10: pre-period 2 digits, period 1 digit.\n"},
      {3, 12,
       "Η διαίρεση του 3/12 στη βάση 10 / Long division of 3/12 in radix 10\n"
       "\n"
       "βήμα: υπόλοιπο × 10 = γινόμενο = ψηφίο × 12 + νέο υπόλοιπο\n"
       "step: remainder × 10 = product = digit × 12 + new remainder\n"
       "\n"
       "1:  3 × 10 =  30 = 2 × 12 +  6\n"
       "2:  6 × 10 =  60 = 5 × 12 +  0\n"
       "3:  0 × 10 =   0 = 0 × 12 +  0  όπως στο βήμα 3 / as in step 3\n"
       "\n"
       "Το υπόλοιπο 0 δίνει μόνο μηδενικά: η διαίρεση τερματίζει.\n"
       "Remainder 0 gives only zeros: the division terminates.\n"
       "\n"
       "3/12 = 0.25\n"
       "Στη βάση 10: προπερίοδος 2 ψηφία, περίοδος 0 ψηφία.\n"
       "In radix 10: pre-period 2 digits, period 0 digits.\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(divisionText(workDivision(c.n, c.denominator, 10)), c.text) << c.n;
}

TEST(WorkedDivision, OutsideTheAdmittedRangesIsRunTimeError5) {
  for (auto [n, denominator, radix] :
       {std::tuple{0, 7, 10}, {7, 7, 10}, {1, 2, 10}, {1, 10000, 10}, {1, 7, 1}, {1, 7, 11}})
    EXPECT_EQ(support::runTimeErrorOf([&] { workDivision(n, denominator, radix); }), 5)
        << n << "/" << denominator << " radix " << radix;
}

}  // namespace
