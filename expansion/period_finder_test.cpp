#include "expansion/period_finder.h"

#include "expansion/long_division.h"

#include "console/number_forms.h"
#include "console/run_control.h"
#include "tests/support/number_theory.h"

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <vector>

namespace {

/// The two ways to expand a fraction: step by step, and from the radix's plan.
struct Expander {
  const char* name;
  FractionExpansion (*expand)(Integer, Denominator, Radix);
  std::vector<Integer> (*rotationStarts)(Denominator, Radix, const FractionExpansion&,
                                         const FirstPeriod&);
};

const Expander expanders[] = {
    {"long division", divideFraction,
     [](Denominator, Radix, const FractionExpansion& expansion, const FirstPeriod& first) {
       return searchRotationStarts(expansion, first);
     }},
    {"plan",
     [](Integer n, Denominator b, Radix radix) {
       // The expansion outlives the plan here: its digits are copied whole.
       const RadixPlan plan = makeRadixPlan(b, radix);
       FractionExpansion expansion = findPeriod(n, plan);
       expansion.digits = {digitText(expansion.digits), {}};
       return expansion;
     },
     [](Denominator b, Radix radix, const FractionExpansion& expansion, const FirstPeriod& first) {
       return findRotationStarts(makeRadixPlan(b, radix), expansion, first);
     }},
};

struct ExpansionCase {
  Integer n;
  Denominator denominator;
  Radix radix;
  const char* digits;
  bool terminating;
  Integer periodLength;
  Integer periodStart;
};

const ExpansionCase expansionCases[] = {
    {1, 7, 10, "142857", false, 6, 1},
    {1, 6, 10, "16", false, 1, 4},
    {1, 4, 10, "250", true, 0, 0},
    {1, 4, 2, "010", true, 0, 0},
    {1, 3, 2, "01", false, 2, 1},
    {1, 6, 2, "001", false, 2, 2},
    {9998, 9999, 10, "9998", false, 4, 9998},
    {1, 9999, 10, "0001", false, 4, 1},
    {5, 6, 2, "110", false, 2, 4},
    {3, 6, 2, "10", true, 0, 0},
    {4, 6, 2, "10", false, 2, 4},
    {1, 8, 2, "0010", true, 0, 0},
    {7, 8, 10, "8750", true, 0, 0},
    {2, 3, 3, "20", true, 0, 0},
    {1, 12, 6, "030", true, 0, 0},
    {4, 24, 3, "01", false, 1, 12},
    {1, 11, 10, "09", false, 2, 1},
    {1, 22, 10, "045", false, 2, 10},
    {1, 9967, 10, nullptr, false, 9966, 1},
};

TEST(PeriodFinder, ExpansionsOfFractions) {
  for (const Expander& expander : expanders) {
    for (const ExpansionCase& c : expansionCases) {
      SCOPED_TRACE(testing::Message()
                   << expander.name << ": " << c.n << "/" << c.denominator << " radix " << c.radix);
      FractionExpansion expansion = expander.expand(c.n, c.denominator, c.radix);
      if (c.digits) {
        EXPECT_EQ(digitText(expansion.digits), c.digits);
      } else {
        EXPECT_EQ(digitCount(expansion.digits), std::size_t(c.periodLength));
      }
      EXPECT_EQ(expansion.terminating, c.terminating);
      EXPECT_EQ(expansion.periodLength, c.periodLength);
      EXPECT_EQ(expansion.periodStart, c.periodStart);
    }
  }
}

TEST(PeriodFinder, DigitCharactersAreTheLastCharacterOfSignedForm) {
  // q/10 in radix 10 has the single digit q, then the final 0.
  for (Integer q = 1; q <= 9; ++q) {
    Text expected = {signedForm(q).back(), signedForm(0).back()};
    EXPECT_EQ(digitText(divideFraction(q, 10, 10).digits), expected);
    const RadixPlan plan = makeRadixPlan(10, 10);
    EXPECT_EQ(digitText(findPeriod(q, plan).digits), expected);
  }
}

TEST(PeriodFinder, FirstPeriodIsWrittenTwice) {
  const RadixPlan tens = makeRadixPlan(7, 10);
  FirstPeriod seventh = keepFirstPeriod(findPeriod(1, tens));
  EXPECT_EQ(seventh.doubledPeriod, "142857142857");
  EXPECT_EQ(seventh.length, 6);
  EXPECT_EQ(seventh.periodStart, 1);
  const RadixPlan sixes = makeRadixPlan(6, 10);
  FirstPeriod sixth = keepFirstPeriod(findPeriod(1, sixes));
  EXPECT_EQ(sixth.doubledPeriod, "66");
  EXPECT_EQ(sixth.length, 1);
  EXPECT_EQ(sixth.periodStart, 4);
  const RadixPlan fours = makeRadixPlan(4, 10);
  FirstPeriod quarter = keepFirstPeriod(findPeriod(1, fours));
  EXPECT_EQ(quarter.doubledPeriod, "");
  EXPECT_EQ(quarter.length, 0);
}

struct RotationCase {
  Denominator denominator;
  Radix radix;
  Integer n;
  std::vector<Integer> starts;
};

const RotationCase rotationCases[] = {
    {6, 2, 2, {1}},
    {6, 2, 3, {}},  // 10 terminates: it is no rotation of the period 01
    {6, 2, 4, {2}},
    {6, 2, 5, {}},
    {7, 10, 2, {3}},
    {7, 10, 3, {2}},
    {7, 10, 4, {5}},
    {7, 10, 5, {6}},
    {7, 10, 6, {4}},
    {24, 3, 4, {}},  // 01 has the pre-period 0 though it reads
                     // like 01 of the period
    {24, 3, 8, {}},  // 10 terminates
    {28, 2, 7, {}},  // 010 terminates
    {4, 10, 2, {}},  // the first fraction terminates: no positions at all
    {4, 10, 3, {}},
    {13, 10, 2, {}},  // 2/13 = 153846, another cycle than 1/13 = 076923
    {13, 10, 10, {2}},
};

TEST(PeriodFinder, RotationStartsOnlyForWholePeriods) {
  for (const Expander& expander : expanders) {
    for (const RotationCase& c : rotationCases) {
      SCOPED_TRACE(testing::Message()
                   << expander.name << ": " << c.n << "/" << c.denominator << " radix " << c.radix);
      FirstPeriod first = keepFirstPeriod(expander.expand(1, c.denominator, c.radix));
      FractionExpansion expansion = expander.expand(c.n, c.denominator, c.radix);
      EXPECT_EQ(expander.rotationStarts(c.denominator, c.radix, expansion, first), c.starts);
    }
  }
}

TEST(PeriodFinder, RotationOfADigitStringWithNoKnownStartIsSearched) {
  const RadixPlan plan = makeRadixPlan(7, 10);
  FirstPeriod seventh = keepFirstPeriod(findPeriod(1, plan));
  EXPECT_EQ(findRotationStarts(plan, FractionExpansion{{"285714", {}}, false, 6}, seventh),
            std::vector<Integer>{3});
  EXPECT_EQ(findRotationStarts(plan, FractionExpansion{{"285715", {}}, false, 6}, seventh),
            std::vector<Integer>{});
}

TEST(PeriodFinder, EachPlanKeepsItsOwnRadix) {
  // Plans of two radixes used in turn: every result comes from the plan it
  // was given, whatever was asked of the other one in between.
  const RadixPlan tens = makeRadixPlan(7, 10);
  const RadixPlan threes = makeRadixPlan(7, 3);
  FirstPeriod seventh = keepFirstPeriod(findPeriod(1, tens));
  FractionExpansion inThrees = findPeriod(2, threes);
  FractionExpansion twoSevenths = findPeriod(2, tens);
  findPeriod(5, threes);
  EXPECT_EQ(digitText(twoSevenths.digits), "285714");
  EXPECT_EQ(findRotationStarts(tens, twoSevenths, seventh), std::vector<Integer>{3});
  EXPECT_EQ(digitText(inThrees.digits), digitText(divideFraction(2, 7, 3).digits));
}

TEST(PeriodFinder, ArgumentsOutsideTheirRangesAreRefused) {
  struct Arguments {
    Integer n;
    Denominator denominator;
    Radix radix;
  };
  for (Arguments a :
       {Arguments{0, 7, 10}, Arguments{7, 7, 10}, Arguments{1, lowestDenominator - 1, 10},
        Arguments{1, highestDenominator + 1, 10}, Arguments{1, 7, lowestRadix - 1},
        Arguments{1, 7, highestRadix + 1}}) {
    try {
      const RadixPlan plan = makeRadixPlan(a.denominator, a.radix);
      findPeriod(a.n, plan);
      ADD_FAILURE() << a.n << "/" << a.denominator << " radix " << a.radix;
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number, 5);
    }
  }
}

