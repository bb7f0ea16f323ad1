// The results file of one denominator and radix: its name, whether it holds
// results already, and its lines.
//
// A file carries its final name only when complete: the lines are written
// under a temporary name beside it (see text_files.h), and
// endResultsFile gives the file its name.
#pragma once

#include "expansion/period_finder.h"
#include "platform/cp737.h"

#include <memory>
#include <string_view>
#include <vector>

/// The 11-character name: "0941_07.txt" for B = 941 in radix 7.
Text resultsFileName(Denominator denominator, Radix radix);

/// True when the file of that name already holds at least one byte. An absent
/// file is created empty. The file stays open until the next closeAll.
bool resultsExist(std::string_view name);

/// Closes every open file and begins the radix's file with its header line.
void beginResultsFile(std::string_view name, Radix radix);

/// The empty line and the "ΚΛΑΣΜΑ = " line of fraction n/B.
void writeFractionHeading(Integer n, Denominator denominator);

/// The period length, the digits, and a pair of lines for each rotation
/// position. `digitsKeeper` keeps the digits of the expansion's cycle
/// (the plan they lie in), which the file takes from where they lie.
void writeFractionBody(const FractionExpansion& expansion, const std::vector<Integer>& positions,
                       const std::shared_ptr<const void>& digitsKeeper);

/// Brings the radix's file to disk, gives it the name it was begun with and
/// closes it.
void endResultsFile();
