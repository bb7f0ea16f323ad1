#include "console/numeric_rules.h"

#include "console/run_control.h"
#include "platform/source_location.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

namespace {

class NumericRules : public ::testing::Test {
 protected:
  void SetUp() override { resetArithmetic(); }
  void TearDown() override { resetArithmetic(); }
};

/// The pending fault left behind, as checkPendingFault reports it.
std::optional<int> pendingFaultNumber() {
  return support::runTimeErrorOf([] { checkPendingFault(); });
}

struct IntegerCase {
  Integer a, b;
  std::optional<Integer> result;  // nothing: error 6
};

TEST_F(NumericRules, CheckedIntegerOperations) {
  const IntegerCase sums[] = {
      {32767, 1, {}},      {32766, 1, 32767},  {-32768, -1, {}},         {-32767, -1, -32768},
      {-32768, 32767, -1}, {16384, 16384, {}}, {-16384, -16384, -32768},
  };
  const IntegerCase differences[] = {
      {-32768, 1, {}},     {-32767, 1, -32768}, {0, -32768, {}},
      {-1, -32768, 32767}, {32767, -1, {}},     {-1, 32767, -32768},
  };
  const IntegerCase products[] = {
      {3277, 10, {}}, {3276, 10, 32760},   {-32768, -1, {}}, {-32768, 1, -32768}, {181, 181, 32761},
      {182, 182, {}}, {-256, 128, -32768}, {256, 128, {}},   {0, -32768, 0},
  };
  auto check = [](const IntegerCase& c,
                  Integer (*operation)(Integer, Integer, std::source_location)) {
    SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
    std::optional<Integer> got;
    std::optional<int> error = support::runTimeErrorOf([&] { got = operation(c.a, c.b, {}); });
    if (c.result) {
      EXPECT_EQ(error, std::nullopt);
      EXPECT_EQ(got, c.result);
    } else {
      EXPECT_EQ(error, 6);
    }
  };
  for (const IntegerCase& c : sums) check(c, &checkedAdd);
  for (const IntegerCase& c : differences) check(c, &checkedSub);
  for (const IntegerCase& c : products) check(c, &checkedMul);
}

TEST_F(NumericRules, EverySumInRangeIsExact) {
  for (int a = -32768; a <= 32767; ++a) {
    for (int b : {-32768, -1, 0, 1, 32767}) {
      int exact = a + b;
      if (exact < -32768 || exact > 32767) continue;
      ASSERT_EQ(checkedAdd(Integer(a), Integer(b)), exact);
    }
  }
}

TEST_F(NumericRules, IntegerFaultIsRaisedAtTheCaller) {
  std::source_location here = std::source_location::current();
  try {
    checkedAdd(32767, 1, here);
    FAIL();
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number, 6);
    EXPECT_EQ(error.errorPosition, errorPosition(here));
  }
}

struct RoundCase {
  Working value;
  std::optional<Integer> result;  // nothing: pending fault 6
};

TEST_F(NumericRules, RoundToIntegerTiesToEvenAndFaultsOutOfRange) {
  const RoundCase cases[] = {
      {2.5L, 2},
      {3.5L, 4},
      {-2.5L, -2},
      {-3.5L, -4},
      {0.5L, 0},
      {1.5L, 2},
      {2.4999L, 2},
      {32767.4L, 32767},
      {32767.5L, {}},
      {-32768.5L, -32768},
      {-32768.6L, {}},
      {9999.5L, 10000},
      {40000, {}},
      {1e10L, {}},
      {std::numeric_limits<Working>::quiet_NaN(), {}},
      {std::numeric_limits<Working>::infinity(), {}},
  };
  for (const RoundCase& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.value));
    Integer got = roundToInteger(c.value);
    if (c.result) {
      EXPECT_EQ(got, *c.result);
      EXPECT_EQ(pendingFaultNumber(), std::nullopt);
    } else {
      EXPECT_EQ(got, 0);
      EXPECT_EQ(pendingFaultNumber(), 6);
    }
  }
}

TEST_F(NumericRules, RoundToSingleTiesToEvenAndOverflows) {
  const Working one = 1;
  EXPECT_EQ(roundToSingle(one + std::ldexp(one, -24)), 1.0f);
  EXPECT_EQ(roundToSingle(one + 3 * std::ldexp(one, -24)), 1.0f + std::ldexp(1.0f, -22));
  EXPECT_EQ(roundToSingle(16777217), 16777216.0f);
  EXPECT_EQ(roundToSingle(16777219), 16777220.0f);
  EXPECT_EQ(roundToSingle(0.1L), 0.1f);
  EXPECT_EQ(roundToSingle(FLT_MAX), FLT_MAX);
  // Below the overflow threshold the value still rounds to the largest single.
  EXPECT_EQ(roundToSingle(Working{FLT_MAX} * (1 + std::ldexp(one, -25))), FLT_MAX);
  EXPECT_EQ(pendingFaultNumber(), std::nullopt);

  // Underflow is no fault: subnormal or zero.
  EXPECT_EQ(roundToSingle(1e-40L), 1e-40f);
  EXPECT_EQ(std::fpclassify(roundToSingle(1e-40L)), FP_SUBNORMAL);
  EXPECT_EQ(roundToSingle(1e-50L), 0.0f);
  EXPECT_EQ(pendingFaultNumber(), std::nullopt);

  EXPECT_TRUE(std::isinf(roundToSingle(1e39L)));
  EXPECT_EQ(pendingFaultNumber(), 6);
  EXPECT_TRUE(std::isinf(roundToSingle(-1e39L)));
  EXPECT_EQ(pendingFaultNumber(), 6);
}

TEST_F(NumericRules, FloorToIntegerRoundsDownOnce) {
  const Working cases[][2] = {
      {25.5L, 25},    {-0.5L, -1},           {7, 7},          {-7, -7}, {0.999L, 0}, {-25.5L, -26},
      {1e30L, 1e30L}, {1e18L + 0.5L, 1e18L}, {-1e-4000L, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(floorToInteger(c[0]), c[1]) << static_cast<double>(c[0]);
  }
  EXPECT_EQ(fegetround(), FE_TONEAREST);
  // After it, rounding to an integer is to nearest again.
  EXPECT_EQ(roundToInteger(2.7L), 3);
}

TEST_F(NumericRules, FirstPendingFaultStaysUntilChecked) {
  EXPECT_EQ(pendingFaultNumber(), std::nullopt);
  recordFault(11);
  recordFault(5);
  std::source_location here = std::source_location::current();
  try {
    checkPendingFault(here);
    FAIL();
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number, 11);
    EXPECT_EQ(error.errorPosition, errorPosition(here));
  }
  EXPECT_EQ(pendingFaultNumber(), std::nullopt);

  recordFault(5);
  resetArithmetic();
  EXPECT_EQ(pendingFaultNumber(), std::nullopt);
}

TEST_F(NumericRules, FaultSetsTheArithmeticStateAfresh) {
  std::fesetround(FE_UPWARD);
  recordFault(6);
  EXPECT_EQ(fegetround(), FE_TONEAREST);
  EXPECT_EQ(pendingFaultNumber(), 6);
}

}  // namespace
