#include "platform/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using terminal_keys::Clock;

/// Bytes that arrive from the terminal `atMs` milliseconds after the first;
/// empty: only the clock has moved on when the keys are taken.
struct Read {
  int atMs;
  std::string bytes;
};

struct KeyCase {
  const char* what;
  std::vector<Read> reads;
  /// The keys, in order: "c" and the character code, "left", "none" (a key
  /// without a character) or "break".
  const char* keys;
};

std::string describe(const terminal_keys::TerminalKey& key) {
  if (key.breakKey) return "break";
  switch (key.key.kind) {
    case platform::Key::Kind::character:
      return "c" + std::to_string(key.key.code);
    case platform::Key::Kind::leftArrow:
      return "left";
    case platform::Key::Kind::noCharacter:
      return "none";
  }
  return "?";
}

/// The keys of the reads, each read taken in as it arrives.
std::string keysOf(const std::vector<Read>& reads) {
  terminal_keys::PendingBytes pending;
  const Clock::time_point start{};
  std::string keys;
  for (const Read& read : reads) {
    const Clock::time_point now = start + std::chrono::milliseconds(read.atMs);
    terminal_keys::addBytes(pending, read.bytes, now);
    for (const terminal_keys::TerminalKey& key : terminal_keys::takeKeys(pending, now))
      keys += (keys.empty() ? "" : " ") + describe(key);
  }
  return keys;
}

const KeyCase keyCases[] = {
    {"Enter is CR", {{0, "\r"}}, "c13"},
    {"Ctrl+J is the character 10", {{0, "\n"}}, "c10"},
    {"Backspace as DEL", {{0, "\x7f"}}, "c8"},
    {"Backspace as Ctrl+H", {{0, "\x08"}}, "c8"},
    {"Ctrl+C, Ctrl+Z, Ctrl+S, Ctrl+Q are characters", {{0, "\x03\x1a\x13\x11"}}, "c3 c26 c19 c17"},
    {"Ctrl+\\ is the break key", {{0, "\x1c"}}, "break"},
    {"the break key among others",
     {{0,
       "a\x1c"
       "b"}},
     "c97 break c98"},
    {"NUL gives no character", {{0, std::string(1, '\0')}}, "none"},
    {"several keys in one read", {{0, "ab\r"}}, "c97 c98 c13"},
    {"Greek letters in UTF-8", {{0, "\xce\xb1\xce\xa9\xcf\x8e"}}, "c152 c151 c233"},
    {"a UTF-8 character code page 737 lacks",
     {{0,
       "\xe2\x82\xac"
       "a"}},
     "none c97"},
    {"a four-byte UTF-8 character", {{0, "\xf0\x9f\x98\x80"}}, "none"},
    {"a byte that starts no UTF-8 character", {{0, "\xff\x80"}}, "none none"},
    // The lead bytes at the ends of each length: one key each, whether code
    // page 737 has the character (the degree sign) or not.
    {"the lowest lead byte of two, C2", {{0, "\xc2\xb0"}}, "c248"},
    {"the highest lead byte of two, DF",
     {{0,
       "\xdf\xbf"
       "a"}},
     "none c97"},
    {"the highest lead byte of three, EF",
     {{0,
       "\xef\xbf\xbd"
       "a"}},
     "none c97"},
    {"the highest lead byte of four, F4",
     {{0,
       "\xf4\x8f\xbf\xbf"
       "a"}},
     "none c97"},
    {"F5 leads no character: a key for each byte",
     {{0, "\xf5\x80\x80\x80"}},
     "none none none none"},
    {"a UTF-8 character broken off",
     {{0,
       "\xce"
       "a"}},
     "none c97"},
    {"Left arrow, normal cursor keys", {{0, "\x1b[D"}}, "left"},
    {"Left arrow, application cursor keys", {{0, "\x1bOD"}}, "left"},
    {"Left arrow with parameter 1", {{0, "\x1b[1D"}}, "left"},
    {"Ctrl+Left", {{0, "\x1b[1;5D"}}, "none"},
    {"Alt+Left", {{0, "\x1b\x1b[D"}}, "none"},
    {"F1 as SS3 P",
     {{0,
       "\x1bOP"
       "a"}},
     "none c97"},
    {"Up arrow", {{0, "\x1b[A"}}, "none"},
    {"Delete", {{0, "\x1b[3~"}}, "none"},
    {"F1 of the Linux console",
     {{0,
       "\x1b[[A"
       "a"}},
     "none c97"},
    // Esc and a key in one read (typed quickly, or over a slow link; Alt
    // with the key comes alike): Esc, then the key.
    {"Esc and a letter in one read", {{0, "\x1bx"}}, "c27 c120"},
    {"Esc and a digit",
     {{0,
       "\x1b"
       "5"}},
     "c27 c53"},
    {"Esc and Enter", {{0, "\x1b\r"}}, "c27 c13"},
    {"Esc and Backspace", {{0, "\x1b\x7f"}}, "c27 c8"},
    {"Esc and the break key", {{0, "\x1b\x1c"}}, "c27 break"},
    {"Esc and a Greek letter", {{0, "\x1b\xce\xb1"}}, "c27 c152"},
    {"Esc and a Greek letter, split in it", {{0, "\x1b\xce"}, {5, "\xb1"}}, "c27 c152"},
    {"Esc twice, before the timeout", {{0, "\x1b\x1b"}, {49, ""}}, ""},
    {"Esc twice, at the timeout", {{0, "\x1b\x1b"}, {50, ""}}, "c27 c27"},
    {"Esc twice and a letter", {{0, "\x1b\x1bx"}}, "c27 c27 c120"},
    {"Esc twice, the letter in the next read", {{0, "\x1b\x1b"}, {5, "x"}}, "c27 c27 c120"},
    {"Esc, then the Left arrow split after its Esc", {{0, "\x1b\x1b"}, {5, "[D"}}, "none"},
    {"Esc alone, before the timeout", {{0, "\x1b"}, {49, ""}}, ""},
    {"Esc alone, at the timeout", {{0, "\x1b"}, {50, ""}}, "c27"},
    {"Esc, then a key after the timeout", {{0, "\x1b"}, {50, ""}, {60, "a"}}, "c27 c97"},
    {"Esc and a key read after the timeout, together", {{0, "\x1b"}, {60, "a"}}, "c27 c97"},
    {"Left arrow split across two reads", {{0, "\x1b"}, {5, "[D"}}, "left"},
    {"Left arrow split after the bracket", {{0, "\x1b["}, {5, "D"}}, "left"},
    {"Left arrow, application form, split", {{0, "\x1bO"}, {5, "D"}}, "left"},
    {"a Greek letter split across two reads", {{0, "\xce"}, {5, "\xb1"}}, "c152"},
    // The timeout counts from the bytes still waiting: an escape sequence
    // that starts in the read which completes an earlier character is timed
    // from that read, not from the earlier character's first byte.
    {"Left arrow begun in the read that ends a Greek letter",
     {{0, "\xce"}, {30, "\xb1\x1b"}, {51, ""}, {60, "[D"}},
     "c152 left"},
    {"a sequence cut off by the timeout", {{0, "\x1b["}, {50, ""}, {60, "D"}}, "none c68"},
    {"a UTF-8 character cut off by the timeout", {{0, "\xce"}, {50, ""}}, "none"},
    // A control sequence ends after 32 parameter bytes, however its bytes
    // were split into reads.
    {"a control sequence too long",
     {{0, "\x1b[" + std::string(40, '0') + "D"}},
     "none c48 c48 c48 c48 c48 c48 c48 c48 c68"},
    {"a control sequence too long, split after 33 of its bytes",
     {{0, "\x1b[" + std::string(33, '0')}, {5, std::string(7, '0') + "D"}},
     "none c48 c48 c48 c48 c48 c48 c48 c48 c68"},
};

