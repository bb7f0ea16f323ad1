// The beep tones queued behind one another: each starts when the one before
// it has played out, and at most `depth` of them wait at a time. A pure
// piece: each host keeps one queue, tells it the time on its own clock and
// sounds the tones it hands out.
#pragma once

#include "platform/tick_clock.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace tone_queue {

/// A moment on the host's clock.
using Time = std::chrono::microseconds;

/// How long one beep sounds.
constexpr Time toneLength = std::chrono::milliseconds(247);
/// The tones that may wait at once; one more waits until the first has played.
constexpr std::size_t depth = 32;
/// The timer's input clock divided by this gives the beep's pitch.
constexpr unsigned pitchDivisor = 1492;
/// The beep's pitch, 799.7 Hz.
constexpr double pitchHz = static_cast<double>(tick_clock::timerHz) / pitchDivisor;

struct Tone {
  Time start{};
  Time end{};
  bool started = false;  ///< handed out by takeDue
};

/// The tones asked for that have not played out, in order.
struct Queue {
  std::deque<Tone> tones;
};

/// Forgets the tones that have played out by `now`.
void dropPlayed(Queue& queue, Time now);

/// `depth` tones wait: the next must wait for the first to play out.
bool full(const Queue& queue);

/// Queues one tone, starting at `now` or when the last queued ends, and
/// returns it. The queue must not be full.
Tone add(Queue& queue, Time now);

/// The tones whose start has come by `now` and that were not handed out yet;
/// from now on they count as started.
std::vector<Tone> takeDue(Queue& queue, Time now);

/// When the queue next changes by itself: the start of the first tone not yet
/// started, or the end of the first tone, whichever comes first; none when it
/// is empty.
std::optional<Time> nextChange(const Queue& queue);

/// Milliseconds from `now` until nextChange, rounded up and at most a
/// second (a wait that long is made again); -1 when the queue is empty.
int msUntilNextChange(const Queue& queue, Time now);

}  // namespace tone_queue
