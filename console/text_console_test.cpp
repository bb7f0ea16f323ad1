#include "console/text_console.h"

#include "console/run_control.h"
#include "platform/scripted/scripted.h"
#include "tests/support/errors.h"
#include "tests/support/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace {

class TextConsoleTest : public support::OnScriptedConsole {
 protected:
  /// Fills rows 1-25 with a letter each (A for row 1 ...), cursor to row 1.
  static void labelRows() {
    for (Integer r = 1; r <= 25; ++r) {
      moveCursor(r, 1);
      writeText(std::string(1, static_cast<char>('A' + r - 1)));
    }
    moveCursor(1, 1);
  }
};

TEST_F(TextConsoleTest, StartHidesTheCursorAndAttachesTheScreen) {
  showCursor(true);
  startConsole();
  EXPECT_FALSE(cursorShown());
  EXPECT_EQ(&scripted::screen(), &console().screen);
}

TEST_F(TextConsoleTest, LineFitMovesAnItemThatWouldPassColumn80) {
  struct Case {
    Integer column;
    int itemRow, itemColumn;
    std::pair<int, int> cursorAfter;
  };
  const Case cases[] = {
      {75, 5, 75, {6, 1}},  // " 1234 " ends in column 80 exactly
      {76, 6, 1, {6, 7}},   // its trailing space would fall in column 81
      {1, 5, 1, {5, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    clearScreen();
    moveCursor(5, c.column);
    writeNumber(1234);
    EXPECT_EQ(row(c.itemRow), rowWith(c.itemColumn, " 1234 "));
    EXPECT_EQ(cursor(), c.cursorAfter);
  }
}

TEST_F(TextConsoleTest, TextEndingInColumn80ThenEndLineLeavesAnEmptyRow) {
  moveCursor(3, 71);
  writeText("0123456789");
  EXPECT_EQ(row(3), rowWith(71, "0123456789"));
  EXPECT_EQ(cursor(), std::make_pair(4, 1));
  endLine();
  EXPECT_EQ(cursor(), std::make_pair(5, 1));
  EXPECT_EQ(row(4), std::string(80, ' '));
}

TEST_F(TextConsoleTest, ItemsLongerThanARowWrapFromTheCursorAndEmptyItemsWriteNothing) {
  moveCursor(2, 71);
  writeText(std::string(85, 'x'));
  EXPECT_EQ(row(2), rowWith(1, std::string(70, ' ') + std::string(10, 'x')));
  EXPECT_EQ(row(3), rowWith(1, std::string(75, 'x')));
  EXPECT_EQ(cursor(), std::make_pair(3, 76));
  writeText("");
  EXPECT_EQ(cursor(), std::make_pair(3, 76));
}

TEST_F(TextConsoleTest, FillingRow24LeavesTheScrollPendingUntilTheNextWrite) {
  labelRows();
  moveCursor(24, 71);
  writeText("0123456789");
  EXPECT_EQ(row(24), rowWith(1, "X").replace(70, 10, "0123456789"));
  EXPECT_EQ(row(1), rowWith(1, "A"));  // not scrolled yet
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
  EXPECT_TRUE(console().scrollPending);

  writeText("");  // an empty item is no write
  EXPECT_TRUE(console().scrollPending);

  writeText("y");
  EXPECT_FALSE(console().scrollPending);
  EXPECT_EQ(row(1), rowWith(1, "B"));
  EXPECT_EQ(row(23), rowWith(1, "X").replace(70, 10, "0123456789"));
  EXPECT_EQ(row(24), rowWith(1, "y"));
  EXPECT_EQ(row(25), rowWith(1, "Y"));
  EXPECT_EQ(cursor(), std::make_pair(24, 2));
}

TEST_F(TextConsoleTest, EndLineAfterAPendingScrollScrollsTwice) {
  labelRows();
  moveCursor(24, 80);
  writeText("z");
  endLine();
  EXPECT_EQ(row(1), rowWith(1, "C"));
  EXPECT_EQ(row(22), rowWith(1, "X").replace(79, 1, "z"));
  EXPECT_EQ(row(23), std::string(80, ' '));
  EXPECT_EQ(row(24), std::string(80, ' '));
  EXPECT_EQ(row(25), rowWith(1, "Y"));
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
}

TEST_F(TextConsoleTest, MoveCursorDropsAPendingScroll) {
  labelRows();
  moveCursor(24, 80);
  writeText("z");
  moveCursor(10, 5);
  EXPECT_FALSE(console().scrollPending);
  writeText("q");
  EXPECT_EQ(row(1), rowWith(1, "A"));
  EXPECT_EQ(row(10), rowWith(1, "J").replace(4, 1, "q"));
}

TEST_F(TextConsoleTest, TwentyFourEndLinesFromRow1ScrollTheWindowOnly) {
  labelRows();
  for (int i = 0; i < 24; ++i) endLine();
  for (int r = 1; r <= 23; ++r) {
    EXPECT_EQ(row(r), rowWith(1, std::string(1, static_cast<char>('A' + r))));
  }
  EXPECT_EQ(row(24), std::string(80, ' '));
  EXPECT_EQ(row(25), rowWith(1, "Y"));
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
  for (const platform::Cell& cell : scripted::screen().row(24)) EXPECT_EQ(cell.attribute, 7);
}

TEST_F(TextConsoleTest, ManyLinesShowTheLastOnesInTheWindowAndLeaveRow25) {
  // Row r of the window holds line r - 1 + max(0, lines - 23), blank from
  // the last line on; the counts go round the window's rows more than once.
  for (int lines : {1, 23, 24, 25, 47, 48, 49, 100}) {
    SCOPED_TRACE(lines);
    clearScreen();
    moveCursor(25, 1);
    writeText("status");
    moveCursor(1, 1);
    for (int line = 0; line < lines; ++line) {
      writeText("line " + std::to_string(line));
      endLine();
    }
    const int scrolled = std::max(0, lines - 23);
    for (int r = 1; r <= 24; ++r) {
      const int line = r - 1 + scrolled;
      EXPECT_EQ(row(r), line < lines ? rowWith(1, "line " + std::to_string(line)) : rowWith(1, ""))
          << "row " << r;
    }
    EXPECT_EQ(row(25), rowWith(1, "status"));
    EXPECT_EQ(cursor(), std::make_pair(std::min(lines + 1, 24), 1));
  }
}

TEST_F(TextConsoleTest, TwentyThreeEndLinesFromRow1DoNotScroll) {
  writeText("top");
  for (int i = 0; i < 23; ++i) endLine();
  EXPECT_EQ(row(1), rowWith(1, "top"));
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
}

TEST_F(TextConsoleTest, TabTo) {
  struct Case {
    Integer fromColumn, column;
    int row, spacesFrom;
    std::pair<int, int> cursorAfter;
  };
  const Case cases[] = {
      {1, 25, 5, 1, {5, 25}},                            // 24 spaces
      {30, 26, 6, 1, {6, 26}},                           // a new line, then 25 spaces
      {10, 81, 6, 0, {6, 1}},                            // as tabTo(1): a new line, no space
      {10, 90, 5, 0, {5, 10}},                           // as tabTo(10): already there
      {12, 0, 6, 0, {6, 1}},                             // outside 1..256: column 1
      {12, 257, 6, 0, {6, 1}}, {1, 256, 5, 1, {5, 16}},  // (256 - 1) mod 80 + 1
      {1, -3, 5, 0, {5, 1}},   {1, 80, 5, 1, {5, 80}},   // the last column, on the same row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.fromColumn << ", tabTo(" << c.column << ")");
    clearScreen();
    for (Integer r = 5; r <= 6; ++r) {
      moveCursor(r, 1);
      writeText(std::string(80, 'x'));
    }
    moveCursor(5, c.fromColumn);
    tabTo(c.column);
    EXPECT_EQ(cursor(), c.cursorAfter);
    if (c.spacesFrom > 0) {
      std::string expected(80, 'x');
      expected.replace(
          static_cast<std::size_t>(c.spacesFrom - 1),
          static_cast<std::size_t>(c.cursorAfter.second - c.spacesFrom),
          std::string(static_cast<std::size_t>(c.cursorAfter.second - c.spacesFrom), ' '));
      EXPECT_EQ(row(c.row), expected);
    } else {
      EXPECT_EQ(row(5), std::string(80, 'x'));
      EXPECT_EQ(row(6), std::string(80, 'x'));
    }
  }
}

TEST_F(TextConsoleTest, ControlCodesMoveTheCursor) {
  struct Case {
    int code, row, column;
    std::pair<int, int> cursorAfter;
  };
  const Case cases[] = {
      {7, 5, 10, {5, 10}},    {9, 5, 1, {5, 9}},    {9, 5, 9, {5, 17}},   {9, 5, 12, {5, 17}},
      {9, 5, 73, {6, 1}},     {9, 5, 80, {6, 1}},   {10, 5, 40, {6, 1}},  {13, 5, 40, {6, 1}},
      {11, 5, 40, {1, 1}},    {28, 5, 40, {5, 41}}, {28, 5, 80, {6, 1}},  {28, 24, 80, {24, 80}},
      {28, 25, 80, {25, 80}}, {29, 5, 40, {5, 39}}, {29, 5, 1, {4, 80}},  {29, 1, 1, {1, 1}},
      {30, 5, 40, {4, 40}},   {30, 1, 40, {1, 40}}, {31, 5, 40, {6, 40}}, {31, 24, 40, {24, 40}},
      {31, 25, 40, {25, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " at " << c.row << "," << c.column);
    clearScreen();
    moveCursor(static_cast<Integer>(c.row), static_cast<Integer>(c.column));
    showCharacters(std::string(1, static_cast<char>(c.code)));
    EXPECT_EQ(cursor(), c.cursorAfter);
    if (c.code != 9) {
      for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), std::string(80, ' ')) << "row " << r;
    }
  }
}

TEST_F(TextConsoleTest, TabWritesSpacesToTheNextTabStop) {
  moveCursor(5, 1);
  writeText(std::string(80, 'x'));
  moveCursor(5, 12);
  showCharacters("\t|");
  EXPECT_EQ(row(5), std::string(11, 'x') + "     |" + std::string(63, 'x'));
  moveCursor(6, 1);
  writeText(std::string(80, 'x'));
  moveCursor(6, 73);
  showCharacters("\t");
  EXPECT_EQ(row(6), std::string(72, 'x') + std::string(8, ' '));
}

TEST_F(TextConsoleTest, NewLineOnRow24ScrollsAtOnce) {
  for (int code : {10, 13}) {
    SCOPED_TRACE(code);
    clearScreen();
    labelRows();
    moveCursor(24, 5);
    showCharacters(std::string(1, static_cast<char>(code)));
    EXPECT_FALSE(console().scrollPending);
    EXPECT_EQ(row(1), rowWith(1, "B"));
    EXPECT_EQ(row(24), std::string(80, ' '));
    EXPECT_EQ(row(25), rowWith(1, "Y"));
    EXPECT_EQ(cursor(), std::make_pair(24, 1));
  }
}

TEST_F(TextConsoleTest, BellSoundsTheToneAndClearCodeClearsTheScreen) {
  writeText("abc");
  showCharacters("\a");
  EXPECT_EQ(scripted::tonesSounded().size(), 1u);
  EXPECT_EQ(row(1), rowWith(1, "abc"));
  showCharacters("\f");
  EXPECT_EQ(row(1), std::string(80, ' '));
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

TEST_F(TextConsoleTest, OtherLowCodesAreStoredAsCells) {
  const std::string codes = {'\0', '\x01', '\x06', '\x08', '\x0e', '\x1b', '\x7f', '\xff'};
  showCharacters(codes);
  EXPECT_EQ(row(1), rowWith(1, codes));
  EXPECT_EQ(cursor(), std::make_pair(1, 9));
}

TEST_F(TextConsoleTest, ClearScreenBlanksAll25Rows) {
  labelRows();
  moveCursor(24, 80);
  writeText("z");
  clearScreen();
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), std::string(80, ' '));
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
  EXPECT_FALSE(console().scrollPending);
}

