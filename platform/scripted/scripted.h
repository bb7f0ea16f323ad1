// Controls of the scripted host, for tests: the keys the user will type, a
// break request at a chosen moment, and what reached the speaker.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scripted {

/// Empties the script, the virtual clock, the tones and the break flag.
void reset();

/// Appends keys that give characters: each byte of `bytes` one key (code
/// page 737), "\r" for Enter.
void typeKeys(std::string_view bytes);
/// Appends one key.
void typeKey(platform::Key key);
/// Appends a break request: it is set when the script reaches it, that is
/// once every key before it has been taken. The keys after it count as typed
/// later: discardTypeAhead drops only the keys before the next break request.
void typeBreak();
/// Sets the break request once the screen has changed `updates` more times.
void breakAfterScreenUpdates(std::uint64_t updates);
/// Clears the break request, so that the script's later keys can be taken.
void clearBreakRequest();

/// Keys still waiting in the script. When the program waits for a key and
/// none is left, waitForKey throws std::runtime_error("key script exhausted").
std::size_t keysLeft();
/// The virtual clock: ticks passed since reset.
std::uint32_t ticksElapsed();
/// The tick at which each tone was asked for, in order.
std::vector<std::uint32_t> tonesSounded();
/// For each key taken since reset, whether the attached screen showed the
/// cursor at that moment.
std::vector<bool> cursorShownAtKeys();
/// One progress note of the run driver.
struct ProgressNote {
  int radix = 0;
  int fraction = 0;
  int fractions = 0;
  bool operator==(const ProgressNote&) const = default;
};
/// The progress notes since reset, in order.
std::vector<ProgressNote> progressNotes();
/// The screen the console attached.
const platform::Screen& screen();
/// The 80 code-page-737 characters of a screen row (1 .. 25).
std::string rowBytes(int row);
/// `text` at `column` (1 .. 80) of an otherwise blank row, as rowBytes gives it.
std::string rowWith(int column, std::string_view text);

}  // namespace scripted
