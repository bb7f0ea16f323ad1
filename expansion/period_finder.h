// The long division of one fraction n/B in one radix: its digits after the
// radix point up to the end of the first full period, and where a later
// fraction's digits stand as a rotation of the first fraction's period.
//
// divideFraction and searchRotationStarts do this step by step, digit by digit
// and start by start. findPeriod and findRotationStarts give the same results
// from a plan of the radix, made once for each denominator and radix: every
// remainder's digit and successor, and the cycles that the remainders run
// through, each cycle's digits written twice. A fraction's digits are then
// its few digits before the cycle it enters, followed by one turn of that
// cycle copied whole.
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
  /// The remainder that comes back, from which the period's first digit is
  /// computed; 0 for a terminating fraction.
  Integer periodStart = 0;
};

/// The period of a radix's first fraction, written twice, and its length.
struct FirstPeriod {
  Text doubledPeriod;
  Integer length = 0;
  /// The remainder from which the period's first digit is computed.
  Integer periodStart = 0;
};

/// Where each remainder was first met in the current fraction: 0 when not
/// yet, else the 1-based position of the digit computed from it.
using RemainderTable = IntegerArray<10000>;

/// Sets slots 0 .. last of the remainder table to 0.
void clearRemainderTable(Integer last);

/// The program's one remainder table, as the last divideFraction left it.
const RemainderTable& remainderTable();

/// Expands n/B in `radix` by long division, one step per digit, keeping in
/// the remainder table where each remainder was first met; requires
/// 3 <= B <= 9999, 1 <= n <= B-1, 2 <= radix <= 10.
FractionExpansion divideFraction(Integer n, Denominator denominator, Radix radix);

/// The 1-based positions at which the fraction's whole digit string stands
/// in the doubled first period, every start compared in turn; only a
/// periodic fraction with no pre-period can have any.
std::vector<Integer> searchRotationStarts(const FractionExpansion& expansion,
                                          const FirstPeriod& firstPeriod);

/// Expands n/B in `radix` from the radix's plan (made when B or the radix
/// differs from the last call); the same result as divideFraction, which
/// leaves the remainder table as it is. Same requirements.
FractionExpansion findPeriod(Integer n, Denominator denominator, Radix radix);

/// The first period of a radix, from the expansion of its fraction 1/B.
FirstPeriod keepFirstPeriod(const FractionExpansion& expansion);

/// The 1-based positions, ascending, at which the fraction's whole digit
/// string stands in the doubled first period. Only a fraction whose whole
/// digit string is its period (periodic, no pre-period) can have any, and at
/// most one position: the distance along the cycle from the first period's
/// start to the fraction's. Both come from findPeriod for the denominator and
/// radix of its last call; the result is searchRotationStarts's.
std::vector<Integer> findRotationStarts(const FractionExpansion& expansion,
                                        const FirstPeriod& firstPeriod);
