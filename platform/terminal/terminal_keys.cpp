#include "platform/terminal/terminal_keys.h"

#include "platform/cp737.h"

#include <algorithm>
#include <cstdint>

namespace terminal_keys {
namespace {

using Kind = platform::Key::Kind;

constexpr TerminalKey noCharacter{false, {Kind::noCharacter, 0}};
constexpr TerminalKey leftArrow{false, {Kind::leftArrow, 0}};
constexpr TerminalKey breakKey{true, {}};

TerminalKey characterKey(std::uint8_t code) {
  return code == 0 ? noCharacter : TerminalKey{false, {Kind::character, code}};
}

/// The length of the UTF-8 character whose lead byte is `lead`, or 0.
std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

/// One parsed key: the bytes it used (0: more bytes are needed) and the key.
struct Parsed {
  std::size_t used = 0;
  TerminalKey key;
};

/// The most parameter and intermediate bytes a control sequence may have;
/// one with more ends after them, wherever the reads that brought it split.
constexpr std::size_t maxSequenceBytes = 32;

/// A control sequence from `at` (just past ESC [ or ESC O): parameters,
/// intermediates, a final byte. Left arrow only when it has no modifier.
Parsed parseSequence(std::string_view bytes, std::size_t at, bool timedOut) {
  const std::size_t start = at;
  const std::size_t limit = std::min(bytes.size(), start + maxSequenceBytes);
  while (at < limit && bytes[at] >= 0x20 && bytes[at] <= 0x3F) ++at;
  if (at == start + maxSequenceBytes) return {at, noCharacter};
  if (at == bytes.size()) {
    if (!timedOut) return {};
    return {bytes.size(), noCharacter};
  }
  const char final = bytes[at];
  if (final < 0x40 || final > 0x7E) return {at, noCharacter};
  const std::string_view parameters = bytes.substr(start, at - start);
  if (final == 'D' && (parameters.empty() || parameters == "1")) {
    return {at + 1, leftArrow};
  }
  return {at + 1, noCharacter};
}

/// A UTF-8 character at `at`: its code-page-737 byte, if it has one.
Parsed parseUtf8(std::string_view bytes, std::size_t at, bool timedOut) {
  const std::size_t length = utf8Length(static_cast<unsigned char>(bytes[at]));
  if (length == 0) return {at + 1, noCharacter};
  std::size_t end = at + 1;
  char32_t character = static_cast<unsigned char>(bytes[at]) & (0x7F >> length);
  for (; end < at + length; ++end) {
    if (end == bytes.size()) {
      if (!timedOut) return {};
      return {end, noCharacter};
    }
    const auto next = static_cast<unsigned char>(bytes[end]);
    if ((next & 0xC0) != 0x80) return {end, noCharacter};
    character = (character << 6) | (next & 0x3F);
  }
  const int code = cp737::byteOf(character);
  if (code < 0) return {end, noCharacter};
  return {end, characterKey(static_cast<std::uint8_t>(code))};
}

Parsed parseKey(std::string_view bytes, bool timedOut) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  switch (lead) {
    case 0x0D:
      return {1, characterKey(13)};
    case 0x7F:
    case 0x08:
      return {1, characterKey(8)};
    case 0x1C:  // Ctrl+\, the break key
      return {1, breakKey};
    case 0x1B:
      break;
    default:
      if (lead < 0x80) return {1, characterKey(lead)};
      return parseUtf8(bytes, 0, timedOut);
  }
  // ESC: the start of a control sequence (ESC [ or ESC O), or of Alt with
  // one (ESC ESC [, ESC ESC O), is one key without a character. Alone once
  // the timeout has passed, or followed by a byte that continues no such
  // sequence (Esc typed quickly before another key, or Alt with a key, which
  // the terminal sends alike), it is the Esc key, and what follows is a key
  // of its own.
  const Parsed escKey{1, characterKey(27)};
  if (bytes.size() == 1) return timedOut ? escKey : Parsed{};
  std::size_t at = 1;
  if (bytes[1] == 0x1B) {
    if (bytes.size() == 2) return timedOut ? escKey : Parsed{};
    at = 2;
  }
  const char next = bytes[at];
  if (next == '[' || next == 'O') {
    if (at + 1 == bytes.size()) {
      if (!timedOut) return {};
      return {bytes.size(), noCharacter};
    }
    if (next == '[' && bytes[at + 1] == '[') {  // the Linux console's F1-F5
      if (at + 2 == bytes.size() && !timedOut) return {};
      return {std::min(bytes.size(), at + 3), noCharacter};
    }
    Parsed sequence = parseSequence(bytes, at + 1, timedOut);
    if (at == 2) sequence.key = noCharacter;
    return sequence;
  }
  return escKey;
}
}  // namespace

void addBytes(PendingBytes& pending, std::string_view bytes, Clock::time_point now) {
  if (pending.bytes.empty()) pending.since = now;
  pending.bytes.append(bytes);
}

std::vector<TerminalKey> takeKeys(PendingBytes& pending, Clock::time_point now) {
  std::vector<TerminalKey> keys;
  const bool timedOut = now - pending.since >= escapeTimeout;
  while (!pending.bytes.empty()) {
    const Parsed parsed = parseKey(pending.bytes, timedOut);
    if (parsed.used == 0) break;
    keys.push_back(parsed.key);
    pending.bytes.erase(0, parsed.used);
    pending.since = now;
  }
  return keys;
}

bool takeKeysInto(PendingBytes& pending, Clock::time_point now, std::deque<platform::Key>& typed) {
  bool breakTyped = false;
  for (const TerminalKey& key : takeKeys(pending, now)) {
    if (key.breakKey) {
      breakTyped = true;
    } else {
      typed.push_back(key.key);
    }
  }
  return breakTyped;
}

std::optional<platform::Key> nextTyped(std::deque<platform::Key>& typed) {
  if (typed.empty()) return std::nullopt;
  const platform::Key key = typed.front();
  typed.pop_front();
  return key;
}

int msUntilTimeout(const PendingBytes& pending, Clock::time_point now) {
  if (pending.bytes.empty()) return -1;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(pending.since + escapeTimeout - now);
  return static_cast<int>(std::max<long long>(left.count() + 1, 0));
}

}  // namespace terminal_keys
