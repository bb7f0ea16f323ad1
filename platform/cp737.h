// Code page 737 (Greek): the one character set of every screen cell, file byte
// and fixed text of the program.
//
// Fixed texts are written in the source as UTF-8 literals and turned into
// code-page-737 bytes at compile time, their byte length checked there too:
//
//   constexpr std::string_view prompt = cp737Fixed<"Δώσε τον παρονομαστή ", 21>;
//
// A character that code page 737 lacks, or a control character, does not
// compile.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

/// A text value: a byte string, one code-page-737 byte per character.
using Text = std::string;

namespace cp737 {

/// The character the display shows for each code, all 256 of them: the
/// glyphs of the control codes 0-31 and 127 included (code 0 shows blank).
inline constexpr std::array<char32_t, 256> glyphs = [] {
  std::array<char32_t, 256> table{};
  constexpr char32_t low[32] = {
      U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
      U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
      U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
      U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
  };
  constexpr char32_t high[128] = {
      U'\u0391', U'\u0392', U'\u0393', U'\u0394', U'\u0395', U'\u0396', U'\u0397', U'\u0398',
      U'\u0399', U'\u039A', U'\u039B', U'\u039C', U'\u039D', U'\u039E', U'\u039F', U'\u03A0',
      U'\u03A1', U'\u03A3', U'\u03A4', U'\u03A5', U'\u03A6', U'\u03A7', U'\u03A8', U'\u03A9',
      U'\u03B1', U'\u03B2', U'\u03B3', U'\u03B4', U'\u03B5', U'\u03B6', U'\u03B7', U'\u03B8',
      U'\u03B9', U'\u03BA', U'\u03BB', U'\u03BC', U'\u03BD', U'\u03BE', U'\u03BF', U'\u03C0',
      U'\u03C1', U'\u03C3', U'\u03C2', U'\u03C4', U'\u03C5', U'\u03C6', U'\u03C7', U'\u03C8',
      U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
      U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
      U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
      U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
      U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
      U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
      U'\u03C9', U'\u03AC', U'\u03AD', U'\u03AE', U'\u03CA', U'\u03AF', U'\u03CC', U'\u03CD',
      U'\u03CB', U'\u03CE', U'\u0386', U'\u0388', U'\u0389', U'\u038A', U'\u038C', U'\u038E',
      U'\u038F', U'\u00B1', U'\u2265', U'\u2264', U'\u03AA', U'\u03AB', U'\u00F7', U'\u2248',
      U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
  };
  for (std::size_t code = 0; code < 32; ++code) table[code] = low[code];
  for (std::size_t code = 32; code < 127; ++code) table[code] = char32_t(code);
  table[127] = U'\u2302';
  for (std::size_t code = 128; code < 256; ++code) table[code] = high[code - 128];
  return table;
}();

/// The code-page-737 byte of a printable character (ASCII 32-126 or one of
/// the codes 128-255), or -1 when the code page has none.
constexpr int byteOf(char32_t character) {
  if (character >= 32 && character < 127) return int(character);
  for (int code = 128; code < 256; ++code)
    if (glyphs[static_cast<std::size_t>(code)] == character) return code;
  return -1;
}

/// Appends the UTF-8 bytes of a character of the Basic Multilingual Plane
/// (every glyph of the code page is one).
inline void appendUtf8(std::string& out, char32_t character) {
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

/// A string literal handed over as a template argument.
template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  consteval Utf8Literal(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }
};

/// Decodes one UTF-8 character starting at `at`; advances `at` past it.
/// Malformed input is not a constant expression and so does not compile.
constexpr char32_t decodeUtf8(const char* text, std::size_t& at) {
  unsigned char lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) throw "malformed UTF-8";
  char32_t value = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    unsigned char next = static_cast<unsigned char>(text[at++]);
    if ((next & 0xC0) != 0x80) throw "malformed UTF-8";
    value = (value << 6) | (next & 0x3F);
  }
  return value;
}

template <Utf8Literal literal>
consteval std::size_t encodedLength() {
  std::size_t count = 0;
  for (std::size_t at = 0; at + 1 < sizeof(literal.bytes);) {
    decodeUtf8(literal.bytes, at);
    ++count;
  }
  return count;
}

template <Utf8Literal literal>
struct Encoded {
  static constexpr std::size_t length = encodedLength<literal>();
  static constexpr std::array<char, length + 1> bytes = [] {
    std::array<char, length + 1> out{};
    std::size_t n = 0;
    for (std::size_t at = 0; at + 1 < sizeof(literal.bytes);) {
      int code = byteOf(decodeUtf8(literal.bytes, at));
      if (code < 0) throw "character not in code page 737";
      out[n++] = static_cast<char>(code);
    }
    return out;
  }();
};

}  // namespace cp737

/// The code-page-737 bytes of a UTF-8 literal, made at compile time.
template <cp737::Utf8Literal literal>
inline constexpr std::string_view cp737Text{cp737::Encoded<literal>::bytes.data(),
                                            cp737::Encoded<literal>::length};

/// cp737Text of a literal that must be `length` bytes long; any other length
/// does not compile.
template <cp737::Utf8Literal literal, std::size_t length>
requires(cp737::Encoded<literal>::length ==
         length) inline constexpr std::string_view cp737Fixed = cp737Text<literal>;
