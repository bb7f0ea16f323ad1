// How a run is cut short: run-time errors and the break request. The bottom
// of console/: every other file here may raise through it, and it includes
// none of them.
//
// Failures are never returned to callers: raiseRunTimeError unwinds, as a
// RunTimeError, to the top of the program (runProgramToEnd), which writes the
// error report and ends. A break request noticed at one of its fixed points
// (checkBreakRequest, text_console.h) unwinds the same way as a BreakRequest,
// with no report.
#pragma once

#include "platform/source_location.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The run-time errors the program raises, one line each and the only list
/// of them: X(name, number). Each becomes error_number::name, and
/// error_number::every walks them; every one has its meaning in words
/// (error_meanings.cpp, which checks that at compile time).
#define KLASMATA_RUN_ERRORS(X)                                                         \
  /* An argument outside the range an operation takes; a real-number invalid operation \
     other than those of integerOverflow and divisionByZero. */                        \
  X(badArgument, 5)                                                                    \
  /* An integer result outside -32768 .. 32767; a real too large for where it is       \
     stored. */                                                                        \
  X(integerOverflow, 6)                                                                \
  /* Memory that cannot be had. */                                                     \
  X(outOfMemory, 7)                                                                    \
  /* A subscript outside an array's bounds. */                                         \
  X(badSubscript, 9)                                                                   \
  /* A real divided by zero. */                                                        \
  X(divisionByZero, 11)                                                                \
  /* No room for an open file's entry. */                                              \
  X(noRoom, 14)                                                                        \
  /* A file failure of no other kind. */                                               \
  X(fileFailure, 51)                                                                   \
  /* No file open under the number. */                                                 \
  X(badFileNumber, 52)                                                                 \
  /* An item written to a file opened only to be probed. */                            \
  X(probeWritten, 54)                                                                  \
  /* A file already open under the number. */                                          \
  X(fileAlreadyOpen, 55)                                                               \
  /* No such device, a device that fails. */                                           \
  X(deviceFailure, 57)                                                                 \
  /* The medium is full, or the file takes no more bytes. */                           \
  X(mediumFull, 61)                                                                    \
  /* An empty file name. */                                                            \
  X(badFileName, 64)                                                                   \
  /* Too many files open. */                                                           \
  X(tooManyFiles, 67)                                                                  \
  /* The medium is write-protected. */                                                 \
  X(writeProtected, 70)                                                                \
  /* The medium cannot be read or written. */                                          \
  X(mediumError, 72)                                                                   \
  /* Access refused: a read-only file, a directory of that name, a name that is not    \
     this run's to use. */                                                             \
  X(accessRefused, 75)                                                                 \
  /* A folder on the path does not exist. */                                           \
  X(pathNotFound, 76)

/// The numbers of the run-time errors the program raises.
namespace error_number {
#define KLASMATA_ERROR_NUMBER(name, number) inline constexpr int name = number;
KLASMATA_RUN_ERRORS(KLASMATA_ERROR_NUMBER)
#undef KLASMATA_ERROR_NUMBER

/// Every number above, in the list's order.
inline constexpr int every[] = {
#define KLASMATA_ERROR_NUMBER(name, number) name,
    KLASMATA_RUN_ERRORS(KLASMATA_ERROR_NUMBER)
#undef KLASMATA_ERROR_NUMBER
};
}  // namespace error_number

/// The place in the program where an error was raised, as reported.
using ErrorPosition = std::uint16_t;

/// How a file stands in the way of a name the run must take.
enum class Blocking {
  othersFile,  ///< another user's file
  ownFile,     ///< this user's, but not to be written (read-only, a folder)
  inUse,       ///< this user's, held by another run writing it now
};

/// The file that stood at a name the run could not take, as the file system
/// gave it when the error was raised: its name and its owner's number.
struct BlockingFile {
  std::string name;
  std::uint32_t owner;
  Blocking blocking;
};

/// A run-time error: its number and the place in the program that raised it;
/// for a name held by a file the run may not take, that file.
struct RunTimeError {
  int number;
  ErrorPosition errorPosition;
  std::optional<BlockingFile> blockingFile = {};
};

/// Unwinds to the top of the program when the break request is acted on.
struct BreakRequest {};

/// The position reported for a place in the program: its source's number
/// times 1000 plus its line (numberedSources).
ErrorPosition errorPosition(std::source_location where);

/// Each program source's number, given by hand and never changed: a new
/// source takes the next number that no source has had, so that adding or
/// removing a file moves no other position. A place's position is its
/// source's number times 1000 plus its line (line 117 of number 6 is 6117);
/// a place in any other file has number 0. Sources keep under 1000 lines,
/// and the numbers stay at most 64 so that positions stay under 65536
/// (run_errors_test.cpp and run_control_test.cpp check this table against
/// the sources).
struct NumberedSource {
  unsigned number;
  std::string_view path;  ///< from the project's folder
};

inline constexpr NumberedSource numberedSources[] = {
    {1, "console/line_entry.cpp"},       {2, "console/number_forms.cpp"},
    {3, "console/numeric_rules.cpp"},    {4, "console/run_control.cpp"},
    {5, "console/text_console.cpp"},     {6, "console/text_files.cpp"},
    {7, "dialogue/command_line.cpp"},    {8, "dialogue/main.cpp"},
    {9, "dialogue/opening_screens.cpp"}, {10, "dialogue/run_driver.cpp"},
    {11, "expansion/period_finder.cpp"}, {12, "expansion/results_file.cpp"},
    {13, "console/run_errors.cpp"},      {14, "expansion/summary.cpp"},
    {15, "dialogue/page_summary.cpp"},   {16, "console/error_meanings.cpp"},
    {17, "dialogue/end_note.cpp"},       {18, "dialogue/echoed_text.cpp"},
    {19, "console/file_names.cpp"},      {20, "expansion/worked_division.cpp"},
    {21, "dialogue/page_division.cpp"},  {22, "expansion/least_bytes.cpp"},
    {23, "dialogue/page_room.cpp"},
};

/// The number of a program source (a path from the project's folder); 0 for
/// any other file.
unsigned sourceNumber(std::string_view path);

/// Ends the run with run-time error `number`, raised at `where`.
[[noreturn]] void raiseRunTimeError(int number,
                                    std::source_location where = std::source_location::current());