TEST_F(TextConsoleTest, ArgumentsOutsideTheirRangeAreError5) {
  EXPECT_EQ(support::runTimeErrorOf([] { moveCursor(0, 1); }), 5);
  EXPECT_EQ(support::runTimeErrorOf([] { moveCursor(26, 1); }), 5);
  EXPECT_EQ(support::runTimeErrorOf([] { moveCursor(1, 0); }), 5);
  EXPECT_EQ(support::runTimeErrorOf([] { moveCursor(1, 81); }), 5);
  EXPECT_EQ(support::runTimeErrorOf([] { moveCursor(25, 80); }), std::nullopt);
  EXPECT_EQ(support::runTimeErrorOf([] { pauseSeconds(-0.5); }), 5);
  EXPECT_EQ(support::runTimeErrorOf([] { pauseSeconds(86400.5); }), 5);
  EXPECT_EQ(support::runTimeErrorOf([] { repeatChar(-1, "a"); }), 5);
  EXPECT_EQ(support::runTimeErrorOf([] { repeatChar(3, ""); }), 5);
  EXPECT_EQ(scripted::ticksElapsed(), 0u);
}

TEST_F(TextConsoleTest, RepeatChar) {
  EXPECT_EQ(repeatChar(79, " "), std::string(79, ' '));
  EXPECT_EQ(repeatChar(3, "ab"), "aaa");
  EXPECT_EQ(repeatChar(0, "ab"), "");
}

