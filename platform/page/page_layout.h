// Every number and shape that the page's script (host.js, store.js and the
// modules beside them) shares with the program: the screen's layout in
// memory, the key codes it hands over, the open modes, the status record and
// the store's failures of the file calls, the progress record, the results
// files' names and the radixes. Named here once: the build makes the page's `pageLayout` object
// from the lines `constexpr int name = value;` and
// `constexpr char name[] = "text";` below (platform/page/page_layout.cmake),
// and the static_asserts hold the C++ side to them.
#pragma once

#include "platform/files.h"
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

/// files::OpenMode, as the store's open receives it.
constexpr int openReadWrite = 0;
constexpr int openCreateNew = 1;
constexpr int openWriteOrCreate = 2;

/// The status record the store fills for page_files.cpp: statusNumbers
/// doubles, whether the file is regular (1) or not (0), its identity, its
/// size.
constexpr int statusRegular = 0;
constexpr int statusIdentity = 1;
constexpr int statusSize = 2;
constexpr int statusNumbers = 3;

/// The progress record page.cpp keeps and the page reads when it draws:
/// progressSlots ints, the radix, fraction and fractions of the run
/// driver's last note, the count of notes so far, and the entry the program
/// waits at (platform::Entry: entryNone, entryLine, entryNumber).
constexpr int progressRadix = 0;
constexpr int progressFraction = 1;
constexpr int progressFractions = 2;
constexpr int progressNotes = 3;
constexpr int progressEntry = 4;
constexpr int progressSlots = 5;
constexpr int entryNone = 0;
constexpr int entryLine = 1;
constexpr int entryNumber = 2;

/// A results file's name: B in denominatorDigits decimal digits, "_", the
/// radix in radixDigits, then resultsSuffix (0941_07.TXT).
constexpr int denominatorDigits = 4;
constexpr int radixDigits = 2;
constexpr char resultsSuffix[] = ".TXT";

/// The denominators a run takes, lowestDenominator .. highestDenominator.
constexpr int lowestDenominator = 3;
constexpr int highestDenominator = 9999;

/// The radixes of a run, lowestRadix .. highestRadix, radixCount of them.
constexpr int lowestRadix = 2;
constexpr int highestRadix = 10;
constexpr int radixCount = 9;

}  // namespace page_layout

static_assert(page_layout::screenRows == platform::screenRows);
static_assert(page_layout::openReadWrite == static_cast<int>(files::OpenMode::readWrite));
static_assert(page_layout::openCreateNew == static_cast<int>(files::OpenMode::createNew));
static_assert(page_layout::openWriteOrCreate == static_cast<int>(files::OpenMode::writeOrCreate));
static_assert(page_layout::entryNone == static_cast<int>(platform::Entry::none));
static_assert(page_layout::entryLine == static_cast<int>(platform::Entry::line));
static_assert(page_layout::entryNumber == static_cast<int>(platform::Entry::number));
static_assert(page_layout::progressEntry + 1 == page_layout::progressSlots);
static_assert(page_layout::statusSize + 1 == page_layout::statusNumbers);
static_assert(page_layout::radixCount == page_layout::highestRadix - page_layout::lowestRadix + 1);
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
