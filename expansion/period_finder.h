// The long division of one fraction n/B in one radix: its digits after the
// radix point up to the end of the first full period, and where a later
// fraction's digits stand as a rotation of the first fraction's period.
#pragma once

#include "console/cp737.h"
#include "console/numeric_rules.h"

#include <vector>

/// The denominator B, 3 .. 9999.
using Denominator = Integer;
/// The number base, 2 .. 10.
using Radix = Integer;
/// The digits after the radix point, one character "0" .. "9" per digit.
using DigitString = Text;

/// What the division of one fraction found.
struct FractionExpansion {
  DigitString digits;
  /// The expansion ends in remainder 0.
  bool terminating = false;
  /// The number of digits in the period; 0 for a terminating fraction.
  Integer periodLength = 0;
};

/// The period of a radix's first fraction, written twice, and its length.
struct FirstPeriod {
  Text doubledPeriod;
  Integer length = 0;
};

/// Where each remainder was first met in the current fraction: 0 when not
/// yet, else the 1-based position of the digit computed from it.
using RemainderTable = IntegerArray<10000>;

/// Sets slots 0 .. last of the remainder table to 0.
void clearRemainderTable(Integer last);

/// The program's one remainder table, as the last findPeriod left it.
const RemainderTable& remainderTable();

/// Expands n/B in `radix`; requires 3 <= B <= 9999, 1 <= n <= B-1,
/// 2 <= radix <= 10.
FractionExpansion findPeriod(Integer n, Denominator denominator, Radix radix);

/// The first period of a radix, from the expansion of its fraction 1/B.
FirstPeriod keepFirstPeriod(const FractionExpansion& expansion);

/// The 1-based positions, ascending, at which the fraction's whole digit
/// string stands in the doubled first period. Only a fraction whose whole
/// digit string is its period (periodic, no pre-period) can have any.
std::vector<Integer> findRotationStarts(const FractionExpansion& expansion,
                                        const FirstPeriod& firstPeriod);
