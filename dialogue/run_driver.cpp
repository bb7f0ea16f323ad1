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

#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view denominatorPrompt =
    cp737Fixed<"Δώσε τον παρονομαστή (από 3 μέχρι 9999) ", 40>;
constexpr std::string_view outOfRange = cp737Fixed<"Ο αριθμός είναι έξω από τα επιτρεπτά όρια", 41>;
constexpr std::string_view fractionBar = cp737Fixed<"/", 1>;
constexpr std::string_view equalsDots = cp737Fixed<"=... ", 5>;
constexpr std::string_view periodDigits = cp737Fixed<" Πλήθος ψηφίων περιόδου", 23>;
constexpr std::string_view periodDigitsOne = cp737Fixed<" Πλήθος ψηφίων περιόδου    1", 28>;
constexpr std::string_view resultsFound =
    cp737Fixed<"Τα αποτελέσματα αυτά έχουν βρεθεί και βρίσκονται", 48>;
constexpr std::string_view inFiles = cp737Fixed<"σε αρχεία", 9>;
constexpr std::string_view restartPrompt = cp737Fixed<"Πάτησε ΕΝΤΕΡ για τρέξιμο από την αρχή ", 38>;
constexpr std::string_view radixDone =
    cp737Fixed<"Τα αποτελέσματα έχουν βρεθεί και βρίσκονται", 43>;
constexpr std::string_view inFileNamed = cp737Fixed<"στο αρχείο με όνομα ", 20>;
constexpr std::string_view continuePrompt = cp737Fixed<"Πάτησε ΕΝΤΕΡ για συνέχιση ", 26>;
constexpr std::string_view theEnd = cp737Fixed<"Τέλος", 5>;

void endLines(int count) {
  for (int i = 0; i < count; ++i) endLine();
}

/// The screen line of fraction n/B, up to the period length.
void showFractionStart(Integer n, Denominator denominator) {
  writeItems({ScreenItem(n), fractionBar, ScreenItem(denominator), equalsDots});
}

void showPeriodLength(const FractionExpansion& expansion) {
  if (expansion.terminating) {
    writeLine({periodDigitsOne});
  } else {
    writeLine({periodDigits, ScreenItem(expansion.periodLength)});
  }
}

/// What the listing of a radix carries from one fraction to the next.
struct Listing {
  /// What keeps the plan, in which each fraction's cycle of digits lies,
  /// for as long as the results file's gathered items take those digits from
  /// there.
  std::shared_ptr<const void> digitsKeeper;
  FirstPeriod firstPeriod;
  FractionExpansion expansion;
  std::vector<Integer> positions;
};

/// Every fraction n/B of the plan's radix: its lines in the results file and
/// on the screen. Whatever lives from one fraction to the next is the
/// caller's, in `listing`, so that a break or a run-time error passing
/// through here on its way to `main` finds nothing to undo. The page's
/// build makes a call that may throw from a frame with something to undo
/// through JavaScript, the cost of several calls; here each step is a plain
/// call. Kept out of line: inlined, the loop would be in runRadix's frame.
[[gnu::noinline]] void listFractions(const RadixPlan& plan, Listing& listing) {
  const Denominator denominator = plan.denominator;
  const Integer last = checkedSub(denominator, 1);
  for (Integer n = 1; n <= last; n = checkedAdd(n, 1)) {
    writeFractionHeading(n, denominator);
    showFractionStart(n, denominator);
    listing.expansion = findPeriod(n, plan);
    if (n == 1) listing.firstPeriod = keepFirstPeriod(listing.expansion);
    showPeriodLength(listing.expansion);
    platform::noteProgress(plan.radix, n, last);
    listing.positions.clear();
    if (n != 1)
      listing.positions = findRotationStarts(plan, listing.expansion, listing.firstPeriod);
    writeFractionBody(listing.expansion, listing.positions, listing.digitsKeeper);
  }
}

}  // namespace

Denominator askDenominator() {
  for (;;) {
    endLines(2);
    // An entry too large for 16 bits comes back empty and is refused like any
    // other number out of range.
    std::optional<Integer> entry = promptInteger(denominatorPrompt, true);
    if (entry && validDenominator(*entry)) return *entry;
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
  const auto plan = std::make_shared<const RadixPlan>(makeRadixPlan(denominator, radix));
  Listing listing;
  listing.digitsKeeper = plan;
  listFractions(*plan, listing);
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
    platform::noteProgress(0, 0, 0);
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
    return {.status = 1,
            .finished = false,
            .reportedError = reported.number,
            .blockingFile = reported.blockingFile};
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
