// The spine of the program: the opening screens, the denominator, the run over
// every radix, lowest first, the start-over when results exist, the end.
#pragma once

#include "console/run_errors.h"
#include "expansion/period_finder.h"

#include <optional>

/// The whole run, from the first statement to "Τέλος" and the program's end.
void runProgram();

/// The denominator prompt, the range check and the refusal loop.
Denominator askDenominator();

enum class RadixOutcome { finished, resultsExist };

/// One radix: its results file and one screen line per fraction.
RadixOutcome runRadix(Denominator denominator, Radix radix);

/// How a run ended.
struct RunEnd {
  /// The process's exit status: 0 after the normal end or a break, 1 after a
  /// run-time error.
  int status;
  /// After the normal end ("Τέλος").
  bool finished;
  /// After a run-time error: the number its report gave.
  std::optional<int> reportedError;
  /// After a run-time error of a name the run could not take: the file that
  /// held it.
  std::optional<BlockingFile> blockingFile = {};
};

/// Runs the program to its end, however it ends (normal end, run-time error,
/// break request).
RunEnd runProgramToEnd();
