#include "dialogue/opening_screens.h"

#include "console/run_control.h"
#include "console/text_console.h"
#include "platform/scripted/scripted.h"
#include "tests/support/program.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using support::expectRows;

class OpeningScreens : public support::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    platform::startPlatform();
    startConsole();
  }
  void TearDown() override {
    platform::stopPlatform();
    ScratchFolder::TearDown();
  }
};

TEST_F(OpeningScreens, TitleScreenWaitsAfterItsPromptWithNoQueryMark) {
  // No key is typed: the title screen waits at its prompt.
  EXPECT_THROW(showTitleScreen(), std::runtime_error);
  expectRows(1, support::titleScreen());
  EXPECT_EQ(scripted::screen().cursorRow, 21);
  EXPECT_EQ(scripted::screen().cursorColumn, 54);
  EXPECT_TRUE(support::allLightGrey());
}

TEST_F(OpeningScreens, TitleScreenEndsItsEntryLineOntoRow22) {
  scripted::typeKeys("\r");
  showTitleScreen();
  expectRows(1, support::titleScreen());
  EXPECT_EQ(scripted::screen().cursorRow, 22);
  EXPECT_EQ(scripted::screen().cursorColumn, 1);
}

TEST_F(OpeningScreens, TheoryScreenPromptsOnRow23AndEndsOnRow24) {
  scripted::typeKeys("\r");
  showTheoryScreen();
  std::vector<std::string> rows = support::theoryScreen();
  rows.resize(25, "");
  expectRows(1, rows);
  EXPECT_EQ(scripted::screen().cursorRow, 24);
  EXPECT_EQ(scripted::screen().cursorColumn, 1);
}

TEST_F(OpeningScreens, InformationScreenLeavesTheCursorOnRow18) {
  showInformationScreen();
  std::vector<std::string> rows = support::informationScreen();
  rows.resize(25, "");
  expectRows(1, rows);
  EXPECT_EQ(scripted::screen().cursorRow, 18);
  EXPECT_EQ(scripted::screen().cursorColumn, 1);
}

TEST_F(OpeningScreens, AnyAnswerAtThePausesContinuesToTheInformationScreen) {
  scripted::typeKeys("abc\r\r");
  showOpeningScreens();
  std::vector<std::string> rows = support::informationScreen();
  rows.resize(25, "");
  expectRows(1, rows);
  EXPECT_EQ(scripted::screen().cursorRow, 18);
  EXPECT_EQ(scripted::screen().cursorColumn, 1);
  EXPECT_EQ(scripted::keysLeft(), 0u);
}

TEST(CreditColumn, CentresByDroppingTheHalf) {
  struct Case {
    std::size_t length;
    Integer column;
  };
  // A column of 0 is taken as column 1 by the tab.
  for (Case c : {Case{29, 25}, Case{30, 25}, Case{28, 26}, Case{1, 39}, Case{79, 0}, Case{80, 0}})
    EXPECT_EQ(creditColumn(c.length), c.column) << c.length;
}

}  // namespace
