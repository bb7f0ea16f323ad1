#include "platform/tick_clock.h"

namespace tick_clock {

namespace {
constexpr std::uint64_t nanosecondsPerSecond = 1'000'000'000;
constexpr std::uint64_t microsecondsPerSecond = 1'000'000;
}  // namespace

// Seconds and the rest are scaled apart, so that no product overflows for
// any reading of a 64-bit nanosecond clock.
TickTime tickTime(std::chrono::nanoseconds sinceStart) {
  const auto nanoseconds = static_cast<std::uint64_t>(sinceStart.count());
  const std::uint64_t periods = nanoseconds / nanosecondsPerSecond * timerHz +
                                nanoseconds % nanosecondsPerSecond * timerHz / nanosecondsPerSecond;
  return {periods / periodsPerTick, periods % periodsPerTick};
}

std::chrono::nanoseconds untilNextTick(TickTime now) {
  const std::uint64_t periodsLeft = periodsPerTick - now.within;
  return std::chrono::nanoseconds(
      static_cast<std::int64_t>((periodsLeft * nanosecondsPerSecond + timerHz - 1) / timerHz));
}

// Every timerHz ticks last exactly periodsPerTick seconds.
std::chrono::microseconds tickStart(std::uint64_t tick) {
  const std::uint64_t seconds = tick / timerHz * periodsPerTick;
  const std::uint64_t rest = tick % timerHz * periodsPerTick;
  return std::chrono::microseconds(
      static_cast<std::int64_t>((seconds + rest / timerHz) * microsecondsPerSecond +
                                rest % timerHz * microsecondsPerSecond / timerHz));
}

}  // namespace tick_clock
