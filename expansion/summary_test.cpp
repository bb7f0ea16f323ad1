#include "expansion/summary.h"

#include "expansion/period_finder.h"
#include "tests/support/errors.h"
#include "tests/support/number_theory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ---- The reference, worked out apart from the program ----------------------

/// n/B by plain long division: the digits up to the end of the first
/// period (without a final 0 when it terminates) and where the period begins.
struct Division {
  std::string digits;
  std::size_t periodStart = 0;
  bool terminates = false;
  std::string period() const { return digits.substr(periodStart); }
};

Division divide(int n, int denominator, int radix) {
  std::vector<int> metAt(std::size_t(denominator), -1);
  Division division;
  int r = n;
  while (r != 0 && metAt[std::size_t(r)] < 0) {
    metAt[std::size_t(r)] = int(division.digits.size());
    r *= radix;
    division.digits += char('0' + r / denominator);
    r %= denominator;
  }
  division.terminates = r == 0;
  division.periodStart =
      division.terminates ? division.digits.size() : std::size_t(metAt[std::size_t(r)]);
  return division;
}

std::string rotated(const std::string& text, std::size_t by) {
  return text.substr(by) + text.substr(0, by);
}

struct Reference {
  int period;
  int preperiod;
  bool terminates;
  std::string periodDigits;
  std::vector<std::pair<int, int>> rotations;
  int cycles;
};

Reference referenceOf(int denominator, int radix) {
  Reference reference{};
  int coprime = support::coprimePart(denominator, radix);
  reference.terminates = coprime == 1;
  reference.period = reference.terminates ? 0 : support::multiplicativeOrder(radix, coprime);
  reference.preperiod = support::preperiodDigits(denominator, radix);
  std::string first = divide(1, denominator, radix).period();
  reference.periodDigits = first;
  // A later fraction is listed when its digits are all period and are the
  // first period started elsewhere; a cycle is a period up to rotation.
  std::set<std::string> cycles;
  for (int n = 1; n < denominator; ++n) {
    Division division = divide(n, denominator, radix);
    if (division.terminates || division.periodStart != 0) continue;
    const std::string& digits = division.digits;
    std::string smallest = digits;
    for (std::size_t by = 1; by < digits.size(); ++by)
      smallest = std::min(smallest, rotated(digits, by));
    cycles.insert(smallest);
    if (n == 1 || digits.size() != first.size()) continue;
    for (std::size_t by = 0; by < first.size(); ++by) {
      if (rotated(first, by) == digits) reference.rotations.emplace_back(n, int(by) + 1);
    }
  }
  reference.cycles = int(cycles.size());
  return reference;
}

// ---- The tests -----------------------------------------------------------------

TEST(Summary, EveryRadixAgreesWithOrdersSharedFactorsAndPlainDivision) {
  for (int denominator : {6, 7, 13, 21, 60, 97}) {
    std::vector<RadixSummary> rows = summarizeRadixes(denominator);
    ASSERT_EQ(rows.size(), 9u);
    for (int radix = lowestRadix; radix <= highestRadix; ++radix) {
      SCOPED_TRACE("B = " + std::to_string(denominator) + ", radix " + std::to_string(radix));
      const RadixSummary& row = rows[std::size_t(radix - lowestRadix)];
      Reference expected = referenceOf(denominator, radix);
      EXPECT_EQ(row.radix, radix);
      EXPECT_EQ(row.period, expected.period);
      EXPECT_EQ(row.preperiod, expected.preperiod);
      EXPECT_EQ(row.terminates, expected.terminates);
      EXPECT_EQ(row.periodDigits, expected.periodDigits);
      std::vector<std::pair<int, int>> rotations;
      for (const RotationMark& mark : row.rotations)
        rotations.emplace_back(mark.numerator, mark.position);
      EXPECT_EQ(rotations, expected.rotations);
      EXPECT_EQ(row.cycles, expected.cycles);
    }
  }
}

