#include "dialogue/echoed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EchoedText, WhatATerminalWouldActOnIsShownAsAQueryMark) {
  struct Case {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain text", "--summary=97 a~b", "--summary=97 a~b"},
      {"Greek letters", "Δώσε αβγ", "Δώσε αβγ"},
      {"a character of four bytes", "a\xf0\x9f\x98\x80z", "a\xf0\x9f\x98\x80z"},
      {"the first C0 control", "a\x01z", "a?z"},
      {"the last C0 control", "a\x1fz", "a?z"},
      {"ESC and BEL", "\x1b[2J\a", "?[2J?"},
      {"a space stays", " ", " "},
      {"DEL", "a\x7fz", "a?z"},
      {"the first C1 control, U+0080", "a\xc2\x80z", "a?z"},
      {"CSI, U+009B",
       "\xc2\x9b"
       "2J",
       "?2J"},
      {"the last C1 control, U+009F", "a\xc2\x9fz", "a?z"},
      {"no-break space, U+00A0, stays", "a\xc2\xa0z", "a\xc2\xa0z"},
      {"the paragraph separator before the embeddings stays", "\xe2\x80\xa9", "\xe2\x80\xa9"},
      {"LEFT-TO-RIGHT EMBEDDING, U+202A", "a\xe2\x80\xaaz", "a?z"},
      {"RIGHT-TO-LEFT OVERRIDE, U+202E", "a\xe2\x80\xaez", "a?z"},
      {"narrow no-break space, U+202F, stays", "\xe2\x80\xaf", "\xe2\x80\xaf"},
      {"U+2065 stays", "\xe2\x81\xa5", "\xe2\x81\xa5"},
      {"LEFT-TO-RIGHT ISOLATE, U+2066", "a\xe2\x81\xa6z", "a?z"},
      {"POP DIRECTIONAL ISOLATE, U+2069", "a\xe2\x81\xa9z", "a?z"},
      {"U+206A stays", "\xe2\x81\xaa", "\xe2\x81\xaa"},
      {"a lone C1 byte", "a\x9bz", "a?z"},
      {"an overlong form of CSI", "a\xc1\x9bz", "a??z"},
      {"an overlong form of RLO", "\xe0\x80\xae", "???"},
      {"a surrogate", "\xed\xa0\x80", "???"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "????"},
      {"the lead byte F5, past every character", "a\xf5\x80\x80\x80z", "a????z"},
      {"the lead byte F7", "\xf7\xbf\xbf\xbf", "????"},
      {"the lead byte F8", "\xf8\x88\x80\x80\x80", "?????"},
      {"a character cut short", "a\xe2\x80z", "a??z"},
      {"a character cut short at the end", "a\xce", "a?"},
  };
  for (const Case& c : cases) EXPECT_EQ(echoedText(c.text), c.shown) << c.what;
}

}  // namespace
