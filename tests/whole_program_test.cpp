// Whole runs of the program on the scripted host, each in a fresh folder.
#include "expansion/period_finder.h"
#include "expansion/summary.h"
#include "platform/cp737.h"
#include "platform/scripted/scripted.h"
#include "tests/support/files.h"
#include "tests/support/program.h"
#include "tests/support/results_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using support::expectWindow;
using support::fileBytes;
using support::Record;
using support::resultsFile;
using support::runWholeProgram;
using Rows = std::vector<std::string>;

const std::string denominatorPrompt = "Δώσε τον παρονομαστή (από 3 μέχρι 9999) ? ";
const std::string continuePrompt = "Πάτησε ΕΝΤΕΡ για συνέχιση ? ";
const std::string restartPrompt = "Πάτησε ΕΝΤΕΡ για τρέξιμο από την αρχή ? ";

/// The screen line of fraction n/B; a period length of 0 means it terminates.
std::string fractionLine(int n, int denominator, int periodLength) {
  std::string line = " " + std::to_string(n) + " / " + std::to_string(denominator) +
                     " =...  Πλήθος ψηφίων περιόδου";
  return line + (periodLength == 0 ? "    1" : " " + std::to_string(periodLength) + " ");
}

std::string twoDigits(int value) {
  return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string fourDigits(int value) {
  std::string digits = std::to_string(value);
  return std::string(4 - digits.size(), '0') + digits;
}

/// The name the program shows for a results file, and the one on disk.
std::string shownName(int denominator, int radix) {
  return fourDigits(denominator) + "_" + twoDigits(radix) + ".txt";
}
std::string diskName(int denominator, int radix) {
  return fourDigits(denominator) + "_" + twoDigits(radix) + ".TXT";
}

/// The rows from the information screen to the denominator prompt.
Rows openingRows(const std::string& entry) {
  Rows rows = support::informationScreen();
  rows.insert(rows.end(), {"", "", denominatorPrompt + entry});
  return rows;
}

void append(Rows& rows, const Rows& more) {
  rows.insert(rows.end(), more.begin(), more.end());
}

/// One radix of denominator B, from its first fraction line to its pause,
/// every fraction having the same period length.
Rows radixRows(int denominator, int radix, int periodLength) {
  Rows rows;
  for (int n = 1; n < denominator; ++n) rows.push_back(fractionLine(n, denominator, periodLength));
  append(rows, {"", "", "Τα αποτελέσματα έχουν βρεθεί και βρίσκονται",
                "στο αρχείο με όνομα " + shownName(denominator, radix), "", "", continuePrompt});
  return rows;
}

/// The period length of every n/3 and of every n/7 in each radix (0: it
/// terminates).
const std::map<int, int> periodsOf3 = {{2, 2}, {3, 0}, {4, 1}, {5, 2}, {6, 0},
                                       {7, 1}, {8, 2}, {9, 0}, {10, 1}};
const std::map<int, int> periodsOf7 = {{2, 3}, {3, 6}, {4, 3}, {5, 6}, {6, 2},
                                       {7, 0}, {8, 1}, {9, 3}, {10, 6}};

/// Keys for the two opening pauses and the denominator.
std::string openingKeys(const std::string& entry) {
  return "\r\r" + entry + "\r";
}

const std::string file3Radix2 = resultsFile(2, 3, {{1, 2, "01", {}}, {2, 2, "10", {2}}});
const std::string file3Radix3 = resultsFile(3, 3, {{1, 0, "10", {}}, {2, 0, "20", {}}});
const std::string file7Radix10 = resultsFile(10, 7,
                                             {{1, 6, "142857", {}},
                                              {2, 6, "285714", {3}},
                                              {3, 6, "428571", {2}},
                                              {4, 6, "571428", {5}},
                                              {5, 6, "714285", {6}},
                                              {6, 6, "857142", {4}}});

std::vector<std::string> folderContents() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class WholeProgram : public support::ScratchFolder {};

TEST_F(WholeProgram, DenominatorThreeShowsEveryRowAtEachPause) {
  // Seen at the pause after radix 2, 3, ... the screen shows every row the
  // run writes, before the next radix scrolls it away.
  for (int answered = 0; answered <= 8; ++answered) {
    SCOPED_TRACE("pauses answered: " + std::to_string(answered));
    fs::current_path(folder_);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    scripted::reset();
    scripted::typeKeys(openingKeys("3") + std::string(static_cast<std::size_t>(answered), '\r'));
    support::runUntilKeysRunOut();
    Rows rows = openingRows("3");
    for (int radix = 2; radix <= 2 + answered; ++radix)
      append(rows, radixRows(3, radix, periodsOf3.at(radix)));
    expectWindow(rows);
    EXPECT_EQ(scripted::screen().cursorColumn, 29);
  }
}

TEST_F(WholeProgram, DenominatorThreeWritesAllNineFiles) {
  scripted::typeKeys(openingKeys("3") + std::string(std::size_t(radixCount), '\r'));
  EXPECT_EQ(runWholeProgram(), 0);

  Rows rows = openingRows("3");
  for (int radix = lowestRadix; radix <= highestRadix; ++radix)
    append(rows, radixRows(3, radix, periodsOf3.at(radix)));
  append(rows, {"Τέλος", ""});
  expectWindow(rows);

  std::vector<std::string> expected;
  for (int radix = lowestRadix; radix <= highestRadix; ++radix)
    expected.push_back(diskName(3, radix));
  EXPECT_EQ(folderContents(), expected);
  for (int radix = lowestRadix; radix <= highestRadix; ++radix)
    EXPECT_GT(fs::file_size(diskName(3, radix)), 0u) << radix;
  EXPECT_EQ(fileBytes("0003_02.TXT"), file3Radix2);
  EXPECT_EQ(fileBytes("0003_03.TXT"), file3Radix3);
}

TEST_F(WholeProgram, DenominatorSevenEndsAfterRadixTenWithTheEnd) {
  int descriptorsBefore = support::openDescriptors();
  scripted::typeKeys(openingKeys("7") + std::string(std::size_t(radixCount), '\r'));
  EXPECT_EQ(runWholeProgram(), 0);

  Rows rows = openingRows("7");
  for (int radix = lowestRadix; radix <= highestRadix; ++radix)
    append(rows, radixRows(7, radix, periodsOf7.at(radix)));
  append(rows, {"Τέλος", ""});
  expectWindow(rows);
  // The last rows, spelt out: the line of 6/7, two empty rows, the message
  // naming 0007_10.txt, two empty rows, the pause, "Τέλος", and the cursor
  // at column 1 of the row below it.
  support::expectRows(
      15, {" 6 / 7 =...  Πλήθος ψηφίων περιόδου 6 ", "", "",
           "Τα αποτελέσματα έχουν βρεθεί και βρίσκονται", "στο αρχείο με όνομα 0007_10.txt", "", "",
           "Πάτησε ΕΝΤΕΡ για συνέχιση ? ", "Τέλος", ""});
  EXPECT_EQ(scripted::screen().cursorRow, 24);
  EXPECT_EQ(scripted::screen().cursorColumn, 1);
  EXPECT_TRUE(cursorShown());

  EXPECT_EQ(fileBytes("0007_10.TXT"), file7Radix10);
  EXPECT_EQ(folderContents().size(), 9u);
  EXPECT_EQ(support::openDescriptors(), descriptorsBefore);
}

TEST_F(WholeProgram, RefusedEntriesAreAskedAgainUntilOneFits) {
  // Too small, too large, too large for 16 bits, not a number, nothing.
  const std::vector<std::string> refused = {"2", "10000", "40000", "1E10", "abc", ""};
  for (std::size_t count = 1; count <= refused.size(); ++count) {
    SCOPED_TRACE("refusals: " + std::to_string(count));
    scripted::reset();
    std::string keys = "\r\r";
    Rows rows = support::informationScreen();
    rows.insert(rows.end(), {"", ""});
    for (std::size_t i = 0; i < count; ++i) {
      keys += refused[i] + "\r";
      append(rows, {denominatorPrompt + refused[i], "", "",
                    "Ο αριθμός είναι έξω από τα επιτρεπτά όρια", "", ""});
    }
    rows.push_back(denominatorPrompt);
    scripted::typeKeys(keys);
    support::runUntilKeysRunOut();
    expectWindow(rows);
    EXPECT_EQ(scripted::tonesSounded().size(), count);
    EXPECT_GE(scripted::ticksElapsed(), 36u * count);
  }

  // After all of them a denominator in range starts the listing at once.
  scripted::reset();
  std::string keys = "\r\r";
  for (const std::string& entry : refused) keys += entry + "\r";
  scripted::typeKeys(keys + "3\r");
  support::runUntilKeysRunOut();
  Rows tail = {denominatorPrompt + "3"};
  append(tail, radixRows(3, 2, 2));
  support::expectRows(24 - static_cast<int>(tail.size()) + 1, tail);
  EXPECT_EQ(fileBytes("0003_02.TXT"), file3Radix2);
}

TEST_F(WholeProgram, ExistingResultsStopTheRunAndItStartsOver) {
  std::ofstream("0003_05.TXT") << "x";
  scripted::typeKeys(openingKeys("3") + "\r\r\r");
  support::runUntilKeysRunOut();

  Rows rows = openingRows("3");
  for (int radix = 2; radix <= 4; ++radix) append(rows, radixRows(3, radix, periodsOf3.at(radix)));
  append(rows, {"", "", "Τα αποτελέσματα αυτά έχουν βρεθεί και βρίσκονται", "σε αρχεία", "", "",
                restartPrompt});
  expectWindow(rows);
  EXPECT_EQ(folderContents(),
            (std::vector<std::string>{"0003_02.TXT", "0003_03.TXT", "0003_04.TXT", "0003_05.TXT"}));
  EXPECT_EQ(fileBytes("0003_02.TXT"), file3Radix2);
  EXPECT_EQ(fileBytes("0003_03.TXT"), file3Radix3);
  EXPECT_GT(fs::file_size("0003_04.TXT"), 0u);
  EXPECT_EQ(fileBytes("0003_05.TXT"), "x");
}

TEST_F(WholeProgram, AfterTheRestartPromptTheTitleScreenComesBack) {
  std::ofstream("0003_05.TXT") << "x";
  scripted::typeKeys(openingKeys("3") + "\r\r\r" + "\r");
  support::runUntilKeysRunOut();
  support::expectRows(1, support::titleScreen());
  EXPECT_EQ(scripted::screen().cursorRow, 21);
  EXPECT_EQ(scripted::screen().cursorColumn, 54);
}

TEST_F(WholeProgram, TheSameDenominatorAgainGoesStraightToTheRestart) {
  std::ofstream("0003_05.TXT") << "x";
  scripted::typeKeys(openingKeys("3") + "\r\r\r" + "\r" + openingKeys("3"));
  support::runUntilKeysRunOut();
  Rows rows = openingRows("3");
  append(rows, {"", "", "Τα αποτελέσματα αυτά έχουν βρεθεί και βρίσκονται", "σε αρχεία", "", "",
                restartPrompt});
  expectWindow(rows);
  EXPECT_EQ(fileBytes("0003_02.TXT"), file3Radix2);
}

TEST_F(WholeProgram, ABreakAtAPromptEndsTheRunLeavingTheTypedText) {
  scripted::typeKeys("\r\r12");
  scripted::typeBreak();
  scripted::typeKeys("\r\r");
  EXPECT_EQ(runWholeProgram(), 0);
  expectWindow(openingRows("12"));
  EXPECT_EQ(scripted::screen().cursorColumn, 45);
  EXPECT_EQ(scripted::keysLeft(), 0u);
  EXPECT_TRUE(folderContents().empty());
}

TEST_F(WholeProgram, ABreakDuringTheListingEndsTheRunKeepingThePartialFile) {
  // The complete radix-2 file of B = 50, made in a folder of its own.
  fs::create_directory("complete");
  fs::current_path("complete");
  scripted::typeKeys(openingKeys("50"));
  support::runUntilKeysRunOut();
  const std::string complete = fileBytes("0050_02.TXT");
  ASSERT_GT(complete.size(), 0u);
  fs::current_path(folder_);
  fs::remove_all("complete");

  // The same run, stopped part of the way through the listing of radix 2.
  scripted::reset();
  int descriptorsBefore = support::openDescriptors();
  scripted::typeKeys(openingKeys("50"));
  scripted::breakAfterScreenUpdates(150);
  EXPECT_EQ(runWholeProgram(), 0);

  ASSERT_TRUE(fs::exists("0050_02.TXT.PART"));
  EXPECT_EQ(fs::file_size("0050_02.TXT"), 0u);
  EXPECT_EQ(folderContents(), (std::vector<std::string>{"0050_02.TXT", "0050_02.TXT.PART"}));
  EXPECT_EQ(support::openDescriptors(), descriptorsBefore);

  // The last whole line on the screen is that of fraction k; the file holds
  // every record before k + 1 and the heading of k + 1, whose screen line the
  // break cut short; no message follows.
  const int cursorRow = scripted::screen().cursorRow;
  const std::string lastLine = support::rowText(cursorRow - 1);
  std::smatch match;
  ASSERT_TRUE(std::regex_search(lastLine, match, std::regex("^ ([0-9]+) / 50 =\\.\\.\\. ")))
      << lastLine;
  const int k = std::stoi(match[1]);
  ASSERT_GT(k, 1);
  ASSERT_LT(k, 48);
  const std::string part = fileBytes("0050_02.TXT.PART");
  EXPECT_TRUE(complete.starts_with(part));
  EXPECT_TRUE(part.ends_with(
      support::cp737Of("ΚΛΑΣΜΑ = " + support::field4(k + 1) + "/" + support::field4(50) + "\r\n")));
  std::string cutLine = support::rowText(cursorRow);
  cutLine.erase(cutLine.find_last_not_of(' ') + 1);
  const std::string wholeLine = " " + std::to_string(k + 1) + " / 50 =...  Πλήθος ψηφίων περιόδου";
  EXPECT_TRUE(wholeLine.starts_with(cutLine)) << cutLine;
  for (int row = cursorRow + 1; row <= 25; ++row)
    EXPECT_EQ(support::rowText(row), support::padded(""));
}

/// Lets files grow to `limit` bytes while it lives, the signal of an
/// oversized write ignored as the program ignores it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &before_);
    rlimit bound = before_;
    bound.rlim_cur = limit;
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &bound);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  void (*previous_)(int) = SIG_DFL;
};