TEST(TerminalKeys, BytesMakeKeys) {
  for (const KeyCase& c : keyCases) EXPECT_EQ(keysOf(c.reads), c.keys) << c.what;
}

TEST(TerminalKeys, TimeoutCountsFromTheOldestBytesWaiting) {
  terminal_keys::PendingBytes pending;
  const Clock::time_point start{};
  EXPECT_EQ(terminal_keys::msUntilTimeout(pending, start), -1);
  terminal_keys::addBytes(pending, "\x1b", start);
  terminal_keys::addBytes(pending, "[", start + std::chrono::milliseconds(30));
  EXPECT_EQ(terminal_keys::takeKeys(pending, start + std::chrono::milliseconds(30)).size(), 0u);
  EXPECT_EQ(terminal_keys::msUntilTimeout(pending, start + std::chrono::milliseconds(30)), 21);
  EXPECT_EQ(terminal_keys::msUntilTimeout(pending, start + std::chrono::milliseconds(80)), 0);
}

TEST(TerminalKeys, KeysGoBehindThoseTypedAheadAndTheBreakKeyGoesNoFurther) {
  terminal_keys::PendingBytes pending;
  std::deque<platform::Key> typed = {{platform::Key::Kind::character, 'x'}};
  terminal_keys::addBytes(pending,
                          "a\x1c"
                          "b",
                          Clock::time_point{});
  EXPECT_TRUE(terminal_keys::takeKeysInto(pending, Clock::time_point{}, typed));
  std::string codes;
  for (const platform::Key& key : typed) codes += static_cast<char>(key.code);
  EXPECT_EQ(codes, "xab");
  terminal_keys::addBytes(pending, "c", Clock::time_point{});
  EXPECT_FALSE(terminal_keys::takeKeysInto(pending, Clock::time_point{}, typed));
  EXPECT_EQ(typed.size(), 4u);
  std::string taken;
  while (std::optional<platform::Key> key = terminal_keys::nextTyped(typed))
    taken += static_cast<char>(key->code);
  EXPECT_EQ(taken, "xabc");  // in the order typed, then none
}

}  // namespace
