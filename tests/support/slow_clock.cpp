// A test aid preloaded into the program (LD_PRELOAD): each read of the clock
// first sleeps for KLASMATA_SLOW_CLOCK microseconds, or only the first COUNT
// reads when it is "MICROSECONDS:COUNT".
//
// A small denominator's radix takes the program well under one frame
// interval and no system call, so nothing is drawn or handed over to its
// file in the middle of it. The terminal host reads the clock at each screen
// change to pace its frames; slowed there, a radix lasts seconds, with frames
// and hand-overs all through it, and a test can act half-way through. What
// the program draws and writes is the same.
//
// The sleep is a futex wait on a word of its own: a call the program never
// makes, so that a trace of the program's own waits (poll, nanosleep) does
// not count it among them.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace {

struct Slowing {
  long microseconds = 0;
  long count = -1;  // reads slowed; -1: all
};

Slowing slowingAsked() {
  Slowing slowing;
  const char* text = std::getenv("KLASMATA_SLOW_CLOCK");
  if (text == nullptr) return slowing;
  char* end = nullptr;
  slowing.microseconds = std::strtol(text, &end, 10);
  if (*end == ':') slowing.count = std::strtol(end + 1, nullptr, 10);
  return slowing;
}

std::atomic<long> readsSlowed{0};
int neverWoken = 0;

long long monotonicNanoseconds() {
  timespec now{};
  syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

/// Sleeps on, through signals, until the time has passed.
void sleepFor(long microseconds) {
  const long long end = monotonicNanoseconds() + static_cast<long long>(microseconds) * 1000;
  for (long long left; (left = end - monotonicNanoseconds()) > 0;) {
    const timespec wait{static_cast<time_t>(left / 1000000000),
                        static_cast<long>(left % 1000000000)};
    syscall(SYS_futex, &neverWoken, FUTEX_WAIT_PRIVATE, 0, &wait, nullptr, 0);
  }
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* time) noexcept {
  static const Slowing slowing = slowingAsked();
  if (slowing.microseconds > 0 && (slowing.count < 0 || readsSlowed++ < slowing.count)) {
    sleepFor(slowing.microseconds);
  }
  return static_cast<int>(syscall(SYS_clock_gettime, clock, time));
}
