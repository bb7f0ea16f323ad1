/*
 * Drives the tone queue with made-up times instead of a real clock, so each boundary can be hit
 * exactly. The tests cover when tones start, when room returns, that a tone is handed out once,
 * and how long a host should wait.
 */
#include "platform/tone_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using std::chrono::milliseconds;
using tone_queue::Time;

TEST(ToneQueue, EachToneStartsWhenTheOneBeforeHasPlayed) {
  // In the second case the tone asked for at 100 ms starts at 247, when the first ends; in the
  // fourth the queue is empty by 500, so the tone starts at once.
  struct Case {
    const char* what;
    std::vector<int> askedAtMs;
    std::vector<int> startsMs;
  } cases[] = {
      {"one after another at once", {0, 0, 0}, {0, 247, 494}},
      {"the first still sounding", {0, 100}, {0, 247}},
      {"the first just played out", {0, 247}, {0, 247}},
      {"the first long over", {0, 500}, {0, 500}},
      {"a queue that has played out meanwhile", {0, 0, 600}, {0, 247, 600}},
  };
  for (const Case& c : cases) {
    tone_queue::Queue queue;
    std::vector<int> starts;
    for (const int at : c.askedAtMs) {
      // Played tones go first, as a host would do it, so the queue holds only tones that still
      // delay the new one.
      tone_queue::dropPlayed(queue, milliseconds(at));
      const tone_queue::Tone tone = tone_queue::add(queue, milliseconds(at));
      EXPECT_EQ(tone.end - tone.start, tone_queue::toneLength) << c.what;
      starts.push_back(
          static_cast<int>(std::chrono::duration_cast<milliseconds>(tone.start).count()));
    }
    EXPECT_EQ(starts, c.startsMs) << c.what;
  }
}

TEST(ToneQueue, HoldsThirtyTwoUntilTheFirstHasPlayed) {
  tone_queue::Queue queue;
  for (std::size_t i = 0; i < tone_queue::depth; ++i) {
    EXPECT_FALSE(tone_queue::full(queue));
    tone_queue::add(queue, Time(0));
  }
  EXPECT_EQ(tone_queue::depth, 32u);
  EXPECT_TRUE(tone_queue::full(queue));
  // The first tone ends at 247 ms: one millisecond earlier it still takes up a place, and at its
  // exact end it is gone.
  tone_queue::dropPlayed(queue, milliseconds(246));
  EXPECT_TRUE(tone_queue::full(queue));
  tone_queue::dropPlayed(queue, milliseconds(247));
  EXPECT_FALSE(tone_queue::full(queue));
  EXPECT_EQ(queue.tones.size(), 31u);
}

TEST(ToneQueue, TonesAreHandedOutOnceWhenTheirStartComes) {
  tone_queue::Queue queue;
  EXPECT_EQ(tone_queue::nextChange(queue), std::nullopt);
  // All three are asked for at 10 ms, so they run 10 to 257, 257 to 504 and 504 to 751.
  for (int i = 0; i < 3; ++i) tone_queue::add(queue, milliseconds(10));
  EXPECT_EQ(tone_queue::nextChange(queue), milliseconds(10));
  EXPECT_TRUE(tone_queue::takeDue(queue, milliseconds(5)).empty());

  const std::vector<tone_queue::Tone> first = tone_queue::takeDue(queue, milliseconds(10));
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].start, milliseconds(10));
  // The first tone is still sounding at 100 ms but is already marked as started, so it is not
  // handed out again.
  EXPECT_TRUE(tone_queue::takeDue(queue, milliseconds(100)).empty());
  EXPECT_EQ(tone_queue::nextChange(queue), milliseconds(257));

  // Late: the second and third are both due.
  EXPECT_EQ(tone_queue::takeDue(queue, milliseconds(600)).size(), 2u);
  EXPECT_EQ(tone_queue::nextChange(queue), milliseconds(257));  // the first's end
  tone_queue::dropPlayed(queue, milliseconds(600));
  // By 600 ms the tones ending at 257 and 504 have played out; the third, already started, remains
  // until 751.
  EXPECT_EQ(queue.tones.size(), 1u);
  EXPECT_EQ(tone_queue::nextChange(queue), milliseconds(751));
  tone_queue::dropPlayed(queue, milliseconds(751));
  EXPECT_EQ(tone_queue::nextChange(queue), std::nullopt);
}

TEST(ToneQueue, TheWaitForTheNextChange) {
  tone_queue::Queue queue;
  EXPECT_EQ(tone_queue::msUntilNextChange(queue, Time(0)), -1);
  tone_queue::add(queue, milliseconds(100));
  struct Case {
    std::int64_t nowMicroseconds;
    int ms;
  } cases[] = {
      {100'000, 1},        // the start is now: a wait of a millisecond at the most
      {0, 101},            // rounded up
      {99'500, 1},         // half a millisecond to go
      {200'000, 0},        // late
      {-5'000'000, 1000},  // far ahead: at most a second
  };
  // The one tone is never taken, so its start at 100 ms is the next change throughout. At 200 ms
  // the remainder is -100, and -99 after adding one, which is clamped to 0.
  for (const Case& c : cases) {
    EXPECT_EQ(tone_queue::msUntilNextChange(queue, std::chrono::microseconds(c.nowMicroseconds)),
              c.ms)
        << c.nowMicroseconds;
  }
}

}  // namespace