TEST_F(TextConsoleTest, PauseCountsClockTicksAndReadsNoKeys) {
  scripted::typeKeys("\r");
  struct Case {
    Working seconds;
    std::uint32_t ticks;
  };
  const Case cases[] = {{2, 36}, {0, 0}, {0.5, 9}, {1, 18}, {86400, 1573040}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.seconds));
    const std::uint32_t before = scripted::ticksElapsed();
    pauseSeconds(c.seconds);
    EXPECT_EQ(scripted::ticksElapsed() - before, c.ticks);
  }
  EXPECT_EQ(scripted::keysLeft(), 1u);
}

TEST_F(TextConsoleTest, BeepReturnsAtOnceAndThePauseKeepsItsLength) {
  beep();
  writeText("text");
  pauseSeconds(2);
  EXPECT_EQ(scripted::tonesSounded(), std::vector<std::uint32_t>{0});
  EXPECT_EQ(scripted::ticksElapsed(), 36u);
  EXPECT_EQ(row(1), rowWith(1, "text"));
}

TEST_F(TextConsoleTest, BreakRequestStopsTextAndNumberItemsBeforeTheyAreWritten) {
  scripted::typeKeys("ab");
  scripted::breakAfterScreenUpdates(0);
  EXPECT_THROW(writeText("lost"), BreakRequest);
  EXPECT_THROW(writeNumber(7), BreakRequest);
  EXPECT_EQ(row(1), std::string(80, ' '));
  EXPECT_EQ(scripted::keysLeft(), 0u);
  // The other operations do not look at it.
  tabTo(5);
  endLine();
  moveCursor(3, 3);
  clearScreen();
  pauseSeconds(1);
  EXPECT_TRUE(platform::breakRequested());
}

