#include "platform/terminal/terminal_frame.h"

#include "platform/cp737.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using platform::Cell;
using platform::Screen;
using terminal_frame::Shown;
using terminal_frame::Size;

/// A small terminal that does what the composed bytes ask of it: cursor
/// moves, colours, clearing, a scroll region, line feeds, the cursor shown
/// or hidden, UTF-8 glyphs. Its cells are read back as code-page-737 cells.
struct Terminal {
  std::array<std::array<Cell, 80>, 25> cells{};
  int rows = 25;
  int row = 1, column = 1;
  int top = 1, bottom = 25;
  int attribute = 7;
  bool cursorVisible = true;
  std::string faults;

  void lineFeed() {
    if (row != bottom) {
      row = std::min(row + 1, rows);
      return;
    }
    for (int r = top; r < bottom; ++r) cells[std::size_t(r - 1)] = cells[std::size_t(r)];
    cells[std::size_t(bottom - 1)].fill(Cell{' ', std::uint8_t(attribute)});
  }

  void colours(std::string_view parameters) {
    constexpr int pcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    std::size_t at = 0;
    while (at <= parameters.size()) {
      std::size_t end = std::min(parameters.find(';', at), parameters.size());
      int value = end > at ? std::stoi(std::string(parameters.substr(at, end - at))) : 0;
      if (value == 0)
        attribute = 7;
      else if (value >= 30 && value <= 37)
        attribute = (attribute & 0xF0) | pcColour[value - 30];
      else if (value >= 90 && value <= 97)
        attribute = (attribute & 0xF0) | 8 | pcColour[value - 90];
      else if (value >= 40 && value <= 47)
        attribute = (attribute & 0x0F) | pcColour[value - 40] << 4;
      else
        faults += "SGR " + std::to_string(value) + "; ";
      at = end + 1;
    }
  }

  void control(std::string_view parameters, char final) {
    auto number = [&](std::size_t index, int otherwise) {
      std::size_t at = 0;
      for (std::size_t i = 0; i < index && at != std::string_view::npos; ++i)
        at = parameters.find(';', at) == std::string_view::npos ? std::string_view::npos
                                                                : parameters.find(';', at) + 1;
      if (at == std::string_view::npos || at >= parameters.size() || parameters[at] == ';')
        return otherwise;
      return std::stoi(std::string(parameters.substr(at)));
    };
    if (final == 'H') {
      row = number(0, 1);
      column = number(1, 1);
    } else if (final == 'J' && parameters == "2") {
      for (auto& line : cells) line.fill(Cell{' ', std::uint8_t(attribute)});
    } else if (final == 'm') {
      colours(parameters);
    } else if (final == 'r') {
      top = number(0, 1);
      bottom = number(1, rows);
      row = column = 1;
    } else if (parameters == "?25" && (final == 'h' || final == 'l')) {
      cursorVisible = final == 'h';
    } else if (parameters == "?7" && (final == 'h' || final == 'l')) {
    } else {
      faults += "CSI " + std::string(parameters) + final + "; ";
    }
  }

  void put(char32_t glyph) {
    static const std::map<char32_t, std::uint8_t> codes = [] {
      std::map<char32_t, std::uint8_t> table;
      // Code 0 is drawn as a space too; a space reads back as code 32.
      for (int code = 1; code < 256; ++code)
        table[cp737::glyphs[std::size_t(code)]] = std::uint8_t(code);
      return table;
    }();
    auto found = codes.find(glyph);
    if (found == codes.end() || column > 80) {
      faults += "glyph; ";
      return;
    }
    cells[std::size_t(row - 1)][std::size_t(column - 1)] =
        Cell{found->second, std::uint8_t(attribute)};
    ++column;
  }

