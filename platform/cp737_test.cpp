#include "platform/cp737.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

constexpr std::string_view bytesOf(const char* text, std::size_t length) {
  return {text, length};
}

TEST(Cp737, GreekTextsGiveTheirCodePageBytes) {
  constexpr std::string_view end = cp737Fixed<"Τέλος", 5>;
  EXPECT_EQ(end, bytesOf("\x92\xe2\xa2\xa6\xaa", 5));

  constexpr std::string_view header = cp737Fixed<"ΒΑΣΗ ΑΡΙΘΜΗΣΗΣ:", 15>;
  EXPECT_EQ(header, bytesOf("\x81\x80\x91\x86\x20\x80\x90\x88\x87\x8b\x86\x91\x86\x91\x3a", 15));

  constexpr std::string_view pause = cp737Fixed<"Πάτησε ΕΝΤΕΡ για συνέχιση ", 26>;
  EXPECT_EQ(pause, bytesOf("\x8f\xe1\xab\x9e\xa9\x9c\x20\x84\x8c\x92\x84\x90\x20\x9a\xa0\x98"
                           "\x20\xa9\xac\xa4\xe2\xae\xa0\xa9\x9e\x20",
                           26));

  constexpr std::string_view titlePause =
      cp737Fixed<"                        Πατήστε <ΕΝΤΕΡ> για συνέχιση ", 53>;
  EXPECT_EQ(titlePause.substr(0, 24), std::string(24, ' '));
  EXPECT_EQ(titlePause.substr(24, 8), bytesOf("\x8f\x98\xab\xe3\xa9\xab\x9c\x20", 8));
}

// A fixed text compiles only with its own byte length: not its UTF-8 length,
// not one byte less.
template <cp737::Utf8Literal literal, std::size_t length>
concept fixedTextCompiles = requires {
  cp737Fixed<literal, length>;
};
static_assert(fixedTextCompiles<"Τέλος", 5>);
static_assert(!fixedTextCompiles<"Τέλος", 10> && !fixedTextCompiles<"Τέλος", 4>);
static_assert(cp737Fixed<"Τέλος", 5> == cp737Text<"Τέλος">);

TEST(Cp737, TonosAndDialytikaLettersHaveTheirCodes) {
  EXPECT_EQ(cp737Text<"άέήϊίόύϋώ">, bytesOf("\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9", 9));
  EXPECT_EQ(cp737Text<"ΆΈΉΊΌΎΏΪΫ">, bytesOf("\xea\xeb\xec\xed\xee\xef\xf0\xf4\xf5", 9));
  // Letters with both marks are not in the code page.
  EXPECT_EQ(cp737::byteOf(U'\u0390'), -1);
  EXPECT_EQ(cp737::byteOf(U'\u03B0'), -1);
  EXPECT_EQ(cp737::byteOf(U'\u20AC'), -1);
}

// Codes 128 .. 255 in order, as the published code page shows them.
constexpr std::string_view upperHalf = cp737Text<
    "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθ"
    "ικλμνξοπρσςτυφχψ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "ωάέήϊίόύϋώΆΈΉΊΌΎΏ±≥≤ΪΫ÷≈°∙·√ⁿ²■\u00A0">;

TEST(Cp737, UpperHalfConvertsToItsCodesAndBack) {
  ASSERT_EQ(upperHalf.size(), 128u);
  for (int code = 128; code < 256; ++code) {
    EXPECT_EQ(static_cast<unsigned char>(upperHalf[std::size_t(code - 128)]), code);
    EXPECT_EQ(cp737::byteOf(cp737::glyphs[std::size_t(code)]), code);
  }
}

TEST(Cp737, ControlCodesShowGlyphs) {
  EXPECT_EQ(cp737::glyphs[0], U' ');
  EXPECT_EQ(cp737::glyphs[1], U'\u263A');
  EXPECT_EQ(cp737::glyphs[7], U'\u2022');
  EXPECT_EQ(cp737::glyphs[10], U'\u25D9');
  EXPECT_EQ(cp737::glyphs[13], U'\u266A');
  EXPECT_EQ(cp737::glyphs[27], U'\u2190');
  EXPECT_EQ(cp737::glyphs[127], U'\u2302');
  for (char32_t code = 32; code < 127; ++code) EXPECT_EQ(cp737::glyphs[code], code);
  // None of them is a code that a terminal acts on.
  for (char32_t glyph : cp737::glyphs)
    EXPECT_TRUE(glyph >= 32 && glyph != 127 && (glyph < 0x80 || glyph >= 0xA0)) << int(glyph);
}

}  // namespace
