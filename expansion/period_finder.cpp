#include "expansion/period_finder.h"

#include "console/run_control.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

/// Where each remainder of the current fraction was first met.
RemainderTable table;

/// The character of digit value q (0 .. 9), as signedForm(q) ends.
char digitCharacter(Integer q) {
  return static_cast<char>('0' + q);
}

/// Remainders are below the denominator, so below 10000.
constexpr std::size_t remainderCount = 10000;

/// The long division of one denominator in one radix, every remainder at
/// once. Remainder r gives the digit r * radix / B and is followed by
/// r * radix mod B. Following remainders from any start, one soon runs round
/// a cycle (remainder 0 is a cycle of its own, digit 0): its digits, a
/// period, are laid down twice in `cycleDigits`, so that one turn starting
/// from any remainder of the cycle is one piece of it.
struct RadixPlan {
  Denominator denominator = 0;
  Radix radix = 0;
  std::array<char, remainderCount> digit{};
  std::array<int, remainderCount> next{};
  /// The length of the cycle the remainder lies on; 0 for a remainder that
  /// lies on none (it comes before a cycle).
  std::array<int, remainderCount> cycleLength{};
  /// For a remainder on a cycle: where its cycle's digits begin in
  /// `cycleDigits`, and where its own digit stands in the first copy.
  std::array<int, remainderCount> cycleAt{};
  std::array<int, remainderCount> digitAt{};
  /// The digits of every cycle, each written twice; the cycles take at most
  /// B remainders in all.
  std::array<char, 2 * remainderCount> cycleDigits{};
};

RadixPlan plan;

/// How far the making of a plan has walked each remainder.
enum class Walk : std::uint8_t { notYet, thisWalk, done };

/// Lays down the cycle that `entry` lies on at `at` in the cycle digits;
/// hands back the number of characters used.
int layDownCycle(int entry, int at) {
  int length = 0;
  int r = entry;
  do {
    plan.digitAt[std::size_t(r)] = at + length;
    plan.cycleDigits[std::size_t(at + length)] = plan.digit[std::size_t(r)];
    ++length;
    r = plan.next[std::size_t(r)];
  } while (r != entry);
  auto first = plan.cycleDigits.begin() + at;
  std::copy(first, first + length, first + length);
  do {
    plan.cycleLength[std::size_t(r)] = length;
    plan.cycleAt[std::size_t(r)] = at;
    r = plan.next[std::size_t(r)];
  } while (r != entry);
  return 2 * length;
}

void makePlan(Denominator denominator, Radix radix) {
  plan.denominator = denominator;
  plan.radix = radix;
  std::size_t count = std::size_t(denominator);
  for (std::size_t r = 0; r < count; ++r) {
    int shifted = int(r) * radix;
    int q = shifted / denominator;
    plan.digit[r] = digitCharacter(Integer(q));
    plan.next[r] = shifted - denominator * q;
    plan.cycleLength[r] = 0;
  }
  // From each start, walk until a remainder already walked: one of this walk
  // means a new cycle, entered there.
  static std::array<Walk, remainderCount> walked;
  std::fill(walked.begin(), walked.begin() + std::ptrdiff_t(count), Walk::notYet);
  int used = 0;
  for (std::size_t start = 0; start < count; ++start) {
    std::size_t r = start;
    while (walked[r] == Walk::notYet) {
      walked[r] = Walk::thisWalk;
      r = std::size_t(plan.next[r]);
    }
    if (walked[r] == Walk::thisWalk) used += layDownCycle(int(r), used);
    for (r = start; walked[r] == Walk::thisWalk; r = std::size_t(plan.next[r]))
      walked[r] = Walk::done;
  }
}

/// The plan of the denominator and radix, made when they are new.
const RadixPlan& planFor(Denominator denominator, Radix radix) {
  if (denominator < 2 || denominator > 9999 || radix < 2 || radix > 10) raiseRunTimeError(5);
  if (plan.denominator != denominator || plan.radix != radix) makePlan(denominator, radix);
  return plan;
}