  void take(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      unsigned char byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
      } else if (byte == '\n') {
        lineFeed();
        ++i;
      } else if (byte == '\r') {
        column = 1;
        ++i;
      } else if (byte < 0x20 || byte == 0x7f) {
        faults += "control byte " + std::to_string(byte) + "; ";
        ++i;
      } else {
        std::size_t length = byte < 0x80 ? 1 : byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
        char32_t glyph = length == 1 ? byte : byte & (0x7f >> length);
        for (std::size_t k = 1; k < length; ++k)
          glyph = glyph << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3f);
        put(glyph);
        i += length;
      }
    }
  }
};

/// A screen whose row r (1-based) reads "row r" then `mark`.
Screen numberedRows(int from, char mark = ' ') {
  Screen screen;
  for (int r = 0; r < 25; ++r) {
    std::string text = "row " + std::to_string(from + r) + mark;
    for (std::size_t c = 0; c < text.size(); ++c)
      screen.row(r + 1)[c].character = std::uint8_t(text[c]);
  }
  return screen;
}

/// The terminal shows what `shown` says it shows.
Terminal terminalShowing(const Shown& shown) {
  Terminal terminal;
  terminal.cells = shown.cells;
  terminal.cursorVisible = shown.cursorVisible;
  return terminal;
}

/// The terminal shows the wanted cells of the rows drawn, and the cursor.
void expectShows(const Terminal& terminal, const Screen& wanted, int drawnRows) {
  EXPECT_EQ(terminal.faults, "");
  for (int r = 0; r < drawnRows; ++r) {
    for (int c = 0; c < 80; ++c) {
      Cell want = wanted.row(r + 1)[std::size_t(c)];
      if (want.character == 0) want.character = ' ';  // both are drawn blank
      const Cell got = terminal.cells[std::size_t(r)][std::size_t(c)];
      ASSERT_TRUE(want.character == got.character && want.attribute == got.attribute)
          << "row " << r + 1 << " column " << c + 1;
    }
  }
  EXPECT_EQ(terminal.cursorVisible, wanted.cursorVisible);
  if (wanted.cursorVisible) {
    EXPECT_EQ(terminal.row, wanted.cursorRow);
    EXPECT_EQ(terminal.column, wanted.cursorColumn);
  }
}

struct FrameCase {
  const char* what;
  Screen before;  ///< shown before the frame (after a full redraw)
  Screen wanted;
  Size size;
  std::size_t mostBytes;  ///< the frame is no longer than this
};

Screen withCell(Screen screen, int row, int column, Cell cell) {
  screen.row(row)[std::size_t(column - 1)] = cell;
  return screen;
}

Screen withCursor(Screen screen, int row, int column) {
  screen.cursorVisible = true;
  screen.cursorRow = row;
  screen.cursorColumn = column;
  return screen;
}

Screen everyCode() {
  Screen screen;
  for (int code = 0; code < 256; ++code)
    screen.row(code / 80 + 1)[std::size_t(code % 80)] = Cell{std::uint8_t(code), 7};
  return screen;
}

/// numberedRows(0) with rows 1-24 scrolled up by `by` as the console scrolls
/// them, its ring of rows starting at `ringStart` first; row 25 stays.
Screen scrolledWindow(int by, int ringStart = 0) {
  Screen screen;
  screen.windowStart = ringStart;
  const Screen numbered = numberedRows(0);
  for (int r = 1; r <= 25; ++r) screen.row(r) = numbered.row(r);
  for (int step = 0; step < by; ++step) {
    screen.rollWindow();
    screen.row(24) = numberedRows(24 + step).row(1);
  }
  return screen;
}

