#include "dialogue/run_driver.h"

#include "console/line_entry.h"
#include "console/numeric_rules.h"
#include "console/run_control.h"
#include "console/text_console.h"
#include "console/text_files.h"
#include "dialogue/opening_screens.h"
#include "expansion/period_finder.h"
#include "expansion/results_file.h"
#include "platform/cp737.h"
#include "platform/platform.h"

#include <new>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view denominatorPrompt =
    cp737Text<"Δώσε τον παρονομαστή (από 3 μέχρι 9999) ">;
static_assert(denominatorPrompt.size() == 40);
constexpr std::string_view outOfRange = cp737Text<"Ο αριθμός είναι έξω από τα επιτρεπτά όρια">;
static_assert(outOfRange.size() == 41);
constexpr std::string_view fractionBar = cp737Text<"/">;
static_assert(fractionBar.size() == 1);
constexpr std::string_view equalsDots = cp737Text<"=... ">;
static_assert(equalsDots.size() == 5);
constexpr std::string_view periodDigits = cp737Text<" Πλήθος ψηφίων περιόδου">;
static_assert(periodDigits.size() == 23);
constexpr std::string_view periodDigitsOne = cp737Text<" Πλήθος ψηφίων περιόδου    1">;
static_assert(periodDigitsOne.size() == 28);
constexpr std::string_view resultsFound =
    cp737Text<"Τα αποτελέσματα αυτά έχουν βρεθεί και βρίσκονται">;
static_assert(resultsFound.size() == 48);
constexpr std::string_view inFiles = cp737Text<"σε αρχεία">;
static_assert(inFiles.size() == 9);
constexpr std::string_view restartPrompt = cp737Text<"Πάτησε ΕΝΤΕΡ για τρέξιμο από την αρχή ">;
static_assert(restartPrompt.size() == 38);
constexpr std::string_view radixDone = cp737Text<"Τα αποτελέσματα έχουν βρεθεί και βρίσκονται">;
static_assert(radixDone.size() == 43);
constexpr std::string_view inFileNamed = cp737Text<"στο αρχείο με όνομα ">;
static_assert(inFileNamed.size() == 20);
constexpr std::string_view continuePrompt = cp737Text<"Πάτησε ΕΝΤΕΡ για συνέχιση ">;
static_assert(continuePrompt.size() == 26);
constexpr std::string_view theEnd = cp737Text<"Τέλος">;
static_assert(theEnd.size() == 5);

constexpr Integer lowestDenominator = 3;
constexpr Integer highestDenominator = 9999;
constexpr Radix lowestRadix = 2;
constexpr Radix highestRadix = 10;

void endLines(int count) {
  for (int i = 0; i < count; ++i) endLine();
}

/// The screen line of fraction n/B, up to the period length.
void showFractionStart(Integer n, Denominator denominator) {
  writeNumber(n);
  writeText(fractionBar);
  writeNumber(denominator);
  writeText(equalsDots);
}

void showPeriodLength(const FractionExpansion& expansion) {
  if (expansion.terminating) {
    writeText(periodDigitsOne);
  } else {
    writeText(periodDigits);
    writeNumber(expansion.periodLength);
  }
  endLine();
}

}  // namespace

Denominator askDenominator() {
  for (;;) {
    endLines(2);
    // An entry too large for 16 bits comes back empty and is refused like any
    // other number out of range.
    std::optional<Integer> entry = promptInteger(denominatorPrompt, true);
    if (entry && *entry >= lowestDenominator && *entry <= highestDenominator) return *entry;
    beep();
    endLines(2);
    writeText(outOfRange);
    endLine();
    pauseSeconds(2);
  }
}

RadixOutcome runRadix(Denominator denominator, Radix radix) {
  Text name = resultsFileName(denominator, radix);
  if (resultsExist(name)) {
    endLines(2);
    writeText(resultsFound);
    endLine();
    writeText(inFiles);
    endLines(3);
    closeAll();
    promptLine(restartPrompt, true);
    return RadixOutcome::resultsExist;
  }

  beginResultsFile(name, radix);
  const RadixPlan plan = makeRadixPlan(denominator, radix);
  FirstPeriod firstPeriod;
  Integer last = checkedSub(denominator, 1);
  for (Integer n = 1; n <= last; n = checkedAdd(n, 1)) {
    writeFractionHeading(n, denominator);
    showFractionStart(n, denominator);
    FractionExpansion expansion = findPeriod(n, plan);
    if (n == 1) firstPeriod = keepFirstPeriod(expansion);
    showPeriodLength(expansion);
    platform::noteProgress(radix, n, last);
    std::vector<Integer> positions;
    if (n != 1) positions = findRotationStarts(plan, expansion, firstPeriod);
    writeFractionBody(expansion, positions);
  }
  endResultsFile();

  endLines(2);
  writeText(radixDone);
  endLine();
  writeText(inFileNamed);
  writeText(name);
  endLines(3);
  promptLine(continuePrompt, true);
  return RadixOutcome::finished;
}

void runProgram() {
  bool startOver = true;
  while (startOver) {
    startOver = false;
    programStart();
    clearScreen();
    showOpeningScreens();
    Denominator denominator = askDenominator();
    for (Radix radix = lowestRadix; radix <= highestRadix; radix = checkedAdd(radix, 1)) {
      if (runRadix(denominator, radix) == RadixOutcome::resultsExist) {
        startOver = true;
        break;
      }
    }
  }
  writeText(theEnd);
  endLine();
  programEnd();
}

RunEnd runProgramToEnd() {
  try {
    runProgram();
    return {.status = 0, .finished = true, .reportedError = {}};
  } catch (const RunTimeError& error) {
    const RunTimeError reported = errorReport(error);
    programEnd();
    return {.status = 1, .finished = false, .reportedError = reported.number};
  } catch (const BreakRequest&) {
    programEnd();
    return {.status = 0, .finished = false, .reportedError = {}};
  } catch (const std::bad_alloc&) {
    // Memory that cannot be had, wherever it was asked for, is error 7.
    const RunTimeError reported = errorReport(
        RunTimeError{error_number::outOfMemory, errorPosition(std::source_location::current())});
    programEnd();
    return {.status = 1, .finished = false, .reportedError = reported.number};
  }
}
