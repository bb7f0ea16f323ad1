// The system clock's tick counter: the PC timer's input clock of 1 193 180 Hz
// divided by 65 536, about 18.2 ticks a second. A pure piece: the hosts read
// their own clock and turn the reading into ticks here; the console turns a
// pause into ticks with the same rate.
#pragma once

#include <chrono>
#include <cstdint>

namespace tick_clock {

/// The timer's input clock, in Hz.
constexpr std::uint64_t timerHz = 1193180;
/// Timer periods in one tick.
constexpr std::uint64_t periodsPerTick = 65536;
/// Ticks a second, exactly: 1 193 180 / 65 536.
constexpr long double ticksPerSecond = static_cast<long double>(timerHz) / periodsPerTick;
static_assert(ticksPerSecond == 18.20648193359375L);

/// A clock reading in ticks: whole ticks since the clock's start, and the
/// timer periods passed within the current tick (0 .. 65535).
struct TickTime {
  std::uint64_t ticks = 0;
  std::uint64_t within = 0;
};

/// The reading `sinceStart` after the clock's start.
TickTime tickTime(std::chrono::nanoseconds sinceStart);

/// How long from `now` until the tick counter moves on, rounded up.
std::chrono::nanoseconds untilNextTick(TickTime now);

/// When tick number `tick` begins, rounded down to the microsecond.
std::chrono::microseconds tickStart(std::uint64_t tick);

}  // namespace tick_clock
