// For tests: screen rows and texts as readable UTF-8, and checks of rows of
// the scripted host's screen against them.
#pragma once

#include "platform/cp737.h"
#include "platform/scripted/scripted.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace support {

/// The code-page-737 bytes of a UTF-8 text, at run time; control codes such
/// as CR and LF pass unchanged.
inline std::string cp737Of(std::string_view utf8) {
  std::string bytes;
  std::string text(utf8);
  for (std::size_t at = 0; at < text.size();) {
    char32_t character = cp737::decodeUtf8(text.c_str(), at);
    int code = character < 32 ? static_cast<int>(character) : cp737::byteOf(character);
    if (code < 0) throw std::invalid_argument("not in code page 737");
    bytes.push_back(static_cast<char>(code));
  }
  return bytes;
}

/// The UTF-8 text of the glyphs of code-page-737 bytes.
inline std::string utf8Of(std::string_view bytes) {
  std::string out;
  for (char byte : bytes) cp737::appendUtf8(out, cp737::glyphs[static_cast<unsigned char>(byte)]);
  return out;
}

/// The 80 characters of a row of the scripted host's screen, as UTF-8.
inline std::string rowText(int row) {
  return utf8Of(scripted::rowBytes(row));
}

/// A UTF-8 row text filled with spaces to 80 characters.
inline std::string padded(std::string_view utf8) {
  std::string bytes = cp737Of(utf8);
  if (bytes.size() < 80) bytes.append(80 - bytes.size(), ' ');
  return utf8Of(bytes);
}

/// True when every cell of the screen has attribute 7.
inline bool allLightGrey() {
  for (int row = 1; row <= platform::screenRows; ++row)
    for (const platform::Cell& cell : scripted::screen().row(row))
      if (cell.attribute != 7) return false;
  return true;
}

/// Rows first, first + 1, ... hold `rows`, cell for cell.
inline void expectRows(int first, const std::vector<std::string>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    int row = first + static_cast<int>(i);
    EXPECT_EQ(rowText(row), padded(rows[i])) << "row " << row;
  }
}

/// The whole screen shows the end of `transcript` (every row written since the
/// last clearing, its last one the cursor's row): the window of rows 1-24
/// scrolls, row 25 stays blank. With `lastRowAside` the cursor's row is left
/// for the caller to check.
inline void expectWindow(const std::vector<std::string>& transcript, bool lastRowAside = false) {
  std::size_t shown = transcript.size() < 24 ? transcript.size() : 24;
  std::vector<std::string> window(transcript.end() - static_cast<std::ptrdiff_t>(shown),
                                  transcript.end());
  window.resize(25, "");
  for (std::size_t i = 0; i < window.size(); ++i) {
    int row = static_cast<int>(i) + 1;
    if (lastRowAside && i + 1 == shown) continue;
    EXPECT_EQ(rowText(row), padded(window[i])) << "row " << row;
  }
  EXPECT_EQ(scripted::screen().cursorRow, static_cast<int>(shown));
  EXPECT_TRUE(allLightGrey());
}

}  // namespace support
