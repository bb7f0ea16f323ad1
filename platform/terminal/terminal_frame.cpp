#include "platform/terminal/terminal_frame.h"

#include "platform/cp737.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace terminal_frame {
namespace {

using platform::Row;

// The escape sequences a frame is made of (ECMA-48 and the DEC private
// modes that xterm and the Linux console share).
constexpr std::string_view controlSequence = "\x1b[";    // CSI: what every sequence begins with
constexpr std::string_view resetAttributes = "\x1b[0m";  // SGR 0: default colours
constexpr std::string_view autowrapOff = "\x1b[?7l";     // DECAWM off
constexpr std::string_view autowrapOn = "\x1b[?7h";      // DECAWM on
constexpr std::string_view hideCursor = "\x1b[?25l";     // DECTCEM off
constexpr std::string_view showCursor = "\x1b[?25h";     // DECTCEM on
constexpr std::string_view cursorHome = "\x1b[H";        // CUP: row 1, column 1
constexpr std::string_view eraseScreen = "\x1b[2J";      // ED 2: every cell blank
constexpr std::string_view windowScrollRegion = "\x1b[1;24r";  // DECSTBM: rows 1-24 scroll
constexpr std::string_view wholeScrollRegion = "\x1b[r";       // DECSTBM: every row scrolls
constexpr std::string_view cursorMoveEnd = "H";                // CUP, after "row;column"
constexpr std::string_view attributeEnd = "m";                 // SGR, after its numbers
/// The line feed that scrolls at the region's bottom, and the line end of
/// plain lines.
constexpr char lineFeed = '\n';
constexpr std::string_view lineEnd = "\r\n";

/// `bytes` is the sequences `parts`, one after another.
constexpr bool madeOf(std::string_view bytes, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) {
    if (!bytes.starts_with(part)) return false;
    bytes.remove_prefix(part.size());
  }
  return bytes.empty();
}
static_assert(madeOf(restoreSequence, {resetAttributes, autowrapOn, showCursor}));

std::size_t at(int index) {
  return static_cast<std::size_t>(index);
}

void appendCursorMove(std::string& out, int row, int column) {
  const FixedBytes move = cursorMove(row, column);
  out += move.view();
}

void append(FixedBytes& out, std::string_view bytes) {
  const std::size_t count = std::min(bytes.size(), out.bytes.size() - out.size);
  std::copy_n(bytes.data(), count, out.bytes.data() + out.size);
  out.size += count;
}

/// The decimal digits of `value`, 0 .. 999.
void appendDigits(FixedBytes& out, int value) {
  const char digits[3] = {static_cast<char>('0' + value / 100),
                          static_cast<char>('0' + value / 10 % 10),
                          static_cast<char>('0' + value % 10)};
  const std::size_t skip = value >= 100 ? 0 : value >= 10 ? 1 : 2;
  append(out, std::string_view(digits + skip, 3 - skip));
}

/// The SGR of a text attribute: the colour bits in the PC's order (blue,
/// green, red) turned into the terminal's (red, green, blue).
void appendAttribute(std::string& out, int attribute) {
  constexpr int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  out += controlSequence;
  out += "0;";
  out += std::to_string((attribute & 8 ? 90 : 30) + ansiColour[attribute & 7]);
  out += ';';
  out += std::to_string(40 + ansiColour[(attribute >> 4) & 7]);
  out += attributeEnd;
}

bool sameCell(platform::Cell a, platform::Cell b) {
  return a.character == b.character && a.attribute == b.attribute;
}

bool sameRow(const Row& a, const Row& b) {
  return std::equal(a.begin(), a.end(), b.begin(), sameCell);
}

/// When the window has scrolled since the last frame, lets the terminal
/// scroll its rows 1-24 too, so that only the new rows are drawn.
void appendWindowScroll(std::string& out, const platform::Screen& wanted, Shown& shown) {
  auto matches = [&](int by) {
    int count = 0;
    for (int row = 0; row + by < windowRows; ++row)
      count += sameRow(wanted.row(row + 1), shown.cells[at(row + by)]);
    return count;
  };
  int best = 0;
  int bestMatches = matches(0);
  for (int by = 1; by < windowRows; ++by) {
    const int count = matches(by);
    if (count > bestMatches) {
      best = by;
      bestMatches = count;
    }
  }
  if (best == 0 || bestMatches < matches(0) + 2) return;
  out += windowScrollRegion;
  appendCursorMove(out, windowRows, 1);
  out.append(at(best), lineFeed);
  out += wholeScrollRegion;
  shown.cursorRow = 0;
  for (int row = 0; row < windowRows; ++row) {
    if (row + best < windowRows) {
      shown.cells[at(row)] = shown.cells[at(row + best)];
    } else {
      // The terminal fills the new rows with spaces in the current colours.
      const int attribute = shown.attribute < 0 ? 7 : shown.attribute;
      for (platform::Cell& cell : shown.cells[at(row)])
        cell = {' ', static_cast<std::uint8_t>(attribute)};
    }
  }
}

