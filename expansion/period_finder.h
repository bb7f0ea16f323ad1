// The digits of one fraction n/B in one radix after the radix point, up to
// the end of the first full period, and where a later fraction's digits stand
// as a rotation of the first fraction's period.
//
// Both come from a plan of the radix, made once for each denominator and
// radix: every remainder's digit and successor, and the cycles that the
// remainders run through, each cycle's digits written twice. A fraction's
// digits are then its few digits before the cycle it enters, followed by one
// turn of that cycle, seen where it lies in the plan. The plan is a value the caller holds and
// hands to each call, so a result never comes from another radix's plan.
#pragma once

#include "console/numeric_rules.h"
#include "platform/cp737.h"

#include <cstddef>
#include <string_view>
#include <vector>

/// The denominator B, lowestDenominator .. highestDenominator.
using Denominator = Integer;
/// The radix, lowestRadix .. highestRadix.
using Radix = Integer;

/// The denominators the program expands, and the radixes it expands each in:
/// the only place that names them; every count of radixes, every loop over
/// them and every text that names their range comes from these.
constexpr Denominator lowestDenominator = 3;
constexpr Denominator highestDenominator = 9999;
constexpr Radix lowestRadix = 2;
constexpr Radix highestRadix = 10;
/// How many radixes a denominator is expanded in: one results file each.
constexpr int radixCount = highestRadix - lowestRadix + 1;

/// A denominator the program expands: 3 .. 9999.
constexpr bool validDenominator(int denominator) {
  return denominator >= lowestDenominator && denominator <= highestDenominator;
}
/// A radix the program expands in.
constexpr bool validRadix(int radix) {
  return radix >= lowestRadix && radix <= highestRadix;
}
/// The digits after the radix point, one character per digit:
/// those of `lead`, then those of `cycle`. From a radix's plan, `lead` holds
/// the few digits before the cycle the fraction enters (at most 13, within
/// the text's own room) and `cycle` is one turn of that cycle where it lies
/// in the plan, good for as long as the plan is: the digits are copied only
/// into their file. The long division of the tests holds them all in `lead`.
struct DigitString {
  Text lead;
  std::string_view cycle;
};

/// The number of digits.
std::size_t digitCount(const DigitString& digits);

/// The digits as one text.
Text digitText(const DigitString& digits);

/// Every digit is one character "0" .. "9", which the results files, the
/// screen's forms and the summary all take for granted: a radix above ten
/// would need letters for its digits.
static_assert(highestRadix <= 10, "a digit of the highest radix is one character 0 .. 9");

/// The character of digit value q (0 .. highestRadix - 1), as signedForm(q)
/// ends.
constexpr char digitCharacter(int q) {
  return static_cast<char>('0' + q);
}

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

/// The long division of one denominator in one radix, every remainder at
/// once. Remainder r gives the digit r * radix / B and is followed by
/// r * radix mod B. Following remainders from any start, one soon runs round
/// a cycle (remainder 0 is a cycle of its own, digit 0): its digits, a
/// period, are laid down twice in `cycleDigits`, so that one turn starting
/// from any remainder of the cycle is one piece of it. Every table has one
/// slot per remainder 0 .. B-1.
struct RadixPlan {
  Denominator denominator = 0;
  Radix radix = 0;
  std::vector<char> digit;
  std::vector<int> next;
  /// The length of the cycle the remainder lies on; 0 for a remainder that
  /// lies on none (it comes before a cycle).
  std::vector<int> cycleLength;
  /// For a remainder on a cycle: where its cycle's digits begin in
  /// `cycleDigits`, and where its own digit stands in the first copy.
  std::vector<int> cycleAt;
  std::vector<int> digitAt;
  /// The digits of every cycle, each written twice; the cycles take at most
  /// B remainders in all.
  std::vector<char> cycleDigits;
};

/// One step of the long division by B in a radix: the remainder it starts
/// from, that remainder times the radix, the product's whole quotient by B
/// (the digit) and what is left over (the remainder after).
struct DivisionStep {
  Integer remainder = 0;
  int product = 0;
  Integer digit = 0;
  Integer next = 0;
};

/// The step from `remainder` (0 .. B-1), the one arithmetic of every plan.
DivisionStep divideStep(Integer remainder, Denominator denominator, Radix radix);

/// The steps of n/B in the plan's radix, as findPeriod takes its digits:
/// from remainder n until the remainder after a step is one that a step
/// started from, so the steps' digits in order are findPeriod's digits. The
/// last step's remainder after is the remainder step `repeatsStep` (1-based)
/// started from; a terminating division ends with the step from remainder 0,
/// which repeats itself.
struct DivisionSteps {
  std::vector<DivisionStep> steps;
  int repeatsStep = 0;
};

/// The steps of n/B; requires 1 <= n <= B-1 (run-time error 5 otherwise).
DivisionSteps divisionSteps(Integer n, const RadixPlan& plan);

/// The plan of `denominator` in `radix`; requires a valid denominator and
/// radix (run-time error 5 otherwise).
RadixPlan makeRadixPlan(Denominator denominator, Radix radix);

/// Expands n/B in the plan's radix; requires 1 <= n <= B-1 (run-time error
/// 5 otherwise). The digits' cycle lies in the plan, so the plan must outlive
/// the expansion: a plan about to go is refused when the code is compiled.
FractionExpansion findPeriod(Integer n, const RadixPlan& plan);
FractionExpansion findPeriod(Integer n, const RadixPlan&& plan) = delete;

/// The first period of a radix, from the expansion of its fraction 1/B.
FirstPeriod keepFirstPeriod(const FractionExpansion& expansion);

/// The 1-based starts, ascending, of the doubled first period at which
/// `digits`, as long as the period, stand: every start compared in turn.
std::vector<Integer> compareEveryStart(std::string_view digits, const FirstPeriod& firstPeriod);

/// The 1-based positions, ascending, at which the fraction's whole digit
/// string stands in the doubled first period. Only a fraction whose whole
/// digit string is its period (periodic, no pre-period) can have any, and at
/// most one position: the distance along the cycle from the first period's
/// start to the fraction's. Both expansions come from findPeriod with `plan`;
/// a first period whose start the plan does not know is searched start by
/// start.
std::vector<Integer> findRotationStarts(const RadixPlan& plan, const FractionExpansion& expansion,
                                        const FirstPeriod& firstPeriod);
