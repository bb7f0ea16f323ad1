#include "console/text_console.h"

#include "console/number_forms.h"
#include "console/run_errors.h"
#include "console/text_files.h"
#include "platform/tick_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int windowBottom = 24;
constexpr std::uint8_t normalAttribute = 7;

/// The tab's stops: columns 1, 9, 17, ...
constexpr int tabWidth = 8;

/// The line end the console writes: column 1 of the next row.
constexpr char newLine[] = {static_cast<char>(control_code::carriageReturn), '\0'};

platform::Screen& screen() {
  return console().screen;
}

void blankRow(int row) {
  screen().row(row).fill(platform::Cell{' ', normalAttribute});
}

/// Rows 2-24 move up one row, row 24 becomes blank; row 25 stays.
void scrollWindow() {
  screen().rollWindow();
  blankRow(windowBottom);
}

void clearCells() {
  for (int row = 1; row <= platform::screenRows; ++row) blankRow(row);
  screen().cursorRow = 1;
  screen().cursorColumn = 1;
  console().scrollPending = false;
}

/// Column 1 of the next row; from the window's last row (or row 25) the
/// window scrolls, at once or, when nothing more of the write follows, later.
void nextRow(bool moreFollows) {
  platform::Screen& s = screen();
  s.cursorColumn = 1;
  if (s.cursorRow < windowBottom) {
    ++s.cursorRow;
    return;
  }
  s.cursorRow = windowBottom;
  if (moreFollows) {
    scrollWindow();
  } else {
    console().scrollPending = true;
  }
}

/// Stores one character in the cell under the cursor and advances.
void storeCharacter(std::uint8_t character, bool moreFollows) {
  platform::Screen& s = screen();
  s.row(s.cursorRow)[static_cast<std::size_t>(s.cursorColumn - 1)] =
      platform::Cell{character, normalAttribute};
  if (++s.cursorColumn > platform::screenColumns) nextRow(moreFollows);
}

/// The codes the character output acts on instead of storing them, one bit
/// each: all below 32.
constexpr std::uint32_t controlCodes = [] {
  using namespace control_code;
  std::uint32_t codes = 1u << bell;
  for (std::uint8_t code = tab; code <= carriageReturn; ++code) codes |= 1u << code;
  for (std::uint8_t code = cursorRight; code <= cursorDown; ++code) codes |= 1u << code;
  return codes;
}();

bool isControlCode(std::uint8_t code) {
  return code < 32 && ((controlCodes >> code) & 1u) != 0;
}

/// Stores the characters from `at` on, up to the next control code or the
/// row's end, in the cells from the cursor on, and advances; returns where it
/// stopped.
std::size_t storeRun(std::string_view characters, std::size_t at) {
  platform::Screen& s = screen();
  platform::Row& row = s.row(s.cursorRow);
  auto column = static_cast<std::size_t>(s.cursorColumn - 1);
  constexpr auto columns = static_cast<std::size_t>(platform::screenColumns);
  const std::size_t end =
      at + std::min(characters.size() - at, column < columns ? columns - column : 0);
  for (; at < end; ++at, ++column) {
    const auto character = static_cast<std::uint8_t>(characters[at]);
    if (isControlCode(character)) break;
    row[column] = platform::Cell{character, normalAttribute};
  }
  s.cursorColumn = static_cast<int>(column) + 1;
  if (s.cursorColumn > platform::screenColumns) nextRow(at < characters.size());
  return at;
}

/// The console's character output: one write of a run of characters, control
/// codes acted on.
void showRun(std::string_view characters) {
  if (characters.empty()) return;
  TextConsole& c = console();
  platform::Screen& s = c.screen;
  if (c.scrollPending) {
    c.scrollPending = false;
    scrollWindow();
    s.cursorRow = windowBottom;
    s.cursorColumn = 1;
  }
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const bool moreFollows = i + 1 < characters.size();
    const auto character = static_cast<std::uint8_t>(characters[i]);
    if (!isControlCode(character)) {
      i = storeRun(characters, i) - 1;
      continue;
    }
    switch (character) {
      case control_code::bell:
        handed_over::soundTone();
        break;
      case control_code::tab:
        for (int spaces = tabWidth - (s.cursorColumn - 1) % tabWidth; spaces > 0; --spaces) {
          storeCharacter(' ', moreFollows || spaces > 1);
        }
        break;
      case control_code::lineFeed:
      case control_code::carriageReturn:
        nextRow(true);
        break;
      case control_code::home:
        s.cursorRow = 1;
        s.cursorColumn = 1;
        break;
      case control_code::clearScreen:
        clearCells();
        break;
      case control_code::cursorRight:
        if (s.cursorColumn < platform::screenColumns) {
          ++s.cursorColumn;
        } else if (s.cursorRow < windowBottom) {
          ++s.cursorRow;
          s.cursorColumn = 1;
        }
        break;
      case control_code::cursorLeft:
        if (s.cursorColumn > 1) {
          --s.cursorColumn;
        } else if (s.cursorRow > 1) {
          --s.cursorRow;
          s.cursorColumn = platform::screenColumns;
        }
        break;
      case control_code::cursorUp:
        if (s.cursorRow > 1) --s.cursorRow;
        break;
      case control_code::cursorDown:
        if (s.cursorRow < windowBottom) ++s.cursorRow;
        break;
    }
  }
}