/// Draws the cells of `row` from `first` to `last` (0-based columns).
void appendRun(std::string& out, const platform::Screen& wanted, Shown& shown, int row, int first,
               int last) {
  if (shown.cursorRow != row + 1 || shown.cursorColumn != first + 1)
    appendCursorMove(out, row + 1, first + 1);
  for (int column = first; column <= last; ++column) {
    const platform::Cell cell = wanted.row(row + 1)[at(column)];
    if (cell.attribute != shown.attribute) {
      appendAttribute(out, cell.attribute);
      shown.attribute = cell.attribute;
    }
    cp737::appendUtf8(out, cp737::glyphs[cell.character]);
    shown.cells[at(row)][at(column)] = cell;
  }
  // Past the last column the cursor's place depends on the terminal.
  shown.cursorRow = last + 1 < platform::screenColumns ? row + 1 : 0;
  shown.cursorColumn = last + 2;
}

/// The notice's lines as they read on a wide terminal, word by word; the
/// size "80 x 24" is one word.
constexpr std::string_view noticeWords[][3] = {
    {"Μεγαλώστε", "το", "παράθυρο"},
    {"τουλάχιστον", "80 x 24", ""},
};

bool continuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

/// The characters of a UTF-8 text.
int glyphCount(std::string_view text) {
  return static_cast<int>(
      std::count_if(text.begin(), text.end(), [](char byte) { return !continuationByte(byte); }));
}

/// The bytes of the first `count` characters of a UTF-8 text.
std::size_t glyphBytes(std::string_view text, int count) {
  std::size_t end = 0;
  for (int taken = 0; end < text.size(); ++end)
    if (!continuationByte(text[end]) && taken++ == count) break;
  return end;
}

void appendNotice(std::string& out, Size size, Shown& shown) {
  out += resetAttributes;
  out += cursorHome;
  out += eraseScreen;
  out += hideCursor;
  const std::vector<std::string> lines = noticeLines(size.columns);
  for (int row = 1; row <= std::min(size.rows, static_cast<int>(lines.size())); ++row) {
    appendCursorMove(out, row, 1);
    out += lines[at(row - 1)];
  }
  shown.valid = false;
  shown.notice = size;
  shown.cursorVisible = false;
  shown.cursorRow = 0;
  shown.attribute = -1;
}

/// A row of the screen as plain UTF-8, without its trailing blanks.
std::string plainRow(const Row& row) {
  std::string out;
  for (platform::Cell cell : row) cp737::appendUtf8(out, cp737::glyphs[cell.character]);
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

}  // namespace

bool tooSmall(Size size) {
  return size.rows < windowRows || size.columns < platform::screenColumns;
}

int drawnRows(Size size) {
  return size.rows >= platform::screenRows ? platform::screenRows : windowRows;
}

std::string startBytes(Size size) {
  std::string out(resetAttributes);
  appendCursorMove(out, size.rows, 1);
  out.append(at(size.rows), lineFeed);
  out += cursorHome;
  out += autowrapOff;
  out += hideCursor;
  return out;
}

