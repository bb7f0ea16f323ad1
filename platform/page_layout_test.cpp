#include "platform/page_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// The page finds a cell as browser.js does: from the start of the cells, a
// row of screenColumns cells of cellBytes each, then the byte at the offset.
TEST(PageLayout, ThePageFindsEachCellWhereTheConsoleKeepsIt) {
  platform::Screen screen;
  struct Case {
    int row, column;  // from 0, as the page counts
  } cases[] = {{0, 0}, {0, 79}, {12, 40}, {24, 0}, {24, 79}};
  for (const Case& c : cases) {
    screen.cells[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.column)] = {'x', 0x1F};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&screen.cells);
    const int cell = (c.row * page_layout::screenColumns + c.column) * page_layout::cellBytes;
    EXPECT_EQ(bytes[cell + page_layout::characterOffset], 'x') << c.row << ' ' << c.column;
    EXPECT_EQ(bytes[cell + page_layout::attributeOffset], 0x1F) << c.row << ' ' << c.column;
  }
  EXPECT_GT(page_layout::leftArrowKey, 255);  // beside every character code
  EXPECT_GT(page_layout::noCharacterKey, 255);
  EXPECT_NE(page_layout::leftArrowKey, page_layout::noCharacterKey);
}

}  // namespace
