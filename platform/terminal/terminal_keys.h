// The keys in the bytes a terminal sends: a pure function of the bytes read
// so far and a clock reading, used by the terminal host.
//
// Enter is CR (Ctrl+J, LF, is the character 10), Backspace is DEL or Ctrl+H,
// the Left arrow is CSI D or SS3 D; Esc alone is told apart from an escape
// sequence by a short timeout. Any other control sequence (arrows, Home,
// End, Page Up/Down, Insert, Delete, F1-F12, Alt with one of them) is one key
// without a character. Esc followed by a byte that starts no control
// sequence is Esc, then that byte's key: Esc typed quickly before a key and
// Alt with a key come alike, as Esc and the key, so no key typed is lost.
// A typed UTF-8 character becomes its code-page-737 byte; one the
// code page lacks is a key without a character. Ctrl+C, Ctrl+Z, Ctrl+S and
// Ctrl+Q are the plain characters 3, 26, 19 and 17. Ctrl+\ is the break key,
// handed back as such for the host to act on.
#pragma once

#include "platform/platform.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terminal_keys {

using Clock = std::chrono::steady_clock;

/// How long an incomplete escape sequence or UTF-8 character waits for the
/// rest of its bytes; after that, Esc alone is the Esc key.
constexpr auto escapeTimeout = std::chrono::milliseconds(50);

/// The bytes read from the terminal that are not keys yet, and when the
/// oldest of them arrived.
struct PendingBytes {
  std::string bytes;
  Clock::time_point since{};
};

/// One key as the terminal gives it: a key of the program, or the break key.
struct TerminalKey {
  bool breakKey = false;
  platform::Key key;  ///< when it is not the break key
};

/// Adds the bytes read at `now`.
void addBytes(PendingBytes& pending, std::string_view bytes, Clock::time_point now);

/// Takes from `pending` the keys its bytes make at `now`; an incomplete
/// sequence stays there until the escape timeout has passed.
std::vector<TerminalKey> takeKeys(PendingBytes& pending, Clock::time_point now);

/// The same, the program's keys put behind `typed` (the keys typed ahead);
/// true when the break key was among them.
bool takeKeysInto(PendingBytes& pending, Clock::time_point now, std::deque<platform::Key>& typed);

/// The first key typed ahead, taken from `typed`; none when it is empty.
std::optional<platform::Key> nextTyped(std::deque<platform::Key>& typed);

/// Milliseconds from `now` until the bytes left in `pending` time out; -1
/// when none are left.
int msUntilTimeout(const PendingBytes& pending, Clock::time_point now);

}  // namespace terminal_keys