/// findPeriod and findRotationStarts against the long division and the
/// search of every start, for a whole radix of B or for some numerators. The
/// first period is the one of 1/B, or of another first fraction.
void expectSameAsLongDivision(Denominator b, Radix radix, const std::vector<Integer>& numerators,
                              Integer firstNumerator = 1) {
  const RadixPlan plan = makeRadixPlan(b, radix);
  FirstPeriod slowFirst = keepFirstPeriod(divideFraction(firstNumerator, b, radix));
  FirstPeriod fastFirst = keepFirstPeriod(findPeriod(firstNumerator, plan));
  ASSERT_EQ(fastFirst.doubledPeriod, slowFirst.doubledPeriod) << b << " radix " << radix;
  ASSERT_EQ(fastFirst.length, slowFirst.length) << b << " radix " << radix;
  ASSERT_EQ(fastFirst.periodStart, slowFirst.periodStart) << b << " radix " << radix;
  for (Integer n : numerators) {
    FractionExpansion slow = divideFraction(n, b, radix);
    FractionExpansion fast = findPeriod(n, plan);
    ASSERT_EQ(digitText(fast.digits), digitText(slow.digits))
        << n << "/" << b << " radix " << radix;
    ASSERT_EQ(fast.terminating, slow.terminating) << n << "/" << b << " radix " << radix;
    ASSERT_EQ(fast.periodLength, slow.periodLength) << n << "/" << b << " radix " << radix;
    ASSERT_EQ(fast.periodStart, slow.periodStart) << n << "/" << b << " radix " << radix;
    ASSERT_EQ(findRotationStarts(plan, fast, fastFirst), searchRotationStarts(slow, slowFirst))
        << n << "/" << b << " radix " << radix;
  }
}

