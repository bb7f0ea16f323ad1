// The lines on standard error once the terminal is given back: what a
// run-time error means and where the files are. The 80 × 25 screen itself
// stays as the run left it.
#pragma once

#include "dialogue/run_driver.h"

#include <string>
#include <string_view>

/// After a run-time error report, one line in Greek and one in English, on a
/// row below the report's (which ends no line): the number, its meaning and
/// the folder the run was writing in; after the
/// normal end, one line naming the folder that holds the files; after a
/// break, nothing. Control characters in the folder's name show as '?'.
std::string endNote(const RunEnd& end, std::string_view folder);

/// The folder the run writes its files in, the current one ("?" when it
/// cannot be named, for one removed under the run).
std::string currentFolder();
