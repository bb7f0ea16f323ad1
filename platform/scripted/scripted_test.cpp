#include "platform/scripted/scripted.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class ScriptedHost : public ::testing::Test {
 protected:
  void SetUp() override { scripted::reset(); }
};

TEST_F(ScriptedHost, KeysComeInOrderAndAnExhaustedScriptThrows) {
  scripted::typeKeys("a\r");
  scripted::typeKey({platform::Key::Kind::leftArrow, 0});
  EXPECT_EQ(platform::waitForKey()->code, 'a');
  EXPECT_EQ(platform::waitForKey()->code, '\r');
  EXPECT_EQ(platform::waitForKey()->kind, platform::Key::Kind::leftArrow);
  EXPECT_THROW(platform::waitForKey(), std::runtime_error);
}

TEST_F(ScriptedHost, ABreakIsSetWhenTheScriptReachesIt) {
  scripted::typeKeys("a");
  scripted::typeBreak();
  scripted::typeKeys("b");
  EXPECT_FALSE(platform::breakRequested());
  EXPECT_EQ(platform::waitForKey()->code, 'a');
  EXPECT_TRUE(platform::breakRequested());
  EXPECT_FALSE(platform::waitForKey().has_value());
  scripted::clearBreakRequest();
  EXPECT_EQ(platform::waitForKey()->code, 'b');
}

TEST_F(ScriptedHost, DiscardTypeAheadDropsTheKeysBeforeTheNextBreak) {
  scripted::typeKeys("ab");
  scripted::typeBreak();
  scripted::typeKeys("c");
  platform::discardTypeAhead();
  EXPECT_EQ(scripted::keysLeft(), 1u);
  EXPECT_FALSE(platform::waitForKey().has_value());
}

TEST_F(ScriptedHost, BreakAfterScreenUpdates) {
  scripted::breakAfterScreenUpdates(3);
  platform::screenChanged();
  platform::screenChanged();
  EXPECT_FALSE(platform::breakRequested());
  platform::screenChanged();
  EXPECT_TRUE(platform::breakRequested());
}

TEST_F(ScriptedHost, TheClockMovesOnlyWhileWaiting) {
  EXPECT_EQ(platform::clockTicks(), 0u);
  platform::waitForTickChange(0);
  platform::waitForTickChange(7);  // already different
  EXPECT_EQ(scripted::ticksElapsed(), 1u);
}

TEST_F(ScriptedHost, TheToneQueueHolds32AndFinishTonesPlaysThemOut) {
  for (int i = 0; i < 33; ++i) platform::soundTone();
  // Each tone lasts 4.5 ticks: the 33rd waits until the first has played.
  std::vector<std::uint32_t> expected(33, 0);
  EXPECT_EQ(scripted::tonesSounded(), expected);
  EXPECT_EQ(scripted::ticksElapsed(), 5u);
  platform::finishTones();
  EXPECT_EQ(scripted::ticksElapsed(), 149u);  // 33 tones of 4.5 ticks, rounded up
}

}  // namespace
