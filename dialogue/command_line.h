// The command line, read before anything else: `--help`, `--version`,
// `--summary B [--csv]` and `--divide N/B [--radix R] [--csv]` answer on
// standard output; any other argument is a usage error.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

/// The program's version, as set in the build ("1.0.0").
extern const char* const programVersion;

/// The address for bug reports, as set in the build.
extern const char* const bugReportAddress;

/// A long division asked for by --divide: n/B in a radix, as text or CSV,
/// every value in its range.
struct DivisionAsked {
  int numerator = 0;
  int denominator = 0;
  int radix = 0;
  bool csv = false;
};

/// What the command line asks for when it is not a run: the texts for
/// standard output and standard error, and the exit status; for --divide
/// also the division, whose lines follow on standard output as they are
/// made.
struct CommandLineAnswer {
  std::string output;
  std::string error;
  int status = 0;
  std::optional<DivisionAsked> division;
};

/// Reads the arguments (the program's name left out): none is a run
/// (nothing); `--help` is the usage text, `--version` the version, its
/// copyright and its licence, and `--summary B` (or `--summary=B`, `--csv`
/// before or after it) the summary of B in every radix, on standard output
/// with status 0; a denominator that is not a whole number from 3 to 9999,
/// any other argument, or more than one option, is one line on standard
/// error (the argument shown as echoedText shows it), status 2. `--divide
/// N/B` (or `--divide=N/B`) with `--radix R` and `--csv` in any order is the
/// long division of N/B in radix R (10 when not given), status 0; a fraction
/// or radix out of its range or not in plain decimal digits, `--radix`
/// without `--divide`, or any other argument beside them, is two lines on
/// standard error, in Greek and in English, naming the part and its range,
/// status 2.
std::optional<CommandLineAnswer> readCommandLine(std::span<const std::string_view> arguments);

/// readCommandLine on `argv`, its answer written out. Returns its status (1
/// when standard output cannot be written), or nothing for a run.
std::optional<int> answerCommandLine(int argc, const char* const argv[]);
