#include "expansion/long_division.h"

#include "console/run_control.h"

#include <gtest/gtest.h>

namespace {

TEST(LongDivision, WorkedExampleOneSeventh) {
  FractionExpansion expansion = divideFraction(1, 7, 10);
  EXPECT_EQ(digitText(expansion.digits), "142857");
  EXPECT_FALSE(expansion.terminating);
  EXPECT_EQ(expansion.periodLength, 6);
  EXPECT_EQ(expansion.periodStart, 1);
  // Each remainder holds the position of the digit computed from it.
  const Integer positionOf[7] = {0, 1, 3, 2, 5, 6, 4};
  for (std::size_t r = 0; r < 7; ++r) EXPECT_EQ(remainderTable().slots[r], positionOf[r]);
}

// A terminating fraction: remainder 0 comes last, and the position does not
// move after it, so the period length is 0.
TEST(LongDivision, WorkedExampleOneHalfInRadixTwo) {
  FractionExpansion expansion = divideFraction(1, 2, 2);
  EXPECT_EQ(digitText(expansion.digits), "10");
  EXPECT_TRUE(expansion.terminating);
  EXPECT_EQ(expansion.periodLength, 0);
  EXPECT_EQ(remainderTable().slots[1], 1);
  EXPECT_EQ(remainderTable().slots[0], 2);
}

TEST(LongDivision, SubscriptsAreCheckedAgainstBothBounds) {
  static IntegerArray<10000> table;
  element(table, 0) = 1;
  element(table, 9999) = 2;
  EXPECT_EQ(table.slots[0], 1);
  EXPECT_EQ(table.slots[9999], 2);
  for (long index : {-1L, 10000L, -32768L, 32767L}) {
    std::source_location here = std::source_location::current();
    try {
      element(table, index, here);
      ADD_FAILURE() << index;
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number, 9);
      EXPECT_EQ(error.errorPosition, errorPosition(here));
    }
  }
}

TEST(LongDivision, TableIsClearedUpToTheLastSlotOnly) {
  divideFraction(1, 9999, 10);  // remainders 1, 10, 100, 1000
  EXPECT_EQ(remainderTable().slots[10], 2);
  EXPECT_EQ(remainderTable().slots[1000], 4);
  clearRemainderTable(9);
  EXPECT_EQ(remainderTable().slots[1], 0);
  EXPECT_EQ(remainderTable().slots[10], 2);
  clearRemainderTable(9999);
  EXPECT_EQ(remainderTable().slots[1000], 0);
  for (Integer last : {Integer{-1}, Integer{10000}}) {
    try {
      clearRemainderTable(last);
      ADD_FAILURE() << last;
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number, 9);
    }
  }
}

TEST(LongDivision, LargestRemainderLeavesTheLastSlotUnused) {
  for (Radix radix = lowestRadix; radix <= highestRadix; ++radix) {
    for (Integer n : {Integer{1}, Integer{4999}, Integer{9998}}) {
      divideFraction(n, 9999, radix);
      ASSERT_EQ(remainderTable().slots[9999], 0);
    }
  }
}

}  // namespace
