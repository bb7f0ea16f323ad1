#include "expansion/least_bytes.h"

std::int64_t leastResultsBytes(Denominator denominator) {
  std::int64_t bytes = 0;
  for (Radix radix = lowestRadix; radix <= highestRadix; ++radix) {
    const RadixPlan plan = makeRadixPlan(denominator, radix);
    for (Integer n = 1; n < denominator; ++n) {
      // The remainders from n to the cycle the fraction runs round; the
      // cycle of remainder 0 is a terminating fraction's, without a period.
      std::size_t remainder = std::size_t(n);
      while (plan.cycleLength[remainder] == 0) remainder = std::size_t(plan.next[remainder]);
      if (remainder != 0) bytes += plan.cycleLength[remainder];
    }
  }
  return bytes;
}
