#include "expansion/period_finder.h"

#include "console/number_forms.h"
#include "console/run_control.h"

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <vector>

namespace {

TEST(PeriodFinder, WorkedExampleOneSeventh) {
  FractionExpansion expansion = findPeriod(1, 7, 10);
  EXPECT_EQ(expansion.digits, "142857");
  EXPECT_FALSE(expansion.terminating);
  EXPECT_EQ(expansion.periodLength, 6);
  // Each remainder holds the position of the digit computed from it.
  const Integer positionOf[7] = {0, 1, 3, 2, 5, 6, 4};
  for (std::size_t r = 0; r < 7; ++r) EXPECT_EQ(remainderTable().slots[r], positionOf[r]);
}

struct ExpansionCase {
  Integer n;
  Denominator denominator;
  Radix radix;
  const char* digits;
  bool terminating;
  Integer periodLength;
};

const ExpansionCase expansionCases[] = {
    {1, 7, 10, "142857", false, 6},      {1, 6, 10, "16", false, 1},
    {1, 4, 10, "250", true, 0},          {1, 2, 2, "10", true, 0},
    {1, 3, 2, "01", false, 2},           {1, 6, 2, "001", false, 2},
    {9998, 9999, 10, "9998", false, 4},  {1, 9999, 10, "0001", false, 4},
    {5, 6, 2, "110", false, 2},          {3, 6, 2, "10", true, 0},
    {4, 6, 2, "10", false, 2},           {1, 8, 2, "0010", true, 0},
    {7, 8, 10, "8750", true, 0},         {2, 3, 3, "20", true, 0},
    {1, 12, 6, "030", true, 0},          {4, 24, 3, "01", false, 1},
    {1, 11, 10, "09", false, 2},         {1, 22, 10, "045", false, 2},
    {1, 9967, 10, nullptr, false, 9966},
};

TEST(PeriodFinder, ExpansionsOfFractions) {
  for (const ExpansionCase& c : expansionCases) {
    SCOPED_TRACE(testing::Message() << c.n << "/" << c.denominator << " radix " << c.radix);
    FractionExpansion expansion = findPeriod(c.n, c.denominator, c.radix);
    if (c.digits) {
      EXPECT_EQ(expansion.digits, c.digits);
    } else {
      EXPECT_EQ(expansion.digits.size(), std::size_t(c.periodLength));
    }
    EXPECT_EQ(expansion.terminating, c.terminating);
    EXPECT_EQ(expansion.periodLength, c.periodLength);
  }
}

TEST(PeriodFinder, DigitCharactersAreTheLastCharacterOfSignedForm) {
  // q/10 in radix 10 has the single digit q, then the final 0.
  for (Integer q = 1; q <= 9; ++q) {
    Text expected = {signedForm(q).back(), signedForm(0).back()};
    EXPECT_EQ(findPeriod(q, 10, 10).digits, expected);
  }
}

TEST(PeriodFinder, TableIsClearedUpToTheLastSlotOnly) {
  findPeriod(1, 9999, 10);  // remainders 1, 10, 100, 1000
  EXPECT_EQ(remainderTable().slots[10], 2);
  EXPECT_EQ(remainderTable().slots[1000], 4);
  clearRemainderTable(9);
  EXPECT_EQ(remainderTable().slots[1], 0);
  EXPECT_EQ(remainderTable().slots[10], 2);
  clearRemainderTable(9999);
  EXPECT_EQ(remainderTable().slots[1000], 0);
  for (Integer last : {Integer{-1}, Integer{10000}}) {
    try {
      clearRemainderTable(last);
      ADD_FAILURE() << last;
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number, 9);
    }
  }
}

TEST(PeriodFinder, LargestRemainderLeavesTheLastSlotUnused) {
  for (Radix radix = 2; radix <= 10; ++radix) {
    for (Integer n : {Integer{1}, Integer{4999}, Integer{9998}}) {
      findPeriod(n, 9999, radix);
      ASSERT_EQ(remainderTable().slots[9999], 0);
    }
  }
}

TEST(PeriodFinder, FirstPeriodIsWrittenTwice) {
  FirstPeriod seventh = keepFirstPeriod(findPeriod(1, 7, 10));
  EXPECT_EQ(seventh.doubledPeriod, "142857142857");
  EXPECT_EQ(seventh.length, 6);
  FirstPeriod sixth = keepFirstPeriod(findPeriod(1, 6, 10));
  EXPECT_EQ(sixth.doubledPeriod, "66");
  EXPECT_EQ(sixth.length, 1);
  FirstPeriod quarter = keepFirstPeriod(findPeriod(1, 4, 10));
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
  for (const RotationCase& c : rotationCases) {
    SCOPED_TRACE(testing::Message() << c.n << "/" << c.denominator << " radix " << c.radix);
    FirstPeriod first = keepFirstPeriod(findPeriod(1, c.denominator, c.radix));
    EXPECT_EQ(findRotationStarts(findPeriod(c.n, c.denominator, c.radix), first), c.starts);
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

int powerMod(int base, int exponent, int modulus) {
  long result = 1 % modulus, factor = base % modulus;
  for (; exponent > 0; exponent >>= 1) {
    if (exponent & 1) result = result * factor % modulus;
    factor = factor * factor % modulus;
  }
  return int(result);
}

std::vector<int> primeFactors(int value) {
  std::vector<int> primes;
  for (int p = 2; p * p <= value; ++p) {
    if (value % p != 0) continue;
    primes.push_back(p);
    while (value % p == 0) value /= p;
  }
  if (value > 1) primes.push_back(value);
  return primes;
}

int multiplicity(int value, int prime) {
  int count = 0;
  for (; value % prime == 0; value /= prime) ++count;
  return count;
}

Prediction predict(int d, int radix) {
  Prediction prediction{0, std::nullopt};
  int rest = d;
  for (int p : primeFactors(radix)) {
    int inDenominator = multiplicity(d, p);
    int inRadix = multiplicity(radix, p);
    prediction.prePeriod = std::max(prediction.prePeriod, (inDenominator + inRadix - 1) / inRadix);
    while (rest % p == 0) rest /= p;
  }
  if (rest == 1) return prediction;
  // The order divides Euler's phi of rest: strip each prime factor of phi
  // while the power stays 1.
  int phi = rest;
  for (int p : primeFactors(rest)) phi = phi / p * (p - 1);
  int order = phi;
  for (int q : primeFactors(phi)) {
    while (order % q == 0 && powerMod(radix, order / q, rest) == 1) order /= q;
  }
  prediction.period = order;
  return prediction;
}

/// The numerators checked for B: every one up to B = 120; beyond, for each
/// reduced denominator d of n/B, the largest n that gives it, (d-1)/d.
std::vector<int> numeratorsToCheck(int b) {
  std::vector<int> numerators;
  for (int n = 1; n < b; ++n) {
    int d = b / std::gcd(n, b);
    if (b <= 120 || n == b - b / d) numerators.push_back(n);
  }
  return numerators;
}

TEST(PeriodFinder, LengthsAgreeWithNumberTheory) {
  for (int b = 3; b <= 600; ++b) {
    std::vector<int> numerators = numeratorsToCheck(b);
    for (int radix = 2; radix <= 10; ++radix) {
      for (int n : numerators) {
        Prediction prediction = predict(b / std::gcd(n, b), radix);
        FractionExpansion expansion = findPeriod(Integer(n), Integer(b), Integer(radix));
        int length = int(expansion.digits.size());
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
