/*
 * Checks the conversions between clock time and timer ticks against worked values, from zero to
 * two centuries, and against one another: a reading plus its wait must land in the next tick, and
 * a tick's start must read back as that tick.
 */
#include "platform/tick_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace {

using std::chrono::microseconds;
using std::chrono::nanoseconds;

TEST(TickClock, TicksPerSecondIsTheTimersRate) {
  EXPECT_EQ(tick_clock::ticksPerSecond, 18.20648193359375L);
}

TEST(TickClock, ReadingsInTicks) {
  // 65 536 s hold exactly 1 193 180 ticks; a tick lasts 54 925 493.2 ns.
  constexpr std::int64_t centuries = 65536'00000LL * 1'000'000'000;  // 207 years
  // One second is 1 193 180 periods: 18 ticks take 1 179 648 of them and leave 13 532.
  struct Case {
    std::int64_t nanoseconds;
    std::uint64_t ticks;
    std::uint64_t within;
  } cases[] = {
      {0, 0, 0},
      {54'925'493, 0, 65535},  // the last period of the first tick
      {54'925'494, 1, 0},
      {1'000'000'000, 18, 13532},
      {65536'000'000'000, 1193180, 0},
      {centuries, 1193180'00000, 0},  // no overflow
      {centuries + 1'000'000'000, 1193180'00018, 13532},
  };
  for (const Case& c : cases) {
    const tick_clock::TickTime time = tick_clock::tickTime(nanoseconds(c.nanoseconds));
    EXPECT_EQ(time.ticks, c.ticks) << c.nanoseconds;
    EXPECT_EQ(time.within, c.within) << c.nanoseconds;
  }
}

TEST(TickClock, TheWaitForTheNextTickEndsInIt) {
  // In the last case 65 536 - 13 532 = 52 004 periods remain, a little over 43 584 371 ns, so the
  // wait rounds up.
  struct Case {
    tick_clock::TickTime now;
    std::int64_t nanoseconds;
  } cases[] = {
      {{0, 0}, 54'925'494},  // a whole tick, rounded up
      {{7, 65535}, 839},     // one timer period
      {{18, 13532}, 43'584'372},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tick_clock::untilNextTick(c.now), nanoseconds(c.nanoseconds)) << c.now.within;
  }
  // Rounding down would fail here: from 0, a wait of 54 925 493 ns still ends in tick 0.
  for (const std::int64_t at : {0LL, 1LL, 54'925'493LL, 999'999'999LL, 86400'000'000'123LL}) {
    const tick_clock::TickTime now = tick_clock::tickTime(nanoseconds(at));
    const nanoseconds then = nanoseconds(at) + tick_clock::untilNextTick(now);
    EXPECT_EQ(tick_clock::tickTime(then).ticks, now.ticks + 1) << at;
  }
}

TEST(TickClock, WhenATickBegins) {
  struct Case {
    std::uint64_t tick;
    std::int64_t microseconds;
  } cases[] = {
      {0, 0},
      {1, 54'925},
      {18, 988'658},
      {1193180, 65536'000'000},
      {1193180'001, 65536'000'054'925},
  };
  for (const Case& c : cases) {
    const microseconds start = tick_clock::tickStart(c.tick);
    EXPECT_EQ(start, microseconds(c.microseconds)) << c.tick;
    // The start is rounded down and may fall just before the tick: 54 925 us still reads as tick
    // 0, 54 926 us as tick 1.
    EXPECT_EQ(tick_clock::tickTime(start + microseconds(1)).ticks, c.tick) << c.tick;
  }
}

}  // namespace
