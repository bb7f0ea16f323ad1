// The top of console/: the program's start and end, the report of a
// run-time error, and the checks before the first statement. The errors
// themselves and the break request are run_errors.h, at the bottom.
#pragma once

#include "console/run_errors.h"

#include <cstddef>

/// The reset at the program's first statement and at every start-over: a
/// pending break request ends the run; every file is closed; the arithmetic
/// state is fresh and no fault is pending.
void programStart();

/// The end of every run: tones played out and the speaker silenced, every
/// file closed (failures ignored), the screen left as it is with the cursor
/// shown. The caller then ends the process.
void programEnd();

/// The one-row report of a run-time error, written at the cursor on a new row:
/// "Error", the number, " at pgm-ctr:", the position. Returns the error
/// reported: an earlier one, when items written before `error` turn out not
/// to fit as they are handed over.
RunTimeError errorReport(const RunTimeError& error);

/// The working memory the program makes sure of before its first statement.
inline constexpr std::size_t programMemoryBytes = std::size_t{1} << 20;

/// The line on standard error that follows the refusal off a terminal.
inline constexpr const char* notOnATerminalHint =
    "klasmata needs a terminal for its input and output: start it in a terminal "
    "window, with neither redirected (klasmata, or make run in its source folder)\n";

/// The lines on standard error that follow the refusal on a terminal that
/// says it can move no cursor (TERM=dumb), where the screen cannot be drawn.
inline constexpr const char* dumbTerminalHint =
    "klasmata: το τερματικό (TERM=dumb) δεν μπορεί να δείξει την οθόνη του προγράμματος: "
    "ξεκινήστε το σε ένα παράθυρο τερματικού\n"
    "klasmata: the terminal (TERM=dumb) cannot show the program's screen: start it in a "
    "terminal window\n";

/// The checks before the first statement: standard input and standard output
/// must be a terminal ("Requires DOS #2.XX/3.XX", then notOnATerminalHint on
/// standard error) that can move its cursor (not TERM=dumb: the same
/// refusal, then dumbTerminalHint), and `workingMemory` bytes must be had
/// ("Program too big to fit in memory"). A refusal writes its message and a line end to
/// standard output and returns false; the process then ends with exit
/// status 1.
bool startupCheck(std::size_t workingMemory = programMemoryBytes);
