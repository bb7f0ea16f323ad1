/*
 * Keeps tones in order of time, none starting before its predecessor ends. Callers drop played
 * tones before testing for room or adding, then take the due ones and wait for the next change. A
 * tone stays queued while it sounds, so started tones always precede unstarted ones.
 */
#include "platform/tone_queue.h"

#include <algorithm>

namespace tone_queue {

void dropPlayed(Queue& queue, Time now) {
  while (!queue.tones.empty() && queue.tones.front().end <= now) queue.tones.pop_front();
}

bool full(const Queue& queue) {
  return queue.tones.size() >= depth;
}

Tone add(Queue& queue, Time now) {
  const Time start = queue.tones.empty() ? now : std::max(now, queue.tones.back().end);
  queue.tones.push_back(Tone{start, start + toneLength, false});
  return queue.tones.back();
}

std::vector<Tone> takeDue(Queue& queue, Time now) {
  std::vector<Tone> due;
  for (Tone& tone : queue.tones) {
    if (tone.start > now) break;
    if (!tone.started) {
      tone.started = true;
      due.push_back(tone);
    }
  }
  return due;
}

std::optional<Time> nextChange(const Queue& queue) {
  if (queue.tones.empty()) return std::nullopt;
  Time next = queue.tones.front().end;
  for (const Tone& tone : queue.tones) {
    if (!tone.started) return std::min(next, tone.start);
  }
  return next;
}

int msUntilNextChange(const Queue& queue, Time now) {
  const std::optional<Time> next = nextChange(queue);
  if (!next) return -1;
  // The cast cuts off part milliseconds; adding one keeps the wait from ending early: 500 us left
  // gives 1, not 0.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*next - now).count();
  return static_cast<int>(std::clamp<long long>(left + 1, 0, 1000));
}

}  // namespace tone_queue
