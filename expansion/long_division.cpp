#include "expansion/long_division.h"

#include <algorithm>
#include <cstdint>

namespace {

/// Where each remainder of the current fraction was first met.
RemainderTable table;

}  // namespace

void clearRemainderTable(Integer last) {
  element(table, last);  // the bound is checked like every subscript
  std::fill(table.slots.begin(), table.slots.begin() + last + 1, Integer{0});
}

const RemainderTable& remainderTable() {
  return table;
}

FractionExpansion divideFraction(Integer n, Denominator denominator, Radix radix) {
  clearRemainderTable(checkedSub(denominator, 1));
  Integer position = 0;
  Text digits;
  Integer r = n;
  for (;;) {
    if (element(table, r) != 0) break;
    element(table, r) = checkedAdd(position, 1);
    // The two products of a step exceed 16 bits (up to 9998 x 10 and 9999 x 9).
    std::int32_t shifted = std::int32_t{r} * std::int32_t{radix};
    Integer q = static_cast<Integer>(shifted / denominator);
    Integer next = static_cast<Integer>(shifted - std::int32_t{denominator} * std::int32_t{q});
    if (r != 0) position = checkedAdd(position, 1);
    r = next;
    digits += digitCharacter(q);
  }
  FractionExpansion expansion;
  expansion.digits.lead = std::move(digits);
  expansion.terminating = r == 0;
  expansion.periodLength = checkedSub(checkedAdd(position, 1), element(table, r));
  expansion.periodStart = r;
  return expansion;
}

std::vector<Integer> searchRotationStarts(const FractionExpansion& expansion,
                                          const FirstPeriod& firstPeriod) {
  // Only a digit string that is all period (a terminating one has period 0,
  // one with a pre-period more digits than period), as long as the first
  // period, can be one of its rotations.
  const std::size_t count = digitCount(expansion.digits);
  bool wholePeriod = std::size_t(expansion.periodLength) == count;
  if (!wholePeriod || count != std::size_t(firstPeriod.length)) return {};
  return compareEveryStart(digitText(expansion.digits), firstPeriod);
}
