// How a run ends: run-time errors, the break request, the program's start
// and end.
//
// Failures are never returned to callers: raiseRunTimeError unwinds, as a
// RunTimeError, to the top of the program (runProgramToEnd), which writes the
// error report and ends. A break request noticed at one of its fixed points
// unwinds the same way as a BreakRequest, with no report.
#pragma once

#include "console/source_location.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

/// A run-time error: its number and the place in the program that raised it.
struct RunTimeError {
  int number;
  std::uint16_t errorPosition;
};

/// Unwinds to the top of the program when the break request is acted on.
struct BreakRequest {};

/// The position reported for a place in the program: stable for a place,
/// different for different places of the program's sources.
std::uint16_t errorPosition(std::source_location where);
/// The program's source files that positions tell apart, as paths from the
/// project's folder.
std::span<const std::string_view> programSources();

/// Ends the run with run-time error `number`, raised at `where`.
[[noreturn]] void raiseRunTimeError(int number,
                                    std::source_location where = std::source_location::current());

/// A fixed point of the break request: when it is set, the keys typed ahead
/// are discarded and the run ends (unwinding as BreakRequest).
void checkBreakRequest();

/// The reset at the program's first statement and at every start-over: a
/// pending break request ends the run; every file is closed; the arithmetic
/// state is fresh and no fault is pending.
void programStart();

/// The end of every run: tones played out and the speaker silenced, every
/// file closed (failures ignored), the screen left as it is with the cursor
/// shown. The caller then ends the process.
void programEnd();

/// The one-row report of a run-time error, written at the cursor on a new row:
/// "Error", the number, " at pgm-ctr:", the position.
void errorReport(const RunTimeError& error);

/// The working memory the program makes sure of before its first statement.
inline constexpr std::size_t programMemoryBytes = std::size_t{1} << 20;

/// The line on standard error that follows the refusal off a terminal.
inline constexpr const char* notOnATerminalHint =
    "klasmata needs a terminal for its input and output: start it in a terminal "
    "window, with neither redirected (klasmata, or make run in its source folder)\n";

/// The checks before the first statement: standard input and standard output
/// must be a terminal ("Requires DOS #2.XX/3.XX", then notOnATerminalHint on
/// standard error), and `workingMemory` bytes must be had ("Program too big
/// to fit in memory"). A refusal writes its message and a line end to
/// standard output and returns false; the process then ends with exit
/// status 1.
bool startupCheck(std::size_t workingMemory = programMemoryBytes);