/// Numerators of B to compare: the first and last few, every `stride`-th,
/// and each divisor of B with its neighbours, so that every reduced
/// denominator of B comes up.
std::vector<Integer> someNumerators(int b, int stride) {
  std::vector<Integer> numerators;
  for (int n = 1; n < b; ++n) {
    bool edge = n <= 4 || n >= b - 4 || n % stride == 0;
    bool nearDivisor = b % n == 0 || (n > 1 && b % (n - 1) == 0) || b % (n + 1) == 0;
    if (edge || nearDivisor) numerators.push_back(Integer(n));
  }
  return numerators;
}

TEST(PeriodFinder, PlanGivesTheLongDivisionsResultsForSmallDenominators) {
  for (Denominator b = 3; b <= 300; ++b) {
    std::vector<Integer> numerators(std::size_t(b - 1));
    std::iota(numerators.begin(), numerators.end(), Integer{1});
    if (b > 160) numerators = someNumerators(b, 13);
    for (Radix radix = lowestRadix; radix <= highestRadix; ++radix)
      expectSameAsLongDivision(b, radix, numerators);
  }
}

TEST(PeriodFinder, RotationStartsAgreeForAnyFirstFraction) {
  // The first period's start may lie anywhere on its cycle.
  for (Denominator b = 3; b <= 60; ++b) {
    std::vector<Integer> numerators(std::size_t(b - 1));
    std::iota(numerators.begin(), numerators.end(), Integer{1});
    for (Radix radix = lowestRadix; radix <= highestRadix; ++radix) {
      for (Integer first : {Integer(b - 1), Integer(b / 2), Integer(b / 3)}) {
        expectSameAsLongDivision(b, radix, numerators, first);
      }
    }
  }
}

TEST(PeriodFinder, PlanGivesTheLongDivisionsResultsForLargeDenominators) {
  // A prime with 2 a primitive root, 9999 = 9 x 11 x 101, 2 x 4999, 2^13,
  // 3^8, a prime, and 2^2 x 3 x 7^2 x 17 with pre-periods in most radixes.
  const Denominator denominators[] = {9907, 9999, 9998, 8192, 6561, 9973, 9996};
  for (Denominator b : denominators) {
    std::vector<Integer> numerators = someNumerators(b, 997);
    for (Radix radix = lowestRadix; radix <= highestRadix; ++radix)
      expectSameAsLongDivision(b, radix, numerators);
  }
}

// The number theory of n/B in a radix, without long division: with n/B
// reduced to 1/d and d = d1 * d2, where d1 has only primes of the radix and d2
// none, the pre-period is the least k with d1 dividing radix^k, and the
// period is the multiplicative order of the radix modulo d2 (none for d2 = 1).
struct Prediction {
  int prePeriod;
  std::optional<int> period;  // nothing: terminating
};

Prediction predict(int d, int radix) {
  Prediction prediction{support::preperiodDigits(d, radix), std::nullopt};
  const int rest = support::coprimePart(d, radix);
  if (rest != 1) prediction.period = support::multiplicativeOrder(radix, rest);
  return prediction;
}

TEST(PeriodFinder, LengthsAgreeWithNumberTheory) {
  // The prediction depends only on the reduced denominator.
  std::vector<Prediction> byDenominator[highestRadix + 1];
  for (int radix = lowestRadix; radix <= highestRadix; ++radix) {
    for (int d = 0; d <= 600; ++d)
      byDenominator[radix].push_back(d < 2 ? Prediction{} : predict(d, radix));
  }
  for (int b = 3; b <= 600; ++b) {
    for (int radix = lowestRadix; radix <= highestRadix; ++radix) {
      const RadixPlan plan = makeRadixPlan(Integer(b), Integer(radix));
      for (int n = 1; n < b; ++n) {
        const Prediction& prediction = byDenominator[radix][std::size_t(b / std::gcd(n, b))];
        FractionExpansion expansion = findPeriod(Integer(n), plan);
        int length = int(digitCount(expansion.digits));
        if (prediction.period) {
          ASSERT_FALSE(expansion.terminating) << n << "/" << b << " radix " << radix;
          ASSERT_EQ(expansion.periodLength, *prediction.period)
              << n << "/" << b << " radix " << radix;
          ASSERT_EQ(length - expansion.periodLength, prediction.prePeriod)
              << n << "/" << b << " radix " << radix;
        } else {
          ASSERT_TRUE(expansion.terminating) << n << "/" << b << " radix " << radix;
          ASSERT_EQ(expansion.periodLength, 0) << n << "/" << b << " radix " << radix;
          ASSERT_EQ(length - 1, prediction.prePeriod) << n << "/" << b << " radix " << radix;
        }
      }
    }
  }
}

}  // namespace
