// The lines on standard error once the terminal is given back: what a
// run-time error means and where the files are. The 80 × 25 screen itself
// stays as the run left it.
#pragma once

#include "dialogue/run_driver.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// After a run-time error report, one line in Greek and one in English, on a
/// row below the report's (which ends no line): the number, its meaning and
/// the folder the run was writing in; after the
/// normal end, one line naming the folder that holds the files; after a
/// break, nothing. Control characters in the folder's name show as '?'.
///
/// When a file held a name the run had to take, each language's line is
/// followed by one that names the file and, when it is another user's, that
/// user (`ownerName`, the user database's name for the owner; its number
/// when the database has none), and says what to do next.
std::string endNote(const RunEnd& end, std::string_view folder,
                    const std::optional<std::string>& ownerName = {});

/// endNote in the folder the run writes in, with the owner of the file that
/// held a name as the user database names it.
std::string endNoteNow(const RunEnd& end);

/// The folder the run writes its files in, the current one ("?" when it
/// cannot be named, for one removed under the run).
std::string currentFolder();

/// The name the user database gives the user of that number; nothing when
/// it has none.
std::optional<std::string> userName(std::uint32_t user);
