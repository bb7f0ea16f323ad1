// The bytes that bring a terminal from the cells it shows to the cells the
// console wants: the runs of cells that changed, the window scrolled by the
// terminal itself when that saves drawing, the cursor. A pure function of
// what is shown and what is wanted, used by the terminal host.
//
// Cells are drawn as UTF-8 glyphs of code page 737, never as a raw control
// byte; row 25 only on a terminal of 25 rows or more. A terminal smaller than
// 80 x 24 gets a notice instead of the screen, wrapped to its width; when the
// program ends there, the last rows of the screen follow as plain lines.
#pragma once

#include "platform/platform.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace terminal_frame {

using platform::windowRows;

/// The terminal's size in rows and columns.
struct Size {
  int rows = platform::screenRows;
  int columns = platform::screenColumns;
};

/// Too small for the screen: fewer than 80 columns or 24 rows.
bool tooSmall(Size size);
/// The rows drawn: row 25 only when the terminal has 25 rows.
int drawnRows(Size size);

/// What the terminal shows, as far as the host knows.
struct Shown {
  std::array<std::array<platform::Cell, platform::screenColumns>, platform::screenRows> cells{};
  bool valid = false;  ///< false: the next frame redraws everything
  /// The size the notice is drawn for; 0 rows: no notice shown.
  Size notice{0, 0};
  bool cursorVisible = false;
  int cursorRow = 0;  ///< 0: not known
  int cursorColumn = 0;
  int attribute = -1;  ///< the colour in effect; -1: not known
};

/// The bytes that give the terminal back: colours reset, autowrap on, the
/// cursor shown.
constexpr std::string_view restoreSequence = "\x1b[0m\x1b[?7h\x1b[?25h";

/// A few bytes built without allocating, so that a signal handler may build
/// them. Viewed only while they are kept, never as a passing value.
struct FixedBytes {
  std::array<char, 32> bytes{};
  std::size_t size = 0;
  std::string_view view() const& { return {bytes.data(), size}; }
  std::string_view view() const&& = delete;
};

/// The bytes that move the cursor to `row`, `column` (1 .. 999 each).
FixedBytes cursorMove(int row, int column);

/// Where the cursor goes when the terminal is given back: the console's
/// cursor, within the rows drawn. Row 0: left where it is (no screen, or a
/// terminal too small to draw it).
struct HandBack {
  int row = 0;
  int column = 0;
};
HandBack handBack(const platform::Screen* screen, Size size);

/// Where the cursor is left when the terminal is given back.
enum class CursorEnd {
  /// Where the console has it: at the program's own end, after a run-time
  /// error's report (the note on standard error starts its own line), at a
  /// stop (the run goes on there once continued).
  inPlace,
  /// After a break or a signal that ends the process: at the start of a
  /// line, the next one unless the cursor is at the start of its row.
  freshLine,
};

/// The bytes that give the terminal back: the restore sequence, then the
/// cursor put at `place`, and for a fresh line a line end when the cursor is
/// not at the start of its row, so that the shell's prompt starts on a line
/// of its own. The signal handlers write these, for the place of the
/// last frame, as stopBytes does for the screen as it is.
FixedBytes giveBackBytes(HandBack place, CursorEnd ending = CursorEnd::inPlace);

/// The bytes that begin the program on a terminal of `size`: what it showed
/// goes up into its history, autowrap and the cursor off. The terminal then
/// shows Shown{}.
std::string startBytes(Size size);

/// The bytes that make a terminal of `size` showing `shown` show `wanted`;
/// `shown` becomes what it shows once they are written.
std::string composeFrame(const platform::Screen& wanted, Size size, Shown& shown);

/// The notice for a terminal `columns` wide: its words wrapped to the width,
/// a word wider than the terminal cut into pieces that fit, no letter left
/// out. One UTF-8 string a line.
std::vector<std::string> noticeLines(int columns);

/// The bytes that give a terminal of `size` back at the program's end:
/// giveBackBytes at the cursor of `screen` (none: left where it is), as
/// `ending` says. On a
/// terminal too small for the screen, which shows the notice, the rows the
/// program ended with follow it as plain lines, each ended by CR LF: the
/// cursor's row (or, when that is blank, the last row above it that is not),
/// and every row below it that is not blank. A report of a run-time error is
/// so seen in any window.
std::string stopBytes(const platform::Screen* screen, Size size,
                      CursorEnd ending = CursorEnd::inPlace);

}  // namespace terminal_frame