/// A text or number item: placed on a new line first when it does not fit
/// in the rest of this one (items longer than a row just wrap).
void showItem(std::string_view item) {
  if (item.empty()) return;
  const std::size_t length = item.size();
  if (static_cast<std::size_t>(screen().cursorColumn) + length - 1 > platform::screenColumns &&
      length <= platform::screenColumns) {
    showRun(newLine);
  }
  showRun(item);
  platform::screenChanged();
}

/// The file items handed over before anything can be seen (startConsole).
void handOverBeforeShowing() {
  TextConsole& c = console();
  try {
    handOverFileItems();
  } catch (const RunTimeError&) {
    c.screen = c.seenScreen;
    c.scrollPending = c.seenScrollPending;
    throw;
  }
  c.seenScreen = c.screen;
  c.seenScrollPending = c.scrollPending;
}

}  // namespace

TextConsole& console() {
  static TextConsole theConsole;
  return theConsole;
}

void startConsole() {
  showCursor(false);
  console().seenScreen = screen();
  console().seenScrollPending = console().scrollPending;
  platform::attachScreen(screen(), handOverBeforeShowing);
}

namespace handed_over {

void showScreenNow() {
  handOverBeforeShowing();
  platform::showScreenNow();
}

std::optional<platform::Key> waitForKey() {
  handOverBeforeShowing();
  return platform::waitForKey();
}

void waitForTickChange(std::uint32_t ticks) {
  handOverBeforeShowing();
  platform::waitForTickChange(ticks);
}

void soundTone() {
  handOverBeforeShowing();
  platform::soundTone();
}

void finishTones() {
  handOverBeforeShowing();
  platform::finishTones();
}

bool breakRequested() {
  if (!platform::breakRequested()) return false;
  handOverBeforeShowing();
  return true;
}

}  // namespace handed_over

void checkBreakRequest() {
  if (handed_over::breakRequested()) {
    platform::discardTypeAhead();
    throw BreakRequest{};
  }
}

void showCursor(bool shown) {
  screen().cursorVisible = shown;
}

bool cursorShown() {
  return screen().cursorVisible;
}

void clearScreen() {
  clearCells();
  platform::screenChanged();
}

void moveCursor(Integer row, Integer column, std::source_location where) {
  if (row < 1 || row > platform::screenRows || column < 1 || column > platform::screenColumns) {
    raiseRunTimeError(error_number::badArgument, where);
  }
  screen().cursorRow = row;
  screen().cursorColumn = column;
  console().scrollPending = false;
  platform::screenChanged();
}

void writeText(std::string_view text) {
  checkBreakRequest();
  showItem(text);
}

void writeNumber(Working value) {
  checkBreakRequest();
  showItem(printForm(value));
}

void tabTo(Integer column) {
  const int target = column >= 1 && column <= 256 ? (column - 1) % platform::screenColumns + 1 : 1;
  if (target < screen().cursorColumn) showRun(newLine);
  if (target > screen().cursorColumn) {
    showRun(Text(static_cast<std::size_t>(target - screen().cursorColumn), ' '));
  }
  platform::screenChanged();
}

void endLine() {
  showRun(newLine);
  platform::screenChanged();
}

void beep() {
  handed_over::soundTone();
}

void pauseSeconds(Working seconds, std::source_location where) {
  if (!(seconds >= 0 && seconds <= 86400)) raiseRunTimeError(error_number::badArgument, where);
  // Rounded to nearest, ties to even.
  const long ticks = std::lrint(seconds * tick_clock::ticksPerSecond);
  handed_over::showScreenNow();
  for (long tick = 0; tick < ticks; ++tick) handed_over::waitForTickChange(platform::clockTicks());
}

Text repeatChar(Integer count, std::string_view text, std::source_location where) {
  if (count < 0 || text.empty()) raiseRunTimeError(error_number::badArgument, where);
  return Text(static_cast<std::size_t>(count), text.front());
}

void showCharacters(std::string_view characters) {
  showRun(characters);
  platform::screenChanged();
}
