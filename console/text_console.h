// The 25 x 80 text screen the program writes on: a cursor, a scrolling window
// of rows 1-24, the line-fit rule for items, the beep and the timed pause.
#pragma once

#include "console/numeric_rules.h"
#include "platform/cp737.h"
#include "platform/platform.h"
#include "platform/source_location.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

/// The control codes of the console's character set. The character output
/// acts on bell, tab … carriageReturn and cursorRight … cursorDown instead
/// of storing them (showCharacters); the line editor takes carriageReturn,
/// backspace and escape as keys.
namespace control_code {
inline constexpr std::uint8_t bell = 7;
inline constexpr std::uint8_t backspace = 8;
inline constexpr std::uint8_t tab = 9;  ///< spaces to the next column 8n + 1
inline constexpr std::uint8_t lineFeed = 10;
inline constexpr std::uint8_t home = 11;  ///< the cursor to row 1, column 1
inline constexpr std::uint8_t clearScreen = 12;
inline constexpr std::uint8_t carriageReturn = 13;  ///< as lineFeed: a new line
inline constexpr std::uint8_t escape = 27;
inline constexpr std::uint8_t cursorRight = 28;
inline constexpr std::uint8_t cursorLeft = 29;
inline constexpr std::uint8_t cursorUp = 30;
inline constexpr std::uint8_t cursorDown = 31;
}  // namespace control_code

/// The console's screen: every cell, the cursor, the pending scroll; and
/// the same as the host was last about to show them.
struct TextConsole {
  platform::Screen screen;
  bool scrollPending = false;
  platform::Screen seenScreen;
  bool seenScrollPending = false;
};

/// The console of the program.
TextConsole& console();

/// Takes the screen over as the host shows it: attribute 7, cursor hidden.
/// The file items written so far are handed over before anything can be
/// seen: by the host before a frame it shows on its own (screenChanged), by
/// the calls of handed_over before the rest. When one does not fit, the
/// screen is set back to what was last seen, so that it shows nothing written
/// after the items that reached the file, and the item's failure is raised.
void startConsole();

/// The host's calls at which the program's work can be seen or is waited
/// on, as console/ makes them: each first hands the file items written so far
/// over, so that the file is never behind the screen. Nothing else in
/// console/ calls these six of platform.h.
namespace handed_over {
void showScreenNow();
std::optional<platform::Key> waitForKey();
void waitForTickChange(std::uint32_t ticks);
void soundTone();
void finishTones();
/// The break request; when it is set, the items are handed over before it
/// is reported.
bool breakRequested();
}  // namespace handed_over

/// A fixed point of the break request: when it is set, the keys typed ahead
/// are discarded and the run ends (unwinding as BreakRequest).
void checkBreakRequest();

/// Shows or hides the cursor; the host shows it so with the next frame.
void showCursor(bool shown);
/// The cursor is shown.
bool cursorShown();

/// All 25 rows blank; cursor to row 1, column 1.
void clearScreen();
/// Cursor to a cell; outside 1..25 / 1..80 is run-time error 5.
void moveCursor(Integer row, Integer column,
                std::source_location where = std::source_location::current());
/// A text item, placed by the line-fit rule. A break request is acted on
/// before it is written.
void writeText(std::string_view text);
/// printForm(value), written like a text item.
void writeNumber(Working value);
/// One item of writeItems: a text item, or a number item (printForm of the
/// value, formed when its turn comes).
struct ScreenItem {
  enum class Kind : std::uint8_t { text, number, whole };
  ScreenItem(std::string_view itemText) : text(itemText) {}
  explicit ScreenItem(Working number) : value(number), kind(Kind::number) {}
  explicit ScreenItem(Integer number) : whole(number), kind(Kind::whole) {}
  std::string_view text;
  Working value = 0;
  Integer whole = 0;
  Kind kind = Kind::text;
};
/// The items one after the other, each written as writeText or writeNumber
/// writes it (a break request acted on before each, the items before it
/// left on the screen), the host told of the change once, after them.
void writeItems(std::initializer_list<ScreenItem> items);
/// writeItems, then the line ended as endLine ends it.
void writeLine(std::initializer_list<ScreenItem> items);
/// Spaces up to `column`, on a new line if the cursor is past it.
void tabTo(Integer column);
/// Ends the line: column 1 of the next row, scrolling at the window's bottom.
void endLine();
/// Starts the beep tone and returns at once.
void beep();
/// Waits `seconds`, rounded to the nearest whole clock tick (ties to even);
/// outside 0..86400 is run-time error 5.
void pauseSeconds(Working seconds, std::source_location where = std::source_location::current());
/// `count` copies of the first character of `text`.
Text repeatChar(Integer count, std::string_view text,
                std::source_location where = std::source_location::current());

/// Writes characters at the cursor as the console's character output does,
/// control codes acted on, without the line-fit rule (prompts, echo, reports).
void showCharacters(std::string_view characters);