TEST_F(TextConsoleTest, ItemsWrittenTogetherLeaveTheScreenTheirOwnCallsWouldLeave) {
  // Where the items start: a row and column, or column 80 of row 24 filled,
  // its scroll pending.
  struct Start {
    const char* what;
    Integer row, column;
    bool scrollPending;
  };
  const Start starts[] = {
      {"column 1", 5, 1, false},
      {"line-fit at column 60", 5, 60, false},
      {"the window's last row", 24, 70, false},
      {"a scroll pending", 24, 80, true},
  };
  const std::string longText(85, 'L');
  const std::string_view controls =
      "a\tb\x1d\x1d"
      "c";
  const std::string_view bar = "/";
  const std::string_view empty;
  // Plain texts of 8, 11 and 19 characters, and texts whose one control
  // code is their last character, at 5, 8 and 10 characters.
  const std::string_view plain[] = {"abcdefgh", "abcdefghijk", "abcdefghijklmnopqrs"};
  const std::string_view lastControl[] = {"abcd\x1e", "abcdefg\x1e", "abcdefghi\x1e"};
  const Working real = 2.5;
  const Integer wide = -1234;
  const Integer four = 9999;
  // A row's characters and attributes.
  auto cellsOf = [](const platform::Screen& screen, int r) {
    std::string cells;
    for (const platform::Cell& cell : screen.row(r))
      cells.append({static_cast<char>(cell.character), static_cast<char>(cell.attribute)});
    return cells;
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(start.what);
    std::optional<TextConsole> oneByOne;
    for (const bool together : {false, true}) {
      clearScreen();
      labelRows();
      moveCursor(start.row, start.column);
      if (start.scrollPending) writeText("z");
      ASSERT_EQ(console().scrollPending, start.scrollPending);
      if (together) {
        writeItems({ScreenItem(four), bar, ScreenItem(wide), empty, ScreenItem(real), controls});
        writeLine({std::string_view(longText), ScreenItem(Integer{7})});
        writeItems({plain[0], lastControl[0], plain[1], lastControl[1], plain[2], lastControl[2]});
      } else {
        writeNumber(four);
        writeText("/");
        writeNumber(wide);
        writeText("");
        writeNumber(real);
        writeText(controls);
        writeText(longText);
        writeNumber(7);
        endLine();
        for (int i = 0; i < 3; ++i) {
          writeText(plain[i]);
          writeText(lastControl[i]);
        }
      }
      if (!together) {
        oneByOne = console();
        continue;
      }
      for (int r = 1; r <= platform::screenRows; ++r)
        EXPECT_EQ(cellsOf(console().screen, r), cellsOf(oneByOne->screen, r)) << "row " << r;
      EXPECT_EQ(cursor(),
                std::make_pair(oneByOne->screen.cursorRow, oneByOne->screen.cursorColumn));
      EXPECT_EQ(console().scrollPending, oneByOne->scrollPending);
    }
  }
}

