// Reading one typed line: the prompt, the line editor, and the first item of
// the line as text or as a number.
#pragma once

#include "console/numeric_rules.h"
#include "platform/cp737.h"

#include <cstddef>
#include <optional>
#include <string_view>

/// A typed line, 0 to 255 bytes, and the read position in it.
struct EntryLine {
  Text bytes;
  std::size_t readPosition = 0;
};

/// Shows the prompt (and "? " when `queryMark`), reads a line, ends it on the
/// screen, and returns its first item as text.
Text promptLine(std::string_view prompt, bool queryMark);

/// The same, taking the first item as a number rounded to the nearest integer
/// (ties to even). Empty when the rounded value does not fit 16 bits.
std::optional<Integer> promptInteger(std::string_view prompt, bool queryMark);

/// The line editor: keys until Enter, echoed on the screen.
EntryLine readEntryLine();

/// The item at the read position as text; moves past it.
Text nextTextItem(EntryLine& line);
/// The item at the read position as a number; moves past it.
Working nextNumberItem(EntryLine& line);

/// The value of the longest numeric beginning of `text`, and the number of
/// bytes it used.
struct ScannedNumber {
  Working value = 0;
  std::size_t used = 0;
};
ScannedNumber scanNumber(std::string_view text);
