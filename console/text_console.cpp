#include "console/text_console.h"

#include "console/number_forms.h"
#include "console/run_errors.h"
#include "console/text_files.h"
#include "platform/tick_clock.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

/// A scroll left pending by the last row's end, carried out before the next
/// character: the window scrolled, the cursor at the start of its bottom row.
void scrollIfPending() {
  TextConsole& c = console();
  if (!c.scrollPending) return;
  c.scrollPending = false;
  scrollWindow();
  c.screen.cursorRow = windowBottom;
  c.screen.cursorColumn = 1;
}

/// The console's character output: one write of a run of characters, control
/// codes acted on.
void showRun(std::string_view characters) {
  if (characters.empty()) return;
  scrollIfPending();
  platform::Screen& s = console().screen;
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

/// A byte below 32 among the bytes of `word`: a byte whose value less 32
/// borrows into its top bit while its own top bit is clear.
template <typename Word>
bool anyBelow32(Word word) {
  constexpr Word ones = static_cast<Word>(~Word{0}) / 0xff;
  return ((word - 32 * ones) & ~word & (0x80 * ones)) != 0;
}

template <typename Word>
Word wordAt(const char* at) {
  Word word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

/// No character of the run is below 32: none can be a control code. Eight
/// characters at a time, the last eight (or four) read once more where they
/// overlap the word before.
bool plainRun(std::string_view characters) {
  const char* at = characters.data();
  const std::size_t size = characters.size();
  if (size >= 8) {
    for (std::size_t i = 0; i + 8 <= size; i += 8)
      if (anyBelow32(wordAt<std::uint64_t>(at + i))) return false;
    return !anyBelow32(wordAt<std::uint64_t>(at + size - 8));
  }
  if (size >= 4)
    return !anyBelow32(wordAt<std::uint32_t>(at)) &&
           !anyBelow32(wordAt<std::uint32_t>(at + size - 4));
  for (std::size_t i = 0; i < size; ++i)
    if (static_cast<std::uint8_t>(at[i]) < 32) return false;
  return true;
}

/// The cells of four characters, `from` on, stored at `cell`: each
/// character with the normal attribute.
void storeFourCells(platform::Cell* cell, const char* from) {
  std::uint64_t cells = wordAt<std::uint32_t>(from);
  cells = (cells | cells << 16) & 0x0000ffff0000ffffu;
  cells = (cells | cells << 8) & 0x00ff00ff00ff00ffu;
  cells |= 0x0001000100010001u * (std::uint64_t{normalAttribute} << 8);
  std::memcpy(static_cast<void*>(cell), &cells, sizeof cells);
}

/// The character output of a plain run that fits in the rest of the
/// cursor's row, as showRun writes it: each character stored, the cursor
/// past the last, the window scrolled first when a scroll is pending.
void showPlainRun(std::string_view characters) {
  scrollIfPending();
  platform::Screen& s = console().screen;
  platform::Cell* cell = &s.row(s.cursorRow)[static_cast<std::size_t>(s.cursorColumn - 1)];
  const std::size_t size = characters.size();
  if (std::endian::native == std::endian::little && size >= 4) {
    // Four cells at a time, the last four stored once more where they
    // overlap the four before.
    static_assert(sizeof(platform::Cell) == 2 && offsetof(platform::Cell, character) == 0);
    for (std::size_t i = 0; i + 4 <= size; i += 4) storeFourCells(cell + i, characters.data() + i);
    storeFourCells(cell + size - 4, characters.data() + size - 4);
  } else {
    for (std::size_t i = 0; i < size; ++i)
      cell[i] = platform::Cell{static_cast<std::uint8_t>(characters[i]), normalAttribute};
  }
  s.cursorColumn += static_cast<int>(size);
  if (s.cursorColumn > platform::screenColumns) nextRow(false);
}

/// A text or number item: placed on a new line first when it does not fit
/// in the rest of this one (items longer than a row just wrap). The host is
/// told of the change by the caller.
void placeItem(std::string_view item) {
  if (item.empty()) return;
  const std::size_t length = item.size();
  if (static_cast<std::size_t>(screen().cursorColumn) + length - 1 <= platform::screenColumns &&
      plainRun(item)) {
    showPlainRun(item);
    return;
  }
  if (static_cast<std::size_t>(screen().cursorColumn) + length - 1 > platform::screenColumns &&
      length <= platform::screenColumns) {
    showRun(newLine);
  }
  showRun(item);
}

void showItem(std::string_view item) {
  placeItem(item);
  if (!item.empty()) platform::screenChanged();
}

/// The items of writeItems placed; a break request before one of them
/// leaves those before it placed and the host told of them.
void placeItems(std::initializer_list<ScreenItem> items) {
  bool placed = false;
  for (const ScreenItem& item : items) {
    if (platform::breakRequested()) {
      if (placed) platform::screenChanged();
      checkBreakRequest();
    }
    switch (item.kind) {
      case ScreenItem::Kind::text:
        placeItem(item.text);
        break;
      case ScreenItem::Kind::number:
        placeItem(printFormOf(item.value).text());
        break;
      case ScreenItem::Kind::whole:
        placeItem(wholePrintForm(item.whole).text());
        break;
    }
    placed = true;
  }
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
  showItem(printFormOf(value).text());
}

void writeItems(std::initializer_list<ScreenItem> items) {
  placeItems(items);
  platform::screenChanged();
}

void writeLine(std::initializer_list<ScreenItem> items) {
  placeItems(items);
  showRun(newLine);
  platform::screenChanged();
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
