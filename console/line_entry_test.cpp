#include "console/line_entry.h"

#include "console/run_control.h"
#include "console/text_console.h"
#include "platform/scripted/scripted.h"
#include "tests/support/program.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>

namespace {

using Kind = platform::Key::Kind;

class LineEntryTest : public support::OnScriptedConsole {
 protected:
  static void typeBackspace() { scripted::typeKeys("\b"); }
  static void typeLeftArrow() { scripted::typeKey({Kind::leftArrow, 0}); }
};

// Every entry below is typed at a prompt and answered with Enter; `scanned` is
// the first item's value as a number, `integer` what promptInteger hands back
// (empty: the rounded value does not fit 16 bits).
struct NumberCase {
  std::string typed;
  Working scanned;
  std::optional<Integer> integer;
};

const NumberCase numberCases[] = {
    {"", 0, 0},
    {"  12  ", 12, 12},
    {"12abc", 12, 12},
    {"12,5", 12, 12},
    {"12 E5", 12, 12},
    {"\t7", 7, 7},
    {"abc", 0, 0},
    {"\"12\"", 0, 0},
    {"5e", 0, 0},
    {"5E+", 0, 0},
    {"12dogs", 0, 0},
    {"3.5", 3.5L, 4},
    {"4.5", 4.5L, 4},
    {"2.5", 2.5L, 2},
    {"-2.5", -2.5L, -2},
    {"-3.5", -3.5L, -4},
    {"9999.4", 9999.4L, 9999},
    {"9999.5", 9999.5L, 10000},
    {"1E3", 1000, 1000},
    {"&H3E7", 999, 999},
    {"-0.5", -0.5L, 0},
    {"32767.5", 32767.5L, std::nullopt},
    {"40000", 40000, std::nullopt},
    {"1E10", 1e10L, std::nullopt},
    {"1E306", 1e306L, std::nullopt},
    {"1E307", 0, 0},
    {"-32768.5", -32768.5L, -32768},
    {"-32768.6", -32768.6L, std::nullopt},
    // The value is held in the working precision: in single precision this
    // would be 32767.5 and not fit.
    {"32767.4999999999999", 32767.4999999999999L, 32767},
    {std::string(18, '0') + "3", 0, 0},  // 19 digits
    {std::string(17, '0') + "3", 3, 3},  // 18 digits
    {"1234567890.123456789", 0, 0},      // 19 digits with the point
    {"123456789.012345678", 123456789.012345678L, std::nullopt},
    {"12345678901234567.8", 12345678901234567.8L, std::nullopt},
    {"+941", 941, 941},
    {"-5", -5, -5},
    {".5", 0.5L, 0},
    {"12.", 12, 12},
    {"1.5e2", 150, 150},
    {"2D1", 20, 20},
    {"1e+3", 1000, 1000},
    {"25E-1", 2.5L, 2},
    {"1E-306", 1e-306L, 0},
    {"1E-307", 0, 0},
    {"1.5E-305", 1.5e-305L, 0},
    {"1.5E-306", 0, 0},
    {"1E325", 0, 0},
    {"1E4294967299", 0, 0},  // an exponent past every integer type: out of range, not 1E3
    {"+-5", 0, 0},
    {"+ 5", 0, 0},
    {"-.", 0, 0},
    {"&O17", 15, 15},
    {"&q17", 15, 15},
    {"&17", 15, 15},
    {"&B101", 5, 5},
    {"&b102", 2, 2},
    {"&HFFFF", -1, -1},
    {"&hffff", -1, -1},
    {"&H8000", -32768, -32768},
    {"&H7FFF", 32767, 32767},
    {"&H10000", 0, 0},
    {"&177777", -1, -1},
    {"&777777", 0, 0},
    {"&G", 0, 0},
    {"&H", 0, 0},
    {"&", 0, 0},
    {"&8", 0, 0},
};

bool sameValue(Working got, Working expected) {
  return std::fabs(got - expected) <= std::fabs(expected) * 4 * LDBL_EPSILON;
}

TEST_F(LineEntryTest, NumberForms) {
  for (const NumberCase& c : numberCases) {
    SCOPED_TRACE("typed: " + c.typed);
    EntryLine line{c.typed, 0};
    const Working scanned = nextNumberItem(line);
    EXPECT_TRUE(sameValue(scanned, c.scanned))
        << static_cast<double>(scanned) << " != " << static_cast<double>(c.scanned);

    clearScreen();
    scripted::typeKeys(c.typed + "\r");
    EXPECT_EQ(promptInteger("", false), c.integer);
    EXPECT_EQ(scripted::keysLeft(), 0u);
  }
}

TEST_F(LineEntryTest, ScanNumberCountsTheBytesItUses) {
  struct Case {
    std::string text;
    std::size_t used;
  };
  const Case cases[] = {{"12abc", 2}, {"1.5e2,", 5}, {"&H3E7 x", 5}, {"abc", 0},
                        {"+x", 0},    {"&G", 0},     {"-7", 2},      {"12 E5", 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(scanNumber(c.text).used, c.used) << c.text;
  }
}

TEST_F(LineEntryTest, TextItems) {
  struct Case {
    std::string line;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"", {""}},
      {"  hello world  ,x", {"hello world  ", "x"}},
      {"\"a,b\" , c", {"a,b", "c"}},
      {"\"abc", {"abc"}},
      {",x", {"", "x"}},
      {"a, b ,c", {"a", "b ", "c"}},
      {"\t\nx", {"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EntryLine line{c.line, 0};
    for (const std::string& item : c.items) EXPECT_EQ(nextTextItem(line), item);
    EXPECT_EQ(line.readPosition, c.line.size());
  }
}

TEST_F(LineEntryTest, NumberItemThenTextItem) {
  EntryLine line{" 12 , rest", 0};
  EXPECT_EQ(nextNumberItem(line), 12);
  EXPECT_EQ(nextTextItem(line), "rest");
}

TEST_F(LineEntryTest, TitlePromptHasNoQueryMark) {
  constexpr std::string_view title =
      cp737Fixed<"                        Πατήστε <ΕΝΤΕΡ> για συνέχιση ", 53>;
  moveCursor(21, 1);
  scripted::typeKeys("\r");
  EXPECT_EQ(promptLine(title, false), "");
  EXPECT_EQ(row(21), rowWith(1, std::string(title)));
  EXPECT_EQ(cursor(), std::make_pair(22, 1));
}

TEST_F(LineEntryTest, QueryMarkFollowsThePromptAndTheLineIsEnded) {
  constexpr std::string_view prompt = cp737Text<"Πάτησε ΕΝΤΕΡ για συνέχιση ">;
  moveCursor(23, 1);
  scripted::typeKeys("ok\r");
  EXPECT_EQ(promptLine(prompt, true), "ok");
  EXPECT_EQ(row(23), rowWith(1, std::string(prompt) + "? ok"));
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
}

TEST_F(LineEntryTest, ThePromptWrapsWithoutTheLineFitRule) {
  moveCursor(3, 75);
  scripted::typeKeys("\r");
  promptLine("0123456789", false);
  EXPECT_EQ(row(3), rowWith(75, "012345"));
  EXPECT_EQ(row(4), rowWith(1, "6789"));
  EXPECT_EQ(cursor(), std::make_pair(5, 1));
}

TEST_F(LineEntryTest, EntryOnTheLastRowScrollsWhenEnded) {
  moveCursor(1, 1);
  writeText("top");
  moveCursor(24, 1);
  scripted::typeKeys("7\r");
  EXPECT_EQ(promptInteger("N", true), 7);
  EXPECT_EQ(row(23), rowWith(1, "N? 7"));
  EXPECT_EQ(row(24), std::string(80, ' '));
  EXPECT_EQ(row(1), std::string(80, ' '));
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
}

TEST_F(LineEntryTest, TheLineHoldsAtMost255Characters) {
  scripted::typeKeys(std::string(300, 'x'));
  typeBackspace();
  scripted::typeKeys("y");
  scripted::typeKey({Kind::noCharacter, 0});  // the line is full: no code 0 either
  scripted::typeKeys("\r");
  const EntryLine line = readEntryLine();
  EXPECT_EQ(line.bytes, std::string(254, 'x') + "y");
  EXPECT_EQ(row(1), std::string(80, 'x'));
  EXPECT_EQ(row(3), std::string(80, 'x'));
  EXPECT_EQ(row(4), rowWith(1, std::string(14, 'x') + "y"));
  EXPECT_EQ(cursor(), std::make_pair(4, 16));
}

TEST_F(LineEntryTest, BackspaceAndLeftArrowRemoveAcrossTheRowBoundary) {
  moveCursor(5, 79);
  scripted::typeKeys("abc");
  typeBackspace();
  typeLeftArrow();
  scripted::typeKeys("\r");
  const EntryLine line = readEntryLine();
  EXPECT_EQ(line.bytes, "a");
  EXPECT_EQ(row(5), rowWith(79, "a"));
  EXPECT_EQ(row(6), std::string(80, ' '));
  EXPECT_EQ(cursor(), std::make_pair(5, 80));
}

TEST_F(LineEntryTest, BackspaceOnAnEmptyLineIsIgnored) {
  showCharacters("> ");
  typeBackspace();
  typeLeftArrow();
  scripted::typeKeys("\x1b\r");
  EXPECT_EQ(readEntryLine().bytes, "");
  EXPECT_EQ(row(1), rowWith(1, "> "));
  EXPECT_EQ(cursor(), std::make_pair(1, 3));
}

TEST_F(LineEntryTest, EscBlanksTheTypedTextAcrossRows) {
  moveCursor(7, 70);
  showCharacters("> ");
  scripted::typeKeys("0123456789abcdef\x1bok\r");
  EXPECT_EQ(readEntryLine().bytes, "ok");
  EXPECT_EQ(row(7), rowWith(70, "> ok"));
  EXPECT_EQ(row(8), std::string(80, ' '));
  EXPECT_EQ(cursor(), std::make_pair(7, 74));
}

TEST_F(LineEntryTest, BackspaceAfterATextEndingInColumn80OfRow24) {
  moveCursor(1, 1);
  writeText("top");
  moveCursor(24, 79);
  scripted::typeKeys("ab");  // fills column 80 of row 24: the scroll is pending
  typeBackspace();
  scripted::typeKeys("\r");
  EXPECT_EQ(readEntryLine().bytes, "a");
  EXPECT_EQ(row(23), rowWith(79, "a"));
  EXPECT_EQ(row(24), std::string(80, ' '));
  EXPECT_EQ(cursor(), std::make_pair(23, 80));
}

TEST_F(LineEntryTest, AKeyWithoutACharacterStoresCode0AndAnEmptyCell) {
  scripted::typeKeys("a");
  scripted::typeKey({Kind::noCharacter, 0});
  scripted::typeKeys("b\r");
  const EntryLine line = readEntryLine();
  EXPECT_EQ(line.bytes, std::string("a\0b", 3));
  EXPECT_EQ(scripted::screen().row(1)[1].character, 0);
  EXPECT_EQ(cursor(), std::make_pair(1, 4));
}

TEST_F(LineEntryTest, ControlCharactersActOnTheScreenAndAreStored) {
  writeText("old text");
  endLine();
  scripted::typeKeys(
      "a\x0c"
      "b\x07\x03\x1a\r");
  const EntryLine line = readEntryLine();
  EXPECT_EQ(line.bytes,
            "a\x0c"
            "b\x07\x03\x1a");
  EXPECT_EQ(row(1), rowWith(1, "b\x03\x1a"));
  EXPECT_EQ(row(2), std::string(80, ' '));
  EXPECT_EQ(scripted::tonesSounded().size(), 1u);
}

TEST_F(LineEntryTest, TheCursorIsShownOnlyWhileWaiting) {
  for (bool before : {false, true}) {
    showCursor(before);
    scripted::typeKeys("\r");
    readEntryLine();
    EXPECT_EQ(cursorShown(), before);
  }
  EXPECT_EQ(scripted::cursorShownAtKeys(), (std::vector<bool>{true, true}));
}

TEST_F(LineEntryTest, KeysTypedAheadAnswerTheNextPrompts) {
  scripted::typeKeys("\r\r");
  promptLine("first", true);
  promptLine("second", true);
  EXPECT_EQ(scripted::keysLeft(), 0u);
  EXPECT_EQ(row(1), rowWith(1, "first? "));
  EXPECT_EQ(row(2), rowWith(1, "second? "));
}

TEST_F(LineEntryTest, ABreakWhileWaitingEndsTheRunAndLeavesTheTypedText) {
  scripted::typeKeys("12");
  scripted::typeBreak();
  scripted::typeKeys("3\r");
  EXPECT_THROW(promptInteger("N", true), BreakRequest);
  EXPECT_EQ(row(1), rowWith(1, "N? 12"));
  EXPECT_FALSE(cursorShown());
}

TEST_F(LineEntryTest, ABreakAlreadySetIsActedOnAfterThePromptIsWritten) {
  scripted::typeKeys("5\r");
  scripted::breakAfterScreenUpdates(0);
  EXPECT_THROW(promptLine("P", true), BreakRequest);
  EXPECT_EQ(row(1), rowWith(1, "P? "));
  EXPECT_EQ(scripted::keysLeft(), 0u);  // the keys typed ahead are discarded
}

}  // namespace
