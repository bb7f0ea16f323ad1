// The lesson around the results: what the fractions n/B of one denominator
// show in each radix the program expands in, taken from the radix's plan and the period
// finder as the run itself takes them: the period and pre-period of 1/B,
// which later fractions are rotations of its period (and where each starts),
// and how many distinct cycles the purely periodic fractions run through.
//
// The records hold plain ints and text, so that the hosts can show them
// without the program's numeric types.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// A later fraction n/B whose digits are the period of 1/B started at
/// `position` (1-based), as its results file lists it.
struct RotationMark {
  int numerator = 0;
  int position = 0;
};

/// One radix's row of the summary of a denominator.
struct RadixSummary {
  int denominator = 0;
  int radix = 0;
  /// The period length of 1/B; 0 when 1/B terminates.
  int period = 0;
  /// The digits of 1/B before its period, or before its end when it
  /// terminates.
  int preperiod = 0;
  bool terminates = false;
  /// The later fractions with rotation positions, in ascending n: exactly
  /// those the radix's results file gives rotation lines.
  std::vector<RotationMark> rotations;
  /// The distinct periods of the purely periodic fractions n/B (n = 1 ..
  /// B-1), a period and its rotations counted once.
  int cycles = 0;
  /// The period of 1/B, one character "0" .. "9" per digit; empty when 1/B
  /// terminates.
  std::string periodDigits;
};

/// One column of the summary, the only place that names it: its key (the
/// CSV's heading and the page's name for it), its headings in Greek and in
/// English (the text table's), and its value in a row. A yes-or-no column
/// has the value 1 or 0, which the text table shows as "ναι / yes" or
/// "όχι / no".
struct SummaryColumn {
  std::string_view key;
  std::string_view greek;
  std::string_view english;
  int (*value)(const RadixSummary& row);
  bool yesOrNo = false;
};

/// The summary's columns, in the order the table, the CSV (after the
/// denominator) and the page show them.
inline constexpr SummaryColumn summaryColumns[] = {
    {"radix", "βάση", "radix", [](const RadixSummary& row) { return row.radix; }},
    {"period", "περίοδος", "period", [](const RadixSummary& row) { return row.period; }},
    {"preperiod", "προπερίοδος", "preperiod",
     [](const RadixSummary& row) { return row.preperiod; }},
    {"terminates", "τερματίζει", "terminates",
     [](const RadixSummary& row) { return row.terminates ? 1 : 0; }, true},
    {"rotations", "μεταθέσεις", "rotations",
     [](const RadixSummary& row) { return int(row.rotations.size()); }},
    {"cycles", "κύκλοι", "cycles", [](const RadixSummary& row) { return row.cycles; }},
};

/// The row of `radix`; requires a valid denominator and radix
/// (period_finder.h; run-time error 5 otherwise).
RadixSummary summarizeRadix(int denominator, int radix);

/// The rows of every radix, lowest first.
std::vector<RadixSummary> summarizeRadixes(int denominator);

/// The range of the radixes in words, as the texts give it: the lowest and
/// the highest joined by "έως" and by "to".
struct RadixRangeWords {
  std::string greek;
  std::string english;
};
RadixRangeWords radixRangeWords();

/// The longest period 1/B can have in any radix (3 <= B <= 9999): the
/// Carmichael function λ(B), the largest multiplicative order modulo B;
/// B - 1 exactly when B is prime.
int longestPossiblePeriod(int denominator);

/// The rows as a table in UTF-8 for a terminal, no line wider than 80
/// columns: a title, headings in Greek and in English, one line per row, and
/// the sentences (Greek, then English) that give the longest period 1/B can
/// have in any radix, λ(B) digits (B - 1 for a prime B), and name the
/// radixes where it has it.
std::string summaryTable(int denominator, const std::vector<RadixSummary>& rows);

/// `sentence` cut at its spaces into lines of at most `width` columns each
/// (a word wider than that on a line of its own), never right after "=" or
/// "−": "B − 1 = 6" breaks only before "B", "−" or "=".
std::string wrappedSentence(std::string_view sentence, std::size_t width);

/// The header line of the CSV form, with its line end.
std::string summaryCsvHeader();
/// One row of the CSV form, plain integers (the denominator first,
/// terminates as 1 or 0), with its line end.
std::string summaryCsvRow(const RadixSummary& row);
/// The header and every row.
std::string summaryCsv(const std::vector<RadixSummary>& rows);