TEST(Summary, RotationsAreTheFractionsWhoseWholeDigitStringIsAPeriod) {
  // 1/6 in radix 2 is 0.0(01): 2/6 = 0.(01) starts at 1, 3/6 = 0.1 ends, 4/6
  // = 0.(10) starts at 2, 5/6 = 0.1(10) has a pre-period.
  RadixSummary six = summarizeRadix(6, 2);
  ASSERT_EQ(six.rotations.size(), 2u);
  EXPECT_EQ(six.rotations[0].numerator, 2);
  EXPECT_EQ(six.rotations[0].position, 1);
  EXPECT_EQ(six.rotations[1].numerator, 4);
  EXPECT_EQ(six.rotations[1].position, 2);
  EXPECT_EQ(six.cycles, 1);
  // 142857: 2/7 = 285714 starts at 3, 3/7 at 2, 4/7 at 5, 5/7 at 6, 6/7 at 4.
  RadixSummary seven = summarizeRadix(7, 10);
  EXPECT_EQ(seven.periodDigits, "142857");
  std::vector<int> positions;
  for (const RotationMark& mark : seven.rotations) positions.push_back(mark.position);
  EXPECT_EQ(positions, (std::vector<int>{3, 2, 5, 6, 4}));
  // When 1/B terminates no fraction is a rotation of it.
  EXPECT_TRUE(summarizeRadix(8, 2).rotations.empty());
  EXPECT_TRUE(summarizeRadix(8, 2).periodDigits.empty());
}

TEST(Summary, TheLargestDenominatorsAreSummarized) {
  // 10^4 = 1 modulo 9999: periods of at most four digits.
  RadixSummary row = summarizeRadix(9999, 10);
  EXPECT_EQ(row.period, 4);
  EXPECT_EQ(row.periodDigits, "0001");
  EXPECT_EQ(row.rotations.size(), 3u);
  EXPECT_EQ(summarizeRadix(9998, 2).preperiod, 1);
}

TEST(Summary, OutsideTheAdmittedRangesIsRunTimeError5) {
  for (auto [denominator, radix] : {std::pair{lowestDenominator - 1, 10},
                                    {highestDenominator + 1, 10},
                                    {7, lowestRadix - 1},
                                    {7, highestRadix + 1}}) {
    EXPECT_EQ(support::runTimeErrorOf([&] { summarizeRadix(denominator, radix); }), 5)
        << denominator << " in radix " << radix;
  }
}

TEST(Summary, CsvHasTheHeaderAndPlainIntegersTheDenominatorFirst) {
  EXPECT_EQ(summaryCsv(summarizeRadixes(7)),
            "denominator,radix,period,preperiod,terminates,rotations,cycles\n"
            "7,2,3,0,0,2,2\n"
            "7,3,6,0,0,5,1\n"
            "7,4,3,0,0,2,2\n"
            "7,5,6,0,0,5,1\n"
            "7,6,2,0,0,1,3\n"
            "7,7,0,1,1,0,0\n"
            "7,8,1,0,0,0,6\n"
            "7,9,3,0,0,2,2\n"
            "7,10,6,0,0,5,1\n");
  EXPECT_EQ(summaryCsvRow(summarizeRadix(9999, 10)), "9999,10,4,0,0,3,2528\n");
}

TEST(Summary, TableHasBothHeadingsAlignedAndNamesTheFullPeriodRadixes) {
  EXPECT_EQ(summaryTable(7, summarizeRadixes(7)),
            "Σύνοψη του 1/7 στις βάσεις 2 έως 10 / Summary of 1/7 in radixes 2 to 10\n"
            "\n"
            " βάση  περίοδος  προπερίοδος  τερματίζει  μεταθέσεις  κύκλοι\n"
            "radix    period    preperiod  terminates   rotations  cycles\n"
            "    2         3            0    όχι / no           2       2\n"
            "    3         6            0    όχι / no           5       1\n"
            "    4         3            0    όχι / no           2       2\n"
            "    5         6            0    όχι / no           5       1\n"
            "    6         2            0    όχι / no           1       3\n"
            "    7         0            1   ναι / yes           0       0\n"
            "    8         1            0    όχι / no           0       6\n"
            "    9         3            0    όχι / no           2       2\n"
            "   10         6            0    όχι / no           5       1\n"
            "\n"
            "Η περίοδος του 1/7 έχει το μέγιστο δυνατό μήκος, Β − 1 = 6 ψηφία, στο τριαδικό\n"
            "(3), στο πενταδικό (5) και στο δεκαδικό (10) σύστημα.\n"
            "The period of 1/7 is as long as it can be, B − 1 = 6 digits, in ternary (3),\n"
            "quinary (5) and decimal (10).\n");
  std::string three = summaryTable(3, {summarizeRadix(3, 2)});
  EXPECT_NE(three.find("(2) σύστημα.\n"), std::string::npos) << three;
  EXPECT_NE(three.find(" in binary (2).\n"), std::string::npos) << three;
}

