#include "expansion/period_finder.h"

#include "console/run_errors.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

/// How far the making of a plan has walked each remainder.
enum class Walk : std::uint8_t { notYet, thisWalk, done };

/// Lays down the cycle that `entry` lies on at `at` in the plan's cycle
/// digits; hands back the number of characters used.
int layDownCycle(RadixPlan& plan, int entry, int at) {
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

/// A remainder where a period of the plan can start (0 never does: its
/// fractions terminate).
bool periodStartInPlan(const RadixPlan& plan, Integer r) {
  return r > 0 && r < plan.denominator;
}

}  // namespace

std::size_t digitCount(const DigitString& digits) {
  return digits.lead.size() + digits.cycle.size();
}

Text digitText(const DigitString& digits) {
  Text text;
  text.reserve(digitCount(digits));
  return text.append(digits.lead).append(digits.cycle);
}

DivisionStep divideStep(Integer remainder, Denominator denominator, Radix radix) {
  DivisionStep step;
  step.remainder = remainder;
  step.product = int(remainder) * radix;
  step.digit = Integer(step.product / denominator);
  step.next = Integer(step.product - denominator * step.digit);
  return step;
}

RadixPlan makeRadixPlan(Denominator denominator, Radix radix) {
  if (!validDenominator(denominator) || !validRadix(radix))
    raiseRunTimeError(error_number::badArgument);
  RadixPlan plan;
  plan.denominator = denominator;
  plan.radix = radix;
  std::size_t count = std::size_t(denominator);
  plan.digit.resize(count);
  plan.next.resize(count);
  plan.cycleLength.assign(count, 0);
  plan.cycleAt.resize(count);
  plan.digitAt.resize(count);
  plan.cycleDigits.resize(2 * count);
  for (std::size_t r = 0; r < count; ++r) {
    DivisionStep step = divideStep(Integer(r), denominator, radix);
    plan.digit[r] = digitCharacter(step.digit);
    plan.next[r] = step.next;
  }
  // From each start, walk until a remainder already walked: one of this walk
  // means a new cycle, entered there.
  std::vector<Walk> walked(count, Walk::notYet);
  int used = 0;
  for (std::size_t start = 0; start < count; ++start) {
    std::size_t r = start;
    while (walked[r] == Walk::notYet) {
      walked[r] = Walk::thisWalk;
      r = std::size_t(plan.next[r]);
    }
    if (walked[r] == Walk::thisWalk) used += layDownCycle(plan, int(r), used);
    for (r = start; walked[r] == Walk::thisWalk; r = std::size_t(plan.next[r]))
      walked[r] = Walk::done;
  }
  return plan;
}

FractionExpansion findPeriod(Integer n, const RadixPlan& p) {
  if (n < 1 || n >= p.denominator) raiseRunTimeError(error_number::badArgument);
  auto at = [](Integer r) { return std::size_t(r); };
  Integer entry = n;
  std::size_t before = 0;
  for (; p.cycleLength[at(entry)] == 0; ++before) entry = Integer(p.next[at(entry)]);
  std::size_t length = std::size_t(p.cycleLength[at(entry)]);
  // The lead first, then the expansion in one step: no call that may throw
  // finds a part of it made (listFractions in dialogue/run_driver.cpp).
  Text lead(before, '\0');
  std::size_t i = 0;
  for (Integer r = n; r != entry; r = Integer(p.next[at(r)])) lead[i++] = p.digit[at(r)];
  const bool terminating = entry == 0;
  return FractionExpansion{
      .digits = {std::move(lead), {&p.cycleDigits[std::size_t(p.digitAt[at(entry)])], length}},
      .terminating = terminating,
      .periodLength = terminating ? Integer{0} : Integer(length),
      .periodStart = entry};
}

DivisionSteps divisionSteps(Integer n, const RadixPlan& p) {
  if (n < 1 || n >= p.denominator) raiseRunTimeError(error_number::badArgument);
  // The remainders before the cycle that n runs into, then one turn of the
  // cycle from where it is entered: the route findPeriod copies its digits
  // along.
  DivisionSteps division;
  Integer r = n;
  for (; p.cycleLength[std::size_t(r)] == 0; r = Integer(p.next[std::size_t(r)]))
    division.steps.push_back(divideStep(r, p.denominator, p.radix));
  division.repeatsStep = int(division.steps.size()) + 1;
  const Integer entry = r;
  do {
    division.steps.push_back(divideStep(r, p.denominator, p.radix));
    r = Integer(p.next[std::size_t(r)]);
  } while (r != entry);
  return division;
}

FirstPeriod keepFirstPeriod(const FractionExpansion& expansion) {
  FirstPeriod first;
  first.length = expansion.periodLength;
  first.periodStart = expansion.periodStart;
  const Text digits = digitText(expansion.digits);
  Text period = digits.substr(digits.size() - std::size_t(first.length));
  first.doubledPeriod = period + period;
  return first;
}

std::vector<Integer> compareEveryStart(std::string_view digits, const FirstPeriod& firstPeriod) {
  std::vector<Integer> starts;
  for (Integer i = 1; i <= firstPeriod.length; ++i) {
    if (firstPeriod.doubledPeriod.compare(std::size_t(i - 1), digits.size(), digits) == 0)
      starts.push_back(i);
  }
  return starts;
}

std::vector<Integer> findRotationStarts(const RadixPlan& plan, const FractionExpansion& expansion,
                                        const FirstPeriod& firstPeriod) {
  const std::size_t count = digitCount(expansion.digits);
  bool wholePeriod = std::size_t(expansion.periodLength) == count;
  if (!wholePeriod || count != std::size_t(firstPeriod.length)) return {};
  Integer from = firstPeriod.periodStart;
  Integer to = expansion.periodStart;
  if (!periodStartInPlan(plan, from) || !periodStartInPlan(plan, to))
    return compareEveryStart(digitText(expansion.digits), firstPeriod);
  // The digits of a fraction with no pre-period are the value of n/B in the
  // radix, so equal digit strings mean equal numerators: only a fraction
  // whose remainders run round the first period's cycle can match, and then
  // at one position, as far along as its numerator lies from the first
  // period's start.
  std::size_t f = std::size_t(from);
  std::size_t t = std::size_t(to);
  if (plan.cycleLength[t] == 0 || plan.cycleAt[t] != plan.cycleAt[f]) return {};
  int distance = plan.digitAt[t] - plan.digitAt[f];
  if (distance < 0) distance += plan.cycleLength[f];
  return {Integer(distance + 1)};
}
