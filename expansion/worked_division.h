// The lesson's long division: one fraction n/B in one radix worked step by
// step, from the radix's plan as the run itself divides, so that the steps'
// digits in order are the digit line of the results file. Each step takes a
// remainder times the radix; the whole quotient by B is the digit, what is
// left over the next remainder. At most B - 1 remainders other than 0 exist,
// so one comes back, and from the step it first started the digits repeat.
//
// Two forms, each a line at a time for standard output: the text for a
// terminal of 80 columns (headings and closing lines in Greek and English)
// and CSV for a spreadsheet. The record holds plain ints and text, so that
// the hosts can show it without the program's numeric types.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// One step: the remainder it starts from, that remainder times the radix,
/// the digit (the product's whole quotient by B) and the remainder after.
struct WorkedStep {
  int remainder = 0;
  int product = 0;
  int digit = 0;
  int next = 0;
};

/// The long division of n/B in a radix.
struct WorkedDivision {
  int numerator = 0;
  int denominator = 0;
  int radix = 0;
  /// Every step, in order; the last one's remainder after is the remainder
  /// that step `repeatsStep` (1-based) started from.
  std::vector<WorkedStep> steps;
  int repeatsStep = 0;
  /// The expansion ends in remainder 0: then its last step starts from 0,
  /// gives the digit 0 and repeats itself.
  bool terminates = false;
  /// The digits before the period (before the end, when it terminates), and
  /// the period's length (0 when it terminates), as --summary counts them.
  int preperiod = 0;
  int period = 0;
  /// "0.08(3)", "0.(142857)", "0.25": the digits after the radix point, the
  /// period in parentheses, without the final 0 of a terminating division.
  std::string expansion;
};

/// The division of n/B in `radix`; requires 3 <= B <= 9999, 1 <= n <= B-1
/// and 2 <= radix <= 10 (run-time error 5 otherwise).
WorkedDivision workDivision(int numerator, int denominator, int radix);

/// Receives a form's text in order, a line or a few at a time, each with
/// its line end.
using LineSink = std::function<void(std::string_view)>;

/// The text form, no line wider than 80 columns: the heading and the two
/// lines that read a step, in Greek and English; one line per step, "step:
/// remainder × R = product = digit × B + next", the last one marked with the
/// step whose remainder came back; the sentences, Greek then English, on why
/// it stops; the expansion, cut into lines of 80 columns; and the lengths of
/// the pre-period and the period, in Greek and in English.
void divisionTextLines(const WorkedDivision& division, const LineSink& line);

/// The CSV form: the header, then one row of plain integers per step;
/// repeats_step is empty except on the last row.
void divisionCsvLines(const WorkedDivision& division, const LineSink& line);

/// The header line of the CSV form, with its line end.
std::string divisionCsvHeader();

/// A form's lines joined.
std::string divisionText(const WorkedDivision& division);
std::string divisionCsv(const WorkedDivision& division);
