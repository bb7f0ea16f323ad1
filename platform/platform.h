// The host under the program: keys in, cells out, clock ticks, tone, break
// flag. Three implementations, chosen at link time: terminal/terminal.cpp (a
// real terminal), scripted/scripted.cpp (tests: a key script, a virtual
// clock) and page/page.cpp (a web page, built with emscripten).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

constexpr int screenRows = 25;
constexpr int screenColumns = 80;
/// Rows 1-24 scroll as one window; row 25 stays.
constexpr int windowRows = 24;

/// One cell of the text screen: a code-page-737 character and its attribute.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 7;
};

using Row = std::array<Cell, screenColumns>;

/// The screen as the console keeps it. Rows and columns count from 1.
/// The window's rows are kept as a ring, so that the window scrolls by
/// moving where it starts, without moving a cell: row r (1-24) is stored at
/// (windowStart + r - 1) % 24, row 25 at 24. Read rows through row().
struct Screen {
  std::array<Row, screenRows> storedRows{};
  int windowStart = 0;  ///< where row 1 is stored, 0 .. 23
  int cursorRow = 1;
  int cursorColumn = 1;
  bool cursorVisible = false;

  /// Row `number`, 1 .. 25.
  Row& row(int number) { return storedRows[storedIndex(number)]; }
  const Row& row(int number) const { return storedRows[storedIndex(number)]; }

  /// Rows 2-24 become rows 1-23; what was row 1 comes in as row 24, to be
  /// blanked by the caller.
  void rollWindow() { windowStart = (windowStart + 1) % windowRows; }

 private:
  std::size_t storedIndex(int number) const {
    const int index = number > windowRows ? number - 1 : (windowStart + number - 1) % windowRows;
    return static_cast<std::size_t>(index);
  }
};

/// One key from the keyboard.
struct Key {
  enum class Kind {
    character,    ///< a key that gives a character code 1 .. 255
    leftArrow,    ///< the Left arrow key
    noCharacter,  ///< any other key that gives no character
  };
  Kind kind = Kind::character;
  std::uint8_t code = 0;  ///< the character code, for Kind::character
};

/// Takes the host over: called once before anything is shown.
void startPlatform();
/// Gives the host back as it was: the cursor shown, the terminal restored.
/// Safe to call more than once.
void stopPlatform();

/// The console's screen, which the host shows (it stays owned by the
/// console), and what the host calls just before a frame it shows on its own
/// in screenChanged. (Before showScreenNow, a wait for a key or a clock tick,
/// a tone, finishTones and a break request reported, the console does the
/// same itself.) The call may unwind with the program's own failure; the
/// host is then as it was before.
void attachScreen(const Screen& screen, void (*beforeShowing)());
/// The screen has changed; the host may show it now or a little later.
void screenChanged();
/// Shows the screen as it is now, before the program waits.
void showScreenNow();

/// The next key, typed ahead or awaited. Empty when the break request is set
/// while waiting.
std::optional<Key> waitForKey();
/// Drops every key typed ahead.
void discardTypeAhead();

/// The system clock's tick counter (1 193 180 / 65 536 ticks a second).
std::uint32_t clockTicks();
/// Waits until the tick counter differs from `ticks`.
void waitForTickChange(std::uint32_t ticks);

/// Queues one beep tone (about 800 Hz, 0.247 s); returns at once unless 32
/// tones are already waiting.
void soundTone();
/// Waits until every queued tone has played, then silences the speaker.
void finishTones();

/// Set the moment the user asks to stop the run; acted on at fixed points.
bool breakRequested();

/// Where a radix's listing stands: its line of fraction `fraction` (1 ..
/// `fractions`) has just been shown. A host may show it beside the screen;
/// the terminal, which has nowhere to, ignores it. Radix 0: no listing
/// under way (the program back at its start).
void noteProgress(int radix, int fraction, int fractions);

/// What the program waits for at an entry: a line (its prompts there ask
/// for Enter) or a number (the denominator); none while it works. Noted as
/// the prompt is shown and again once the entry is read, so that a host may
/// say beside the screen what the screen asks for; the terminal ignores it.
enum class Entry {
  none = 0,
  line = 1,
  number = 2,
};
void noteEntry(Entry entry);

}  // namespace platform
