// What the page's half of the browser host (page_host.js and the modules
// beside it) reads of the program: the screen's layout in memory, the key
// codes it hands over, the store's failures and the results files' temporary
// suffix. Named here once: the build makes the page's `pageLayout` object
// from the lines `constexpr int name = value;` and
// `constexpr char name[] = "text";` below (platform/page/page_layout.cmake),
// and the static_asserts hold the C++ side to them.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace page_layout {

constexpr int screenRows = 25;
constexpr int screenColumns = 80;
/// The window's rows, kept as a ring: row r (1 .. 24) is stored row
/// (windowStart + r - 1) % windowRows, row 25 stored row 24 (from 0).
constexpr int windowRows = 24;
/// The bytes of one cell: its character at characterOffset, its attribute at
/// attributeOffset; the cells of a stored row, and the stored rows, follow
/// one another.
constexpr int cellBytes = 2;
constexpr int characterOffset = 0;
constexpr int attributeOffset = 1;
/// The keys the page hands over besides the character codes 0 .. 255.
constexpr int leftArrowKey = 256;
constexpr int noCharacterKey = 257;

/// The page's store answers a file call that failed with one of these,
/// negated; page_files.cpp makes each the file system's errno.
constexpr int noSuchFile = 1;     ///< ENOENT
constexpr int nameTaken = 2;      ///< EEXIST
constexpr int heldByAnother = 3;  ///< EWOULDBLOCK
constexpr int storeFull = 4;      ///< ENOSPC: the browser's quota is used up
constexpr int storeFailed = 5;    ///< EIO: the store refused for another reason
constexpr int badDescriptor = 6;  ///< EBADF
constexpr int notSupported = 7;   ///< EINVAL: a kind of rename the store has not

/// The suffix of a results file's name while it is being written: the page
/// shows such a file as its radix being written, or as incomplete.
constexpr char partSuffix[] = ".PART";

}  // namespace page_layout

static_assert(page_layout::screenRows == platform::screenRows);
static_assert(page_layout::screenColumns == platform::screenColumns);
static_assert(page_layout::windowRows == platform::windowRows);
static_assert(sizeof(platform::Cell) == page_layout::cellBytes);
static_assert(offsetof(platform::Cell, character) == page_layout::characterOffset);
static_assert(offsetof(platform::Cell, attribute) == page_layout::attributeOffset);
static_assert(sizeof(platform::Screen::storedRows) ==
              std::size_t{page_layout::screenRows * page_layout::screenColumns *
                          page_layout::cellBytes});
// The page reads where the window starts and the cursor's row and column as
// 32-bit integers, and whether the cursor is shown as one byte.
static_assert(std::is_same_v<decltype(platform::Screen::windowStart), std::int32_t>);
static_assert(offsetof(platform::Screen, windowStart) % alignof(std::int32_t) == 0);
static_assert(std::is_same_v<decltype(platform::Screen::cursorRow), std::int32_t>);
static_assert(std::is_same_v<decltype(platform::Screen::cursorColumn), std::int32_t>);
static_assert(offsetof(platform::Screen, cursorRow) % alignof(std::int32_t) == 0);
static_assert(sizeof(platform::Screen::cursorVisible) == 1);
