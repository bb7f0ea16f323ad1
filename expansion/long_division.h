// The long division of one fraction digit by digit, in a table with every
// subscript checked, and the search of every start of the doubled first
// period (compareEveryStart, the period finder's own loop): the plain way to
// the period finder's results, kept as the reference that the period finder's
// tests and the benchmark compare it with. Not part of the program.
#pragma once

#include "console/run_errors.h"
#include "expansion/period_finder.h"

#include <array>
#include <cstddef>
#include <vector>

/// One dimension of integers with fixed bounds 0 .. Size-1, every subscript
/// checked.
template <std::size_t Size>
struct IntegerArray {
  std::array<Integer, Size> slots{};
};

/// The element at `index`; an index outside the bounds is run-time error 9.
template <std::size_t Size>
Integer& element(IntegerArray<Size>& array, long index,
                 std::source_location where = std::source_location::current()) {
  if (index < 0 || index >= static_cast<long>(Size))
    raiseRunTimeError(error_number::badSubscript, where);
  return array.slots[static_cast<std::size_t>(index)];
}

/// Where each remainder was first met in the current fraction: 0 when not
/// yet, else the 1-based position of the digit computed from it.
using RemainderTable = IntegerArray<10000>;

/// Sets slots 0 .. last of the remainder table to 0.
void clearRemainderTable(Integer last);

/// The one remainder table, as the last divideFraction left it.
const RemainderTable& remainderTable();

/// Expands n/B in `radix` by long division, one step per digit, keeping in
/// the remainder table where each remainder was first met; requires
/// a valid denominator and radix (period_finder.h) and 1 <= n <= B-1.
FractionExpansion divideFraction(Integer n, Denominator denominator, Radix radix);

/// The 1-based positions at which the fraction's whole digit string stands
/// in the doubled first period, every start compared in turn; only a
/// periodic fraction with no pre-period can have any.
std::vector<Integer> searchRotationStarts(const FractionExpansion& expansion,
                                          const FirstPeriod& firstPeriod);