const FrameCase frameCases[] = {
    {"nothing changed", numberedRows(0), numberedRows(0), {25, 80}, 0},
    {"one cell", numberedRows(0), withCell(numberedRows(0), 5, 10, {'x', 7}), {25, 80}, 8},
    {"one cell in colour",
     numberedRows(0),
     withCell(numberedRows(0), 1, 80, {0xE9, 0x1F}),
     {25, 80},
     24},
    {"a mark on every row", numberedRows(0), numberedRows(0, '*'), {25, 80}, 25 * 8},
    {"the window scrolled by one", numberedRows(0), scrolledWindow(1), {25, 80}, 40},
    {"the window scrolled by three", numberedRows(0), scrolledWindow(3), {25, 80}, 80},
    {"the window scrolled by three across the ring's end",
     numberedRows(0),
     scrolledWindow(3, 22),
     {25, 80},
     80},
    {"the cursor shown", numberedRows(0), withCursor(numberedRows(0), 3, 7), {25, 80}, 12},
    {"the cursor shown after a changed cell",
     withCursor(numberedRows(0), 3, 7),
     withCursor(withCell(numberedRows(0), 3, 6, {'y', 7}), 3, 7),
     {25, 80},
     24},
    // A space typed over a space: only the cursor moves, and stays shown.
    {"the cursor moved over a cell that needs no drawing",
     withCursor(numberedRows(0), 3, 7),
     withCursor(numberedRows(0), 3, 8),
     {25, 80},
     8},
    {"the cursor hidden, no cell changed",
     withCursor(numberedRows(0), 3, 7),
     numberedRows(0),
     {25, 80},
     6},
    {"every code as its glyph", Screen{}, everyCode(), {25, 80}, 2000},
    {"a terminal of 24 rows", Screen{}, numberedRows(0, '+'), {24, 100}, 4000},
};

TEST(TerminalFrame, FramesBringTheTerminalToTheWantedCells) {
  for (const FrameCase& c : frameCases) {
    SCOPED_TRACE(c.what);
    Shown shown;
    terminal_frame::composeFrame(c.before, c.size, shown);
    Terminal terminal = terminalShowing(shown);
    terminal.rows = c.size.rows;
    terminal.bottom = c.size.rows;
    const std::string bytes = terminal_frame::composeFrame(c.wanted, c.size, shown);
    terminal.take(bytes);
    expectShows(terminal, c.wanted, terminal_frame::drawnRows(c.size));
    EXPECT_LE(bytes.size(), c.mostBytes);
    EXPECT_TRUE(shown.valid);
  }
}

TEST(TerminalFrame, FirstFrameClearsAndDrawsEveryCell) {
  Shown shown;
  const Screen wanted = withCursor(numberedRows(0), 25, 80);
  const std::string bytes = terminal_frame::composeFrame(wanted, {25, 80}, shown);
  EXPECT_EQ(bytes.substr(0, 22), "\x1b[0m\x1b[?7l\x1b[?25l\x1b[H\x1b[2J");
  Terminal terminal;
  terminal.take(bytes);
  expectShows(terminal, wanted, 25);
}

TEST(TerminalFrame, OneChangedCellIsOneMoveAndOneGlyph) {
  Shown shown;
  terminal_frame::composeFrame(numberedRows(0), {25, 80}, shown);
  EXPECT_EQ(
      terminal_frame::composeFrame(withCell(numberedRows(0), 5, 10, {0x98, 7}), {25, 80}, shown),
      "\x1b[5;10H\xce\xb1");
}

TEST(TerminalFrame, ScrolledWindowLetsTheTerminalScroll) {
  Shown shown;
  terminal_frame::composeFrame(numberedRows(0), {25, 80}, shown);
  const std::string bytes = terminal_frame::composeFrame(scrolledWindow(1), {25, 80}, shown);
  EXPECT_EQ(bytes.substr(0, 18), "\x1b[1;24r\x1b[24;1H\n\x1b[r");
}