TEST(Summary, TheClosingSentencesGiveTheLongestPeriodAnyRadixCouldReach) {
  struct Case {
    int denominator;
    std::string_view sentences;
  };
  for (const Case& c : {
           Case{8,
                "Η μεγαλύτερη περίοδος που μπορεί να έχει το 1/8 σε μια βάση είναι λ(8) = 2\n"
                "ψηφία· τη φτάνει στο τριαδικό (3), στο πενταδικό (5) και στο επταδικό (7)\n"
                "σύστημα.\n"
                "The longest period 1/8 can have in any radix is λ(8) = 2 digits, reached in\n"
                "ternary (3), quinary (5) and septenary (7).\n"},
           // A Greek line of exactly 80 columns.
           Case{17,
                "Η περίοδος του 1/17 έχει το μέγιστο δυνατό μήκος, Β − 1 = 16 ψηφία, στο τριαδικό\n"
                "(3), στο πενταδικό (5), στο εξαδικό (6), στο επταδικό (7) και στο δεκαδικό (10)\n"
                "σύστημα.\n"
                "The period of 1/17 is as long as it can be, B − 1 = 16 digits, in ternary (3),\n"
                "quinary (5), senary (6), septenary (7) and decimal (10).\n"},
           // An English line of exactly 80 columns.
           Case{37,
                "Η περίοδος του 1/37 έχει το μέγιστο δυνατό μήκος, Β − 1 = 36 ψηφία, στο δυαδικό\n"
                "(2) και στο πενταδικό (5) σύστημα.\n"
                "The period of 1/37 is as long as it can be, B − 1 = 36 digits, in binary (2) and\n"
                "quinary (5).\n"},
           // 2018 = 2 · 1009: λ = 1008, which none of the radixes 2 .. 10 reaches.
           Case{2018,
                "Η μεγαλύτερη περίοδος που μπορεί να έχει το 1/2018 σε μια βάση είναι λ(2018)\n"
                "= 1008 ψηφία· δεν τη φτάνει καμία βάση από 2 έως 10.\n"
                "The longest period 1/2018 can have in any radix is λ(2018) = 1008 digits,\n"
                "reached in no radix from 2 to 10.\n"},
           Case{9973,
                "Σε καμία βάση από 2 έως 10 η περίοδος του 1/9973 δεν έχει το μέγιστο δυνατό\n"
                "μήκος, Β − 1 = 9972 ψηφία.\n"
                "In no radix from 2 to 10 is the period of 1/9973 as long as it can be, B − 1\n"
                "= 9972 digits.\n"},
       }) {
    std::string table = summaryTable(c.denominator, summarizeRadixes(c.denominator));
    EXPECT_TRUE(table.ends_with("\n\n" + std::string(c.sentences))) << table;
  }
}

TEST(Summary, SentencesAreCutAtSpacesToTheWidthNeverRightAfterAnEqualsOrMinusSign) {
  struct Case {
    const char* what;
    std::string_view sentence;
    std::size_t width;
    std::string_view lines;
  };
  for (const Case& c : {
           Case{"a line that fills the width", "ab cd ef", 8, "ab cd ef"},
           Case{"a column too many", "ab cd efg", 8, "ab cd\nefg"},
           Case{"columns, not bytes", "αβ γδ εζ", 8, "αβ γδ εζ"},
           Case{"never right after −", "B − 1 = 6", 3, "B\n− 1\n= 6"},
           Case{"never right after =", "x = 12 y", 4, "x\n= 12\ny"},
           Case{"a word wider than the line stays whole", "abcdef g", 3, "abcdef\ng"},
       })
    EXPECT_EQ(wrappedSentence(c.sentence, c.width), c.lines) << c.what;
}

TEST(Summary, NoLineOfTheTableIsWiderThanAnEightyColumnTerminal) {
  for (int denominator : {3, 6, 12, 97, 561, 941, 5040, 9907, 9973, 9999}) {
    std::string table = summaryTable(denominator, summarizeRadixes(denominator));
    std::size_t start = 0;
    for (std::size_t end; (end = table.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = table.substr(start, end - start);
      std::size_t columns = 0;
      for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      EXPECT_LE(columns, 80u) << denominator << ": " << line;
    }
  }
}

TEST(Summary, TheLongestPossiblePeriodIsTheLargestOrderOfAnyRadixModuloB) {
  for (int denominator = 3; denominator <= 600; ++denominator) {
    int largest = 1;
    for (int radix = 2; radix < denominator; ++radix)
      if (std::gcd(radix, denominator) == 1)
        largest = std::max(largest, support::multiplicativeOrder(radix, denominator));
    EXPECT_EQ(longestPossiblePeriod(denominator), largest) << denominator;
  }
  EXPECT_EQ(longestPossiblePeriod(9973), 9972);
  EXPECT_EQ(longestPossiblePeriod(8192), 2048);
}

}  // namespace