TEST_F(WholeProgram, AFileFailureEndsTheRunWithTheReportAndFilesClosed) {
  struct Case {
    const char* fault;
    void (*arrange)();
    rlim_t fileSizeLimit;
    const char* report;
    int radixesComplete;
  };
  const Case cases[] = {
      // A folder where radix 3's results file would go: it cannot be opened.
      {"folder", [] { fs::create_directory("0003_03.TXT"); }, RLIM_INFINITY,
       "Error 75  at pgm-ctr: [0-9]+ +", 1},
      // No file may grow: radix 2's first line does not fit.
      {"full disk", [] {}, 0, "Error 61  at pgm-ctr: [0-9]+ +", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    fs::current_path(folder_);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    scripted::reset();
    c.arrange();
    int descriptorsBefore = support::openDescriptors();
    scripted::typeKeys(openingKeys("3") + "\r");
    {
      FileSizeLimit limit(c.fileSizeLimit);
      EXPECT_EQ(runWholeProgram(), 1);
    }

    // After the entry line of the last complete radix's pause (or of the
    // denominator), one empty row, then the report on the cursor's row.
    Rows rows = openingRows("3");
    if (c.radixesComplete == 1) append(rows, radixRows(3, 2, 2));
    rows.insert(rows.end(), {"", "(report)"});
    expectWindow(rows, /*lastRowAside=*/true);
    std::string report = support::rowText(scripted::screen().cursorRow);
    EXPECT_TRUE(std::regex_match(report, std::regex(c.report))) << report;
    EXPECT_EQ(support::openDescriptors(), descriptorsBefore);
    // The failed radix's final name holds nothing; a radix before is whole.
    const std::string failed = c.radixesComplete == 1 ? "0003_03.TXT" : "0003_02.TXT";
    if (fs::is_regular_file(failed)) {
      EXPECT_EQ(fs::file_size(failed), 0u);
    }
    if (c.radixesComplete == 1) {
      EXPECT_EQ(fileBytes("0003_02.TXT"), file3Radix2);
    }
  }
}

/// The records of a results file that have rotation lines: n and the
/// position each lists.
std::vector<std::pair<int, int>> listedRotations(const std::string& file) {
  const std::string heading = support::cp737Of("ΚΛΑΣΜΑ = ");
  const std::string rotation =
      support::cp737Of("Η περίοδος αυτού του κλάσματος αρχίζει από τη θέση");
  std::vector<std::pair<int, int>> listed;
  for (std::size_t at = file.find(heading); at != std::string::npos;) {
    std::size_t next = file.find(heading, at + 1);
    std::string record = file.substr(at, next == std::string::npos ? std::string::npos : next - at);
    std::size_t line = record.find(rotation);
    if (line != std::string::npos) {
      listed.emplace_back(std::stoi(record.substr(heading.size(), 4)),
                          std::stoi(record.substr(line + rotation.size())));
    }
    at = next;
  }
  return listed;
}

TEST_F(WholeProgram, TheSummaryListsTheRotationsOfTheResultsFiles) {
  for (int denominator : {6, 60, 97}) {
    SCOPED_TRACE("B = " + std::to_string(denominator));
    scripted::reset();
    scripted::typeKeys(openingKeys(std::to_string(denominator)) +
                       std::string(std::size_t(radixCount), '\r'));
    ASSERT_EQ(runWholeProgram(), 0);
    std::vector<RadixSummary> rows = summarizeRadixes(denominator);
    for (const RadixSummary& row : rows) {
      std::vector<std::pair<int, int>> summarized;
      for (const RotationMark& mark : row.rotations)
        summarized.emplace_back(mark.numerator, mark.position);
      EXPECT_EQ(summarized, listedRotations(fileBytes(diskName(denominator, row.radix))))
          << "radix " << row.radix;
    }
  }
}

}  // namespace
