#include "dialogue/run_driver.h"

#include "console/run_control.h"
#include "console/text_console.h"
#include "platform/scripted/scripted.h"
#include "tests/support/files.h"
#include "tests/support/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class RunDriver : public support::OnScriptedHost {};

TEST_F(RunDriver, DenominatorsInRangeAreTakenAsRounded) {
  struct Case {
    const char* entry;
    Denominator value;
  };
  for (Case c : {Case{"3", 3}, Case{"9999", 9999}, Case{"3.5", 4}, Case{"9999.4", 9999},
                 Case{"1E3", 1000}, Case{"&H3E7", 999}, Case{"  12  ", 12}, Case{"12abc", 12}}) {
    scripted::reset();
    scripted::typeKeys(std::string(c.entry) + "\r");
    EXPECT_EQ(askDenominator(), c.value) << c.entry;
    EXPECT_TRUE(scripted::tonesSounded().empty()) << c.entry;
  }
}

TEST_F(RunDriver, DenominatorsOutOfRangeAreRefusedAndAskedAgain) {
  // Among them the entries too large for 16 bits: they are refused too, and
  // the run goes on.
  for (const char* entry : {"2", "10000", "0", "-5", "2.5", "9999.5", "40000", "32767.5", "1E10",
                            "-40000", "abc", ""}) {
    scripted::reset();
    clearScreen();
    scripted::typeKeys(std::string(entry) + "\r5\r");
    EXPECT_EQ(askDenominator(), 5) << entry;
    EXPECT_EQ(scripted::tonesSounded().size(), 1u) << entry;
    EXPECT_EQ(scripted::ticksElapsed(), 36u) << entry;  // two seconds: 36.4 ticks, rounded
    support::expectRows(
        1, {"", "", "Δώσε τον παρονομαστή (από 3 μέχρι 9999) ? " + std::string(entry), "", "",
            "Ο αριθμός είναι έξω από τα επιτρεπτά όρια", "", "",
            "Δώσε τον παρονομαστή (από 3 μέχρι 9999) ? 5", ""});
  }
}

TEST_F(RunDriver, AnEmptyResultsFileCountsAsAbsent) {
  std::ofstream("0003_02.TXT").close();
  scripted::typeKeys("\r");
  EXPECT_EQ(runRadix(3, 2), RadixOutcome::finished);
  EXPECT_EQ(fs::file_size("0003_02.TXT"), 305u);
}

TEST_F(RunDriver, AFileHoldingOneByteIsLeftAlone) {
  std::ofstream("0003_02.TXT") << "x";
  scripted::typeKeys("\r");
  EXPECT_EQ(runRadix(3, 2), RadixOutcome::resultsExist);
  EXPECT_EQ(support::fileBytes("0003_02.TXT"), "x");
  support::expectRows(1, {"", "", "Τα αποτελέσματα αυτά έχουν βρεθεί και βρίσκονται", "σε αρχεία",
                          "", "", "Πάτησε ΕΝΤΕΡ για τρέξιμο από την αρχή ? ", ""});
}

TEST_F(RunDriver, ARadixListsEveryFractionAndNamesItsFile) {
  // 3/6 terminates in radix 10; the others have a period of one digit.
  scripted::typeKeys("\r");
  EXPECT_EQ(runRadix(6, 10), RadixOutcome::finished);
  support::expectRows(
      1, {" 1 / 6 =...  Πλήθος ψηφίων περιόδου 1 ", " 2 / 6 =...  Πλήθος ψηφίων περιόδου 1 ",
          " 3 / 6 =...  Πλήθος ψηφίων περιόδου    1", " 4 / 6 =...  Πλήθος ψηφίων περιόδου 1 ",
          " 5 / 6 =...  Πλήθος ψηφίων περιόδου 1 ", "", "",
          "Τα αποτελέσματα έχουν βρεθεί και βρίσκονται", "στο αρχείο με όνομα 0006_10.txt", "", "",
          "Πάτησε ΕΝΤΕΡ για συνέχιση ? ", ""});
  EXPECT_EQ(scripted::screen().cursorRow, 13);
  EXPECT_GT(fs::file_size("0006_10.TXT"), 0u);
}

TEST_F(RunDriver, EachFractionLineShownIsNotedAsProgress) {
  scripted::reset();
  scripted::typeKeys("\r");
  EXPECT_EQ(runRadix(6, 3), RadixOutcome::finished);
  EXPECT_EQ(scripted::progressNotes(), (std::vector<scripted::ProgressNote>{
                                           {3, 1, 5}, {3, 2, 5}, {3, 3, 5}, {3, 4, 5}, {3, 5, 5}}));
  // Results that exist already list nothing, so note nothing.
  scripted::reset();
  scripted::typeKeys("\r");
  EXPECT_EQ(runRadix(6, 3), RadixOutcome::resultsExist);
  EXPECT_TRUE(scripted::progressNotes().empty());
}

}  // namespace
