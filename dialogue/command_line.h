// The command line, read before anything else: `--help` and `--version`
// answer on standard output; any other argument is a usage error.
#pragma once

#include <optional>

/// The program's version, as set in the build ("1.0.0").
extern const char* const programVersion;

/// Answers the command line when it asks for something other than a run:
/// `--help` prints the usage text and `--version` prints "klasmata VERSION",
/// both on standard output, status 0 (1 when standard output cannot be
/// written); any other argument, or more than one, prints one line on
/// standard error naming `--help`, status 2. Returns the exit status then,
/// and nothing when there are no arguments and the program is to run.
std::optional<int> answerCommandLine(int argc, const char* const argv[]);