std::string composeFrame(const platform::Screen& wanted, Size size, Shown& shown) {
  std::string out;
  if (tooSmall(size)) {
    if (shown.notice.rows != size.rows || shown.notice.columns != size.columns)
      appendNotice(out, size, shown);
    return out;
  }
  if (!shown.valid) {
    out += resetAttributes;
    out += autowrapOff;
    out += hideCursor;
    out += cursorHome;
    out += eraseScreen;
    shown.cursorVisible = false;
    shown.attribute = -1;
    shown.cursorRow = 0;
    shown.notice = Size{0, 0};
  } else {
    appendWindowScroll(out, wanted, shown);
  }
  const bool wasVisible = shown.cursorVisible;
  const std::size_t header = out.size();
  if (wasVisible) out += hideCursor;
  const std::size_t cellsStart = out.size();
  for (int row = 0; row < drawnRows(size); ++row) {
    const Row& now = wanted.row(row + 1);
    const Row& was = shown.cells[at(row)];
    auto changed = [&](int column) {
      return !shown.valid || !sameCell(now[at(column)], was[at(column)]);
    };
    for (int column = 0; column < platform::screenColumns; ++column) {
      if (!changed(column)) continue;
      int last = column;
      // A gap of a few unchanged cells costs less to redraw than a cursor move.
      for (int next = column + 1; next < platform::screenColumns && next <= last + 6; ++next) {
        if (changed(next)) last = next;
      }
      appendRun(out, wanted, shown, row, column, last);
      column = last;
    }
  }
  shown.valid = true;
  const bool cellsDrawn = out.size() > cellsStart;
  if (wasVisible && !cellsDrawn) out.resize(header);
  const bool visible = wanted.cursorVisible;
  const int row = std::clamp(wanted.cursorRow, 1, drawnRows(size));
  const int column = std::clamp(wanted.cursorColumn, 1, platform::screenColumns);
  if (visible && (shown.cursorRow != row || shown.cursorColumn != column)) {
    appendCursorMove(out, row, column);
    shown.cursorRow = row;
    shown.cursorColumn = column;
  }
  if (visible && (cellsDrawn || !wasVisible)) out += showCursor;
  if (!visible && wasVisible && !cellsDrawn) out += hideCursor;
  shown.cursorVisible = visible;
  return out;
}

std::vector<std::string> noticeLines(int columns) {
  columns = std::max(columns, 1);
  std::vector<std::string> lines;
  for (const auto& noticeLine : noticeWords) {
    // A word wider than the terminal is taken apart at its spaces, if any.
    std::vector<std::string_view> words;
    for (std::string_view word : noticeLine) {
      while (glyphCount(word) > columns && word.find(' ') != std::string_view::npos) {
        words.push_back(word.substr(0, word.find(' ')));
        word.remove_prefix(word.find(' ') + 1);
      }
      if (!word.empty()) words.push_back(word);
    }
    std::string line;
    int length = 0;
    for (std::string_view word : words) {
      const int width = glyphCount(word);
      if (length > 0 && length + 1 + width > columns) {
        lines.push_back(line);
        line.clear();
        length = 0;
      }
      // Still too wide: pieces as wide as the terminal, the last on a line
      // of its own.
      for (; width > columns && !word.empty(); word.remove_prefix(glyphBytes(word, columns)))
        lines.emplace_back(word.substr(0, glyphBytes(word, columns)));
      if (word.empty()) continue;
      if (length > 0) {
        line += ' ';
        ++length;
      }
      line += word;
      length += glyphCount(word);
    }
    if (length > 0) lines.push_back(line);
  }
  return lines;
}

FixedBytes cursorMove(int row, int column) {
  FixedBytes out;
  append(out, controlSequence);
  appendDigits(out, row);
  append(out, ";");
  appendDigits(out, column);
  append(out, cursorMoveEnd);
  return out;
}

HandBack handBack(const platform::Screen* screen, Size size) {
  if (screen == nullptr || tooSmall(size)) return {};
  return {std::clamp(screen->cursorRow, 1, drawnRows(size)),
          std::clamp(screen->cursorColumn, 1, platform::screenColumns)};
}

FixedBytes giveBackBytes(HandBack place, CursorEnd ending) {
  FixedBytes out;
  append(out, restoreSequence);
  if (place.row > 0) {
    const FixedBytes move = cursorMove(place.row, place.column);
    append(out, move.view());
    if (ending == CursorEnd::freshLine && place.column > 1) append(out, lineEnd);
  }
  return out;
}

std::string stopBytes(const platform::Screen* screen, Size size, CursorEnd ending) {
  const FixedBytes giveBack = giveBackBytes(handBack(screen, size), ending);
  std::string out(giveBack.view());
  if (screen == nullptr || !tooSmall(size)) return out;
  // Below the notice, on a line of its own.
  const int noticeRows = static_cast<int>(noticeLines(size.columns).size());
  appendCursorMove(out, std::clamp(noticeRows, 1, size.rows), 1);
  out += lineEnd;
  int first = std::clamp(screen->cursorRow, 1, platform::screenRows);
  while (first > 1 && plainRow(screen->row(first)).empty()) --first;
  for (int row = first; row <= platform::screenRows; ++row) {
    const std::string line = plainRow(screen->row(row));
    if (line.empty() && row != first) continue;
    out += line;
    out += lineEnd;
  }
  return out;
}

}  // namespace terminal_frame
