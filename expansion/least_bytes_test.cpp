#include "expansion/least_bytes.h"

#include <gtest/gtest.h>

namespace {

// Against the long division itself: the period lengths that findPeriod gives
// each fraction, summed over the radixes. B = 7 and 97 have no terminating
// fraction in some radixes and many in others; 12 and 1000 have pre-periods.
TEST(LeastBytes, IsThePeriodsOfEveryFractionInEveryRadix) {
  for (const int b : {3, 7, 12, 97, 1000}) {
    const auto denominator = Denominator(b);
    std::int64_t expected = 0;
    for (Radix radix = lowestRadix; radix <= highestRadix; ++radix) {
      const RadixPlan plan = makeRadixPlan(denominator, radix);
      for (Integer n = 1; n < denominator; ++n) expected += findPeriod(n, plan).periodLength;
    }
    EXPECT_EQ(leastResultsBytes(denominator), expected) << "B = " << denominator;
  }
}

// Worked out by hand: 1/3 and 2/3 in radix 2, 4, 5, 7, 8 and 10 have periods
// of 2, 1, 2, 1, 2, 1 digits; in radix 3, 6 and 9 they terminate.
TEST(LeastBytes, OfThreeByHand) {
  EXPECT_EQ(leastResultsBytes(3), 2 * (2 + 1 + 2 + 1 + 2 + 1));
}

}  // namespace
