#include "console/numeric_rules.h"

#include "console/run_errors.h"

#include <cfenv>
#include <cmath>

namespace {

/// The run-time error a real fault has left for the end of the statement; 0
/// when none is pending.
int pendingFault = 0;

Integer checkedResult(long exact, std::source_location where) {
  if (exact < -32768 || exact > 32767) raiseRunTimeError(error_number::integerOverflow, where);
  return static_cast<Integer>(exact);
}

}  // namespace

Integer checkedAdd(Integer a, Integer b, std::source_location where) {
  return checkedResult(long{a} + long{b}, where);
}

Integer checkedSub(Integer a, Integer b, std::source_location where) {
  return checkedResult(long{a} - long{b}, where);
}

Integer checkedMul(Integer a, Integer b, std::source_location where) {
  return checkedResult(long{a} * long{b}, where);
}

Real roundToSingle(Working value) {
  Real single = static_cast<Real>(value);
  if (std::isinf(single) && std::isfinite(value)) recordFault(error_number::integerOverflow);
  return single;
}

Integer roundToInteger(Working value) {
  // The arithmetic state rounds to nearest, ties to even.
  Working rounded = std::nearbyintl(value);
  if (!(rounded >= -32768 && rounded <= 32767)) {
    recordFault(error_number::integerOverflow);
    return 0;
  }
  return static_cast<Integer>(rounded);
}

Working floorToInteger(Working value) {
  // Rounding to an integral value toward minus infinity; floorl does exactly
  // that one rounding and leaves the rounding direction of the arithmetic
  // state (nearest) as it is, so nothing has to be switched back.
  return std::floor(value);
}

void recordFault(int number) {
  if (pendingFault == 0) pendingFault = number;
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetround(FE_TONEAREST);
}

void checkPendingFault(std::source_location where) {
  int number = pendingFault;
  if (number == 0) return;
  pendingFault = 0;
  raiseRunTimeError(number, where);
}

void resetArithmetic() {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetround(FE_TONEAREST);
  pendingFault = 0;
}
