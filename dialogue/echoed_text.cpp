#include "dialogue/echoed_text.h"

#include <cstddef>

namespace {

/// The well-formed UTF-8 character at the start of `bytes`: its length and
/// code point; length 0 when it does not start with one.
struct Character {
  std::size_t length = 0;
  char32_t code = 0;
};

Character characterAt(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {1, lead};
  // The length the lead byte gives, and the range its second byte must lie
  // in, which leaves out the overlong forms, the surrogates and what lies
  // past U+10FFFF.
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  if (bytes.size() < length) return {};
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    const bool inRange = i == 1 ? next >= low && next <= high : (next & 0xC0) == 0x80;
    if (!inRange) return {};
    code = (code << 6) | (next & 0x3F);
  }
  return {length, code};
}

/// Whether a terminal may act on `code` rather than show it.
bool actedOn(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string echoedText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const Character character = characterAt(text);
    if (character.length == 0) {
      shown += '?';
      text.remove_prefix(1);
      continue;
    }
    if (actedOn(character.code)) {
      shown += '?';
    } else {
      shown += text.substr(0, character.length);
    }
    text.remove_prefix(character.length);
  }
  return shown;
}
