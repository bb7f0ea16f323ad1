#include "platform/page/page_layout.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The page finds a cell as screen.js does: the row's place in the ring from
// where the window starts, from the start of the stored rows a row of
// screenColumns cells of cellBytes each, then the byte at the offset.
TEST(PageLayout, ThePageFindsEachCellWhereTheConsoleKeepsIt) {
  struct Case {
    int windowStart, row, column;  // the row and column from 0, as the page counts
  } cases[] = {{0, 0, 0}, {0, 0, 79}, {5, 12, 40}, {23, 0, 3}, {23, 23, 3}, {7, 24, 79}};
  for (const Case& c : cases) {
    platform::Screen screen;
    screen.windowStart = c.windowStart;
    screen.row(c.row + 1)[static_cast<std::size_t>(c.column)] = {'x', 0x1F};
    const int stored =
        c.row < page_layout::windowRows ? (c.windowStart + c.row) % page_layout::windowRows : c.row;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&screen.storedRows);
    const int cell = (stored * page_layout::screenColumns + c.column) * page_layout::cellBytes;
    EXPECT_EQ(bytes[cell + page_layout::characterOffset], 'x') << c.windowStart << ' ' << c.row;
    EXPECT_EQ(bytes[cell + page_layout::attributeOffset], 0x1F) << c.windowStart << ' ' << c.row;
  }
  EXPECT_GT(page_layout::leftArrowKey, 255);  // beside every character code
  EXPECT_GT(page_layout::noCharacterKey, 255);
  EXPECT_NE(page_layout::leftArrowKey, page_layout::noCharacterKey);
}

}  // namespace
