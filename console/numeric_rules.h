// The numeric kinds of the program and the rules of its arithmetic.
//
// Integer faults end the run at once; faults of real
// arithmetic are recorded as the pending fault and reported by
// checkPendingFault at the end of the statement.
#pragma once

#include "platform/source_location.h"

#include <cstdint>

/// Signed 16-bit two's complement.
using Integer = std::int16_t;
/// IEEE single precision, the kind of every real variable.
using Real = float;
/// The working precision of an expression that involves a real.
using Working = long double;

/// Sum, difference and product of two integers; a result outside
/// -32768..32767 is run-time error 6 at once.
Integer checkedAdd(Integer a, Integer b,
                   std::source_location where = std::source_location::current());
Integer checkedSub(Integer a, Integer b,
                   std::source_location where = std::source_location::current());
Integer checkedMul(Integer a, Integer b,
                   std::source_location where = std::source_location::current());

/// Rounds to single precision, to nearest with ties to even. A value too large
/// for single precision is an overflow: pending fault 6.
Real roundToSingle(Working value);

/// Rounds to the nearest integer, ties to even. A result outside
/// -32768..32767 (or a value that is not a number) is pending fault 6; the
/// value handed back is then 0 and must not be used.
Integer roundToInteger(Working value);

/// The largest integral value not above `value`, rounding downward for this
/// one rounding only.
Working floorToInteger(Working value);

/// Records a real-arithmetic fault (5, 6 or 11) unless one is already pending.
void recordFault(int number);

/// The end-of-statement check: a pending fault is cleared and raised as a
/// run-time error at `where`.
void checkPendingFault(std::source_location where = std::source_location::current());

/// Sets the arithmetic state afresh: nearest rounding, no pending fault.
void resetArithmetic();