TEST(TerminalFrame, TheTerminalScrollsOnlyWhenThatSavesTwoRowsOrMore) {
  // numberedRows(0) shown; wanted: rows unlike any shown, but for `moved`
  // rows that stand one row higher than shown and `kept` rows that stay.
  struct Case {
    const char* what;
    int moved;
    int kept;
    bool scrolls;
  };
  const Case cases[] = {
      {"one row gained: redrawn", 1, 0, false},
      {"two rows gained: scrolled", 2, 0, true},
      {"one row more moved than kept: redrawn", 4, 3, false},
      {"two rows more moved than kept: scrolled", 5, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Screen before = numberedRows(0);
    Screen wanted = numberedRows(100);
    for (int r = 1; r <= c.moved; ++r) wanted.row(r) = before.row(r + 1);
    for (int r = 24 - c.kept + 1; r <= 24; ++r) wanted.row(r) = before.row(r);
    Shown shown;
    terminal_frame::composeFrame(before, {25, 80}, shown);
    Terminal terminal = terminalShowing(shown);
    const std::string bytes = terminal_frame::composeFrame(wanted, {25, 80}, shown);
    EXPECT_EQ(bytes.find("\x1b[1;24r") != std::string::npos, c.scrolls);
    terminal.take(bytes);
    expectShows(terminal, wanted, 25);
  }
}

TEST(TerminalFrame, SmallTerminalGetsANoticeThenAFullRedraw) {
  Shown shown;
  terminal_frame::composeFrame(numberedRows(0), {25, 80}, shown);
  // The host finds the new size and forgets what was shown.
  shown.valid = false;
  const std::string notice = terminal_frame::composeFrame(numberedRows(1), {20, 60}, shown);
  EXPECT_NE(notice.find("80 x 24"), std::string::npos);
  EXPECT_EQ(terminal_frame::composeFrame(numberedRows(1), {20, 60}, shown), "");
  Terminal terminal;
  terminal.take(terminal_frame::composeFrame(numberedRows(1), {25, 80}, shown));
  expectShows(terminal, numberedRows(1), 25);
}

TEST(TerminalFrame, StopBytesGiveTheTerminalBackWithTheCursorInPlace) {
  const Screen screen = withCursor(Screen{}, 30, 0);
  EXPECT_EQ(terminal_frame::stopBytes(&screen, {25, 80}), "\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;1H");
  EXPECT_EQ(terminal_frame::stopBytes(&screen, {24, 80}), "\x1b[0m\x1b[?7h\x1b[?25h\x1b[24;1H");
  EXPECT_EQ(terminal_frame::stopBytes(nullptr, {25, 80}), terminal_frame::restoreSequence);
  EXPECT_EQ(terminal_frame::stopBytes(nullptr, {10, 40}), terminal_frame::restoreSequence);
}

/// `screen` with the code-page-737 bytes of `text` from `column` of `row`.
Screen withText(Screen screen, int row, int column, std::string_view text) {
  for (char byte : text) screen = withCell(screen, row, column++, {std::uint8_t(byte), 7});
  return screen;
}

struct SmallStopCase {
  const char* what;
  Screen screen;
  Size size;
  std::string lines;  ///< what follows the notice, after the restore sequence
};

const SmallStopCase smallStopCases[] = {
    {"an error report on the last row, below an empty row",
     withCursor(withText(withText(Screen{}, 23, 1, " 96 / 97 =... 96"), 25, 1,
                         "Error 61  at pgm-ctr: 412 "),
                25, 27),
     {12, 40},
     "\x1b[2;1H\r\nError 61  at pgm-ctr: 412\r\n"},
    {"the normal end: the cursor below the last word",
     withText(withCursor(Screen{}, 24, 1), 23, 1, cp737Text<"Τέλος">),
     {10, 30},
     "\x1b[2;1H\r\nΤέλος\r\n"},
    {"rows below the cursor that are not blank, glyphs of control codes",
     withText(withText(withCursor(Screen{}, 3, 5), 3, 1,
                       "a\x03"
                       "b"),
              6, 2, "\x01"),
     {24, 79},
     "\x1b[2;1H\r\na♥b\r\n ☺\r\n"},
    {"a notice of four lines, in a window of three rows",
     withText(withCursor(Screen{}, 1, 4), 1, 1, "abc"),
     {3, 12},
     "\x1b[3;1H\r\nabc\r\n"},
    {"nothing on the screen: the cursor's row alone",
     withCursor(Screen{}, 9, 1),
     {10, 40},
     "\x1b[2;1H\r\n\r\n"},
};

TEST(TerminalFrame, StopBytesOfASmallTerminalFollowTheNoticeWithTheLastRows) {
  for (const SmallStopCase& c : smallStopCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(terminal_frame::stopBytes(&c.screen, c.size),
              std::string(terminal_frame::restoreSequence) + c.lines);
  }
}

TEST(TerminalFrame, NoticeIsWrappedAtWordsToTheWidth) {
  const std::pair<int, std::vector<std::string>> cases[] = {
      {80, {"Μεγαλώστε το παράθυρο", "τουλάχιστον 80 x 24"}},
      {21, {"Μεγαλώστε το παράθυρο", "τουλάχιστον 80 x 24"}},
      {20, {"Μεγαλώστε το", "παράθυρο", "τουλάχιστον 80 x 24"}},
      {12, {"Μεγαλώστε το", "παράθυρο", "τουλάχιστον", "80 x 24"}},
      {9, {"Μεγαλώστε", "το", "παράθυρο", "τουλάχιστ", "ον", "80 x 24"}},
      {4, {"Μεγα", "λώστ", "ε", "το", "παρά", "θυρο", "τουλ", "άχισ", "τον", "80", "x 24"}},
  };
  for (const auto& [columns, lines] : cases)
    EXPECT_EQ(terminal_frame::noticeLines(columns), lines) << columns << " columns";
}

TEST(TerminalFrame, NoticeKeepsEveryLetterAtAnyWidth) {
  auto characters = [](std::string_view text) {
    return std::count_if(text.begin(), text.end(), [](char byte) { return (byte & 0xC0) != 0x80; });
  };
  std::string letters;
  for (const std::string& line : terminal_frame::noticeLines(80)) letters += line;
  std::erase(letters, ' ');
  for (int columns = 1; columns <= 80; ++columns) {
    std::string joined;
    for (const std::string& line : terminal_frame::noticeLines(columns)) {
      EXPECT_LE(characters(line), columns) << line;
      EXPECT_FALSE(line.empty() || line.front() == ' ' || line.back() == ' ') << '[' << line << ']';
      joined += line;
    }
    std::erase(joined, ' ');
    EXPECT_EQ(joined, letters) << columns << " columns";
  }
}

TEST(TerminalFrame, NoticeIsDrawnAgainForANewSize) {
  Shown shown;
  terminal_frame::composeFrame(numberedRows(0), {10, 30}, shown);
  EXPECT_EQ(terminal_frame::composeFrame(numberedRows(0), {10, 30}, shown), "");
  const std::string narrower = terminal_frame::composeFrame(numberedRows(0), {10, 20}, shown);
  EXPECT_NE(narrower.find("\x1b[2;1Hπαράθυρο\x1b[3;1Hτουλάχιστον 80 x 24"), std::string::npos)
      << narrower;
}

// The signal handlers give the terminal back with giveBackBytes at the place
// of the last frame; the program's end with stopBytes: the same bytes, which
// on a terminal too small for the screen the rows it ended with follow.
TEST(TerminalFrame, TheSignalHandlersGiveBackTheSameBytesAsTheEnd) {
  struct Case {
    const char* what;
    int cursorRow, cursorColumn;
    terminal_frame::Size size;
    terminal_frame::HandBack place;
  } cases[] = {
      {"the cursor where the console has it", 7, 13, {25, 80}, {7, 13}},
      {"row 25 on a terminal of 24 rows", 25, 1, {24, 80}, {24, 1}},
      {"the last cell", 25, 80, {50, 200}, {25, 80}},
      {"a terminal too small: left where it is", 7, 13, {20, 60}, {0, 0}},
  };
  for (const Case& c : cases) {
    const Screen screen = withCursor(Screen{}, c.cursorRow, c.cursorColumn);
    const terminal_frame::HandBack place = terminal_frame::handBack(&screen, c.size);
    EXPECT_EQ(place.row, c.place.row) << c.what;
    EXPECT_EQ(place.column, c.place.column) << c.what;
    const std::string stop = terminal_frame::stopBytes(&screen, c.size);
    const terminal_frame::FixedBytes bytes = terminal_frame::giveBackBytes(place);
    const std::string_view giveBack = bytes.view();
    if (terminal_frame::tooSmall(c.size)) {
      EXPECT_TRUE(stop.starts_with(giveBack)) << c.what;
      EXPECT_GT(stop.size(), giveBack.size()) << c.what;
    } else {
      EXPECT_EQ(giveBack, stop) << c.what;
    }
  }
  EXPECT_EQ(terminal_frame::handBack(nullptr, {25, 80}).row, 0);
  const terminal_frame::FixedBytes restoreOnly = terminal_frame::giveBackBytes({});
  EXPECT_EQ(restoreOnly.view(), terminal_frame::restoreSequence);
}

// After a break the shell's prompt starts on a line of its own: the cursor,
// put back where the console has it, goes on to the next line unless it is
// at the start of its row. The program's own end leaves it where it is (the
// end note starts its own line).
TEST(TerminalFrame, AfterABreakTheCursorIsLeftAtTheStartOfALine) {
  using terminal_frame::CursorEnd;
  const std::string restore(terminal_frame::restoreSequence);
  struct Case {
    const char* what;
    int cursorRow, cursorColumn;
    terminal_frame::Size size;
    CursorEnd ending;
    std::string bytes;  ///< of stopBytes and, with the size fitting, giveBackBytes
  };
  const Case cases[] = {
      {"a break after the prompt's text",
       23,
       42,
       {25, 80},
       CursorEnd::freshLine,
       restore + "\x1b[23;42H\r\n"},
      {"a break on the last row",
       25,
       80,
       {25, 80},
       CursorEnd::freshLine,
       restore + "\x1b[25;80H\r\n"},
      {"a break at the start of a row",
       12,
       1,
       {25, 80},
       CursorEnd::freshLine,
       restore + "\x1b[12;1H"},
      {"the program's own end after a report",
       23,
       42,
       {25, 80},
       CursorEnd::inPlace,
       restore + "\x1b[23;42H"},
  };
  for (const Case& c : cases) {
    const Screen screen = withCursor(Screen{}, c.cursorRow, c.cursorColumn);
    EXPECT_EQ(terminal_frame::stopBytes(&screen, c.size, c.ending), c.bytes) << c.what;
    const terminal_frame::FixedBytes handler =
        terminal_frame::giveBackBytes(terminal_frame::handBack(&screen, c.size), c.ending);
    EXPECT_EQ(handler.view(), c.bytes) << c.what;
  }
  // A terminal too small for the screen: its rows follow the notice as
  // lines, each ended; no screen at all: the modes alone.
  const Screen screen = withCursor(Screen{}, 23, 42);
  EXPECT_TRUE(terminal_frame::stopBytes(&screen, {20, 60}, CursorEnd::freshLine).ends_with("\r\n"));
  EXPECT_EQ(terminal_frame::stopBytes(nullptr, {25, 80}, CursorEnd::freshLine), restore);
}

TEST(TerminalFrame, CursorMovesWithoutAllocating) {
  struct Case {
    int row, column;
    const char* bytes;
  } cases[] = {
      {1, 1, "\x1b[1;1H"},
      {9, 10, "\x1b[9;10H"},
      {25, 80, "\x1b[25;80H"},
      {100, 999, "\x1b[100;999H"},
  };
  for (const Case& c : cases) {
    const terminal_frame::FixedBytes move = terminal_frame::cursorMove(c.row, c.column);
    EXPECT_EQ(move.view(), c.bytes) << c.row << ' ' << c.column;
    const terminal_frame::FixedBytes giveBack = terminal_frame::giveBackBytes({c.row, c.column});
    EXPECT_EQ(giveBack.view(), std::string(terminal_frame::restoreSequence) + c.bytes);
  }
}

}  // namespace