TEST_F(TextConsoleTest, AnItemThatFitsItsRowIsTheCharacterOutputOfItsText) {
  // Control codes anywhere in texts of every length up to 20, among them
  // the last character of a word the text is read in: each acted on.
  for (std::size_t length = 1; length <= 20; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      std::string text(length, 'x');
      if (at < length) text[at] = static_cast<char>(control_code::cursorUp);
      SCOPED_TRACE(text);
      clearScreen();
      moveCursor(5, 3);
      showCharacters(text);
      const std::string expected = row(5) + row(4);
      const auto expectedCursor = cursor();
      clearScreen();
      moveCursor(5, 3);
      writeText(text);
      EXPECT_EQ(row(5) + row(4), expected);
      EXPECT_EQ(cursor(), expectedCursor);
    }
  }
}

TEST_F(TextConsoleTest, ABreakStopsItemsWrittenTogetherBeforeTheFirstNotYetWritten) {
  // Set by the screen change of "one": the items after it are not written.
  scripted::breakAfterScreenUpdates(1);
  writeText("one");
  const std::string_view two = "two";
  EXPECT_THROW(writeItems({two, ScreenItem(Integer{3})}), BreakRequest);
  EXPECT_THROW(writeLine({two}), BreakRequest);
  EXPECT_EQ(row(1), rowWith(1, "one"));
  EXPECT_EQ(cursor(), std::make_pair(1, 4));
}

TEST_F(TextConsoleTest, BreakAfterScreenUpdatesCountsWrites) {
  scripted::breakAfterScreenUpdates(2);
  writeText("one");
  writeText("two");
  EXPECT_THROW(writeText("three"), BreakRequest);
  EXPECT_EQ(row(1), rowWith(1, "onetwo"));
}

}  // namespace