/// A remainder where a period of the current plan can start (0 never does:
/// its fractions terminate).
bool periodStartInPlan(Integer r) {
  return r > 0 && r < plan.denominator;
}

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
  DigitString digits;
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
  expansion.digits = std::move(digits);
  expansion.terminating = r == 0;
  expansion.periodLength = checkedSub(checkedAdd(position, 1), element(table, r));
  expansion.periodStart = r;
  return expansion;
}

std::vector<Integer> searchRotationStarts(const FractionExpansion& expansion,
                                          const FirstPeriod& firstPeriod) {
  std::vector<Integer> starts;
  std::size_t length = std::size_t(firstPeriod.length);
  // Only a digit string that is all period (a terminating one has period 0,
  // one with a pre-period more digits than period), as long as the first
  // period, can be one of its rotations.
  bool wholePeriod = std::size_t(expansion.periodLength) == expansion.digits.size();
  if (!wholePeriod || expansion.digits.size() != length) return starts;
  for (Integer i = 1; i <= firstPeriod.length; ++i) {
    if (firstPeriod.doubledPeriod.compare(std::size_t(i - 1), length, expansion.digits) == 0) {
      starts.push_back(i);
    }
  }
  return starts;
}

FractionExpansion findPeriod(Integer n, Denominator denominator, Radix radix) {
  const RadixPlan& p = planFor(denominator, radix);
  if (n < 1 || n >= denominator) raiseRunTimeError(5);
  auto at = [](Integer r) { return std::size_t(r); };
  Integer entry = n;
  std::size_t before = 0;
  for (; p.cycleLength[at(entry)] == 0; ++before) entry = Integer(p.next[at(entry)]);
  std::size_t length = std::size_t(p.cycleLength[at(entry)]);
  FractionExpansion expansion;
  expansion.digits.reserve(before + length);
  for (Integer r = n; r != entry; r = Integer(p.next[at(r)])) expansion.digits += p.digit[at(r)];
  expansion.digits.append(&p.cycleDigits[std::size_t(p.digitAt[at(entry)])], length);
  expansion.terminating = entry == 0;
  expansion.periodLength = expansion.terminating ? Integer{0} : Integer(length);
  expansion.periodStart = entry;
  return expansion;
}

FirstPeriod keepFirstPeriod(const FractionExpansion& expansion) {
  FirstPeriod first;
  first.length = expansion.periodLength;
  first.periodStart = expansion.periodStart;
  Text period = expansion.digits.substr(expansion.digits.size() - std::size_t(first.length));
  first.doubledPeriod = period + period;
  return first;
}

std::vector<Integer> findRotationStarts(const FractionExpansion& expansion,
                                        const FirstPeriod& firstPeriod) {
  std::vector<Integer> starts;
  bool wholePeriod = std::size_t(expansion.periodLength) == expansion.digits.size();
  if (!wholePeriod || expansion.digits.size() != std::size_t(firstPeriod.length)) return starts;
  Integer from = firstPeriod.periodStart;
  Integer to = expansion.periodStart;
  if (!periodStartInPlan(from) || !periodStartInPlan(to))
    return searchRotationStarts(expansion, firstPeriod);
  // The digits of a fraction with no pre-period are the value of n/B in the
  // radix, so equal digit strings mean equal numerators: only a fraction
  // whose remainders run round the first period's cycle can match, and then
  // at one position, as far along as its numerator lies from the first
  // period's start.
  std::size_t f = std::size_t(from);
  std::size_t t = std::size_t(to);
  if (plan.cycleLength[t] == 0 || plan.cycleAt[t] != plan.cycleAt[f]) return starts;
  int distance = plan.digitAt[t] - plan.digitAt[f];
  if (distance < 0) distance += plan.cycleLength[f];
  starts.push_back(Integer(distance + 1));
  return starts;
}
