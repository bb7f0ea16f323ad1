/*
 * Checks the results file byte by byte, in a scratch folder, against contents built from plain
 * record values. Some tests drive a radix from probe to final name, while others stop it midway by
 * an early close, a killed child process, a failing write or a directory in the way. They then
 * look at two files: the final name, which must stay empty until the radix ends, and the ".PART"
 * file beside it, which holds the lines so far. Names are passed with ".txt" but looked up on disk
 * as ".TXT".
 */
#include "expansion/results_file.h"

#include "console/text_files.h"
#include "platform/files/files_fake.h"
#include "tests/support/errors.h"
#include "tests/support/files.h"
#include "tests/support/results_file.h"
#include "tests/support/scratch_folder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ResultsFile = support::ScratchFolder;
using support::fileBytes;
using support::runTimeErrorOf;
namespace fs = std::filesystem;

TEST(ResultsFileName, IsTheDenominatorInFourDigitsAndTheRadixInTwo) {
  struct Case {
    Denominator denominator;
    Radix radix;
    const char* name;
  };
  // The cases cover both paddings and their edges: 3 needs three zeros, 9999 none, radix 2 needs
  // one and radix 10 none.
  const Case cases[] = {
      {941, 7, "0941_07.txt"}, {7, 10, "0007_10.txt"},  {9999, 2, "9999_02.txt"},
      {3, 2, "0003_02.txt"},   {941, 2, "0941_02.txt"}, {941, 10, "0941_10.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(resultsFileName(c.denominator, c.radix), c.name);
}

// The lines of a results file, spelled out as the file format gives them.
std::string line(std::string_view items) {
  return std::string(items) + "\r\n";
}

constexpr std::string_view header = cp737Text<"ΒΑΣΗ ΑΡΙΘΜΗΣΗΣ:">;
constexpr std::string_view fraction = cp737Text<"ΚΛΑΣΜΑ = ">;
constexpr std::string_view periodOf = cp737Text<"Πλήθος ψηφίων περιόδου ">;
constexpr std::string_view terminatingPeriod = cp737Text<"Πλήθος ψηφίων περιόδου    1">;
constexpr std::string_view digitsFollow = cp737Text<"ΑΚΟΛΟΥΘΟΥΝ ΤΑ ΜΕΤΑ ΤΗΝ ΥΠΟΔΙΑΣΤΟΛΗ ΨΗΦΙΑ :">;
constexpr std::string_view rotationAt =
    cp737Text<"Η περίοδος αυτού του κλάσματος αρχίζει από τη θέση">;
constexpr std::string_view ofTheFirst = cp737Text<"της περιόδου του 1ου κλάσματος">;

/// A whole results file: its name and the values of its records.
struct RadixFile {
  const char* name;
  Denominator denominator;
  Radix radix;
  std::vector<support::Record> records;
};

std::string expectedBytes(const RadixFile& file) {
  // The support function takes the radix before the denominator, the reverse of the order in
  // RadixFile.
  return support::resultsFile(file.radix, file.denominator, file.records);
}

/// A whole radix as the run drives it, from the records' values.
void writeRadix(const RadixFile& file) {
  // A failed ASSERT returns from this function only, so the calling test goes on to its own
  // checks. The probe also creates the empty file under the final name.
  ASSERT_FALSE(resultsExist(file.name));
  closeAll();
  beginResultsFile(file.name, file.radix);
  for (const support::Record& record : file.records) {
    writeFractionHeading(Integer(record.n), file.denominator);
    // A record with period length 0 stands for a terminating fraction. The digits go whole into
    // the lead and the cycle stays empty, as the writer joins the two anyway.
    FractionExpansion expansion{
        {record.digits, {}}, record.periodLength == 0, Integer(record.periodLength)};
    std::vector<Integer> positions(record.positions.begin(), record.positions.end());
    writeFractionBody(expansion, positions, {});
  }
  endResultsFile();
}

std::size_t lineCount(const std::string& bytes) {
  std::size_t count = 0;
  // The search resumes two bytes on, past both the carriage return and the line feed.
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
       at = bytes.find("\r\n", at + 2))
    ++count;
  return count;
}

// 1/3 is 01 repeated and 2/3 is 10 repeated. The period of 2/3 starts at digit 2 of the first one,
// counted from 1.
const RadixFile three{"0003_02.txt", 3, 2, {{1, 2, "01", {}}, {2, 2, "10", {2}}}};

// Positions count from 1 within 142857: the period of 2/7, 285714, begins at its third digit, the
// 2.
const RadixFile seven{"0007_10.txt",
                      7,
                      10,
                      {{1, 6, "142857", {}},
                       {2, 6, "285714", {3}},
                       {3, 6, "428571", {2}},
                       {4, 6, "571428", {5}},
                       {5, 6, "714285", {6}},
                       {6, 6, "857142", {4}}}};

// The digits of a terminating fraction include a closing 0, so 1/4 is "250" and not "25".
const RadixFile four{
    "0004_10.txt", 4, 10, {{1, 0, "250", {}}, {2, 0, "50", {}}, {3, 0, "750", {}}}};

TEST_F(ResultsFile, ThreeInRadixTwoIsThirteenLinesOf305Bytes) {
  writeRadix(three);
  std::string written = fileBytes("0003_02.TXT");
  EXPECT_EQ(written, expectedBytes(three));
  // The header line takes 20 bytes, each of the two records 99, and the rotation pair of 2/3 takes
  // 87: 20 + 198 + 87 = 305.
  EXPECT_EQ(written.size(), 305u);
  EXPECT_EQ(lineCount(written), 13u);
  EXPECT_TRUE(written.ends_with(std::string(ofTheFirst) + "\r\n"));
}

TEST_F(ResultsFile, SevenInRadixTenIsFortyOneLinesOf1074Bytes) {
  writeRadix(seven);
  std::string written = fileBytes("0007_10.TXT");
  EXPECT_EQ(written, expectedBytes(seven));
  // The header line takes 21 bytes, six records take 103 each and five rotation pairs 87 each: 21
  // + 618 + 435 = 1074.
  EXPECT_EQ(written.size(), 1074u);
  EXPECT_EQ(lineCount(written), 41u);
}

TEST_F(ResultsFile, FourInRadixTenHasNoRotationLines) {
  writeRadix(four);
  std::string written = fileBytes("0004_10.TXT");
  EXPECT_EQ(written, expectedBytes(four));
  // One header line, then five lines for each fraction: the empty one, the heading, the period
  // length, the digits' caption and the digits.
  EXPECT_EQ(lineCount(written), 1u + 3 * 5);
  EXPECT_EQ(written.find(rotationAt), std::string::npos);
}

TEST_F(ResultsFile, ALongDigitLineIsWrittenWholeOnOneLine) {
  // The digits are made up for their length; the writer prints what it is given and does not check
  // it against the fraction.
  const std::string digits(9998, '9');
  const RadixFile large{"9999_10.txt", 9999, 10, {{9998, 9998, digits, {}}}};
  writeRadix(large);
  EXPECT_EQ(fileBytes("9999_10.TXT"), expectedBytes(large));
}

// Every fraction of B = 6 in radix 2, from the division itself: only a
// fraction whose whole digit string is its period gets a rotation position.
TEST_F(ResultsFile, SixInRadixTwoGivesPositionsOnlyToPurelyPeriodicFractions) {
  // 1/6 is 0.0(01) and 5/6 is 0.1(10) in radix 2, so each has a digit before its period and gets
  // no position. 2/6 and 4/6 are purely periodic, with 01 and 10, and start at positions 1 and 2
  // of the first period, 01.
  const RadixFile six{"0006_02.txt",
                      6,
                      2,
                      {{1, 2, "001", {}},
                       {2, 2, "01", {1}},
                       {3, 0, "10", {}},
                       {4, 2, "10", {2}},
                       {5, 2, "110", {}}}};
  ASSERT_FALSE(resultsExist(six.name));
  beginResultsFile(six.name, six.radix);
  const RadixPlan plan = makeRadixPlan(six.denominator, six.radix);
  FirstPeriod first;
  for (Integer n = 1; n < six.denominator; ++n) {
    writeFractionHeading(n, six.denominator);
    FractionExpansion expansion = findPeriod(n, plan);
    std::vector<Integer> positions;
    // The later fractions are compared with the period of 1/6, so it has to be kept before any of
    // them is looked at.
    if (n == 1)
      first = keepFirstPeriod(expansion);
    else
      positions = findRotationStarts(plan, expansion, first);
    // No keeper is passed because the plan, where the cycle's digits lie, outlives endResultsFile
    // in this test.
    writeFractionBody(expansion, positions, {});
  }
  endResultsFile();
  EXPECT_EQ(fileBytes("0006_02.TXT"), expectedBytes(six));
}

TEST_F(ResultsFile, TheProbeCreatesAnAbsentFileAndCountsOneByteAsResults) {
  struct Case {
    const char* what;
    bool present;
    std::string contents;
    bool exists;
  };
  const Case cases[] = {
      {"absent", false, "", false},
      {"empty", true, "", false},
      {"one byte", true, "\x1a", true},
      {"a complete file", true, expectedBytes(three), true},
  };
  for (const Case& c : cases) {
    // Each case starts without the file that the case before it left behind.
    fs::remove("0003_02.TXT");
    if (c.present) support::writeFile("0003_02.TXT", c.contents);
    EXPECT_EQ(resultsExist("0003_02.txt"), c.exists) << c.what;
    // The file stays open until the next closeAll.
    EXPECT_EQ(fileLength(2), std::int64_t(c.contents.size())) << c.what;
    closeAll();
    EXPECT_TRUE(fs::is_regular_file("0003_02.TXT")) << c.what;
    EXPECT_EQ(fileBytes("0003_02.TXT"), c.contents) << c.what;
  }
}

TEST_F(ResultsFile, TheFinalNameStaysEmptyUntilTheRadixEnds) {
  ASSERT_FALSE(resultsExist("0003_02.txt"));
  beginResultsFile("0003_02.txt", 2);
  writeFractionHeading(1, 3);
  handOverFileItems();  // as the screen line of the fraction does
  EXPECT_EQ(fs::file_size("0003_02.TXT"), 0u);
  // The header's number is written with a space on each side, while the fraction's two numbers are
  // right-aligned in four columns.
  EXPECT_EQ(fileBytes("0003_02.TXT.PART"), line(std::string(header) + " 2 ") + line("") +
                                               line(std::string(fraction) + "   1/   3"));
  // Here the digits are split between lead and cycle, first as "" and "01", later as "1" and "0".
  // The bytes must equal those of digits given whole in the lead.
  writeFractionBody(FractionExpansion{{"", "01"}, false, 2}, {}, {});
  writeFractionHeading(2, 3);
  writeFractionBody(FractionExpansion{{"1", "0"}, false, 2}, {2}, {});
  handOverFileItems();
  EXPECT_EQ(fs::file_size("0003_02.TXT"), 0u);
  EXPECT_EQ(fileBytes("0003_02.TXT.PART"), expectedBytes(three));
  endResultsFile();
  EXPECT_EQ(fileBytes("0003_02.TXT"), expectedBytes(three));
  EXPECT_FALSE(fs::exists("0003_02.TXT.PART"));
  EXPECT_TRUE(resultsExist("0003_02.txt"));
}

/// The bytes of three's file up to the end of its first record.
std::string threeFirstRecord() {
  std::string whole = expectedBytes(three);
  // The cut falls before the empty line that opens the second record, so the result ends with the
  // line end after the digits 01.
  return whole.substr(0, whole.find(line("") + std::string(fraction) + "   2"));
}

TEST_F(ResultsFile, ARadixEndedHalfWayIsRedoneByTheNextRun) {
  ASSERT_FALSE(resultsExist("0003_02.txt"));
  beginResultsFile("0003_02.txt", 2);
  writeFractionHeading(1, 3);
  writeFractionBody(FractionExpansion{{"01", {}}, false, 2}, {}, {});
  closeAll();  // as the end of a run after a break or a run-time error
  EXPECT_EQ(fs::file_size("0003_02.TXT"), 0u);
  EXPECT_EQ(fileBytes("0003_02.TXT.PART"), threeFirstRecord());

  // writeRadix first asserts that the probe finds no results, so the empty final file must not
  // count. The leftover partial must be replaced, not appended to.
  writeRadix(three);
  EXPECT_EQ(fileBytes("0003_02.TXT"), expectedBytes(three));
  EXPECT_FALSE(fs::exists("0003_02.TXT.PART"));
}

/// Runs `action` in a child process; hands back its exit status, or the
/// negated signal that ended it.
template <typename Action>
int inChild(Action action) {
  pid_t child = fork();
  if (child == 0) {
    action();
    // _exit ends the child at once, without running the test program's exit handlers a second
    // time.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // An exit status is never negative, so a negative result can only mean a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST_F(ResultsFile, AKilledRunLeavesTheFinalNameEmptyAndThePartialBeside) {
  int ending = inChild([] {
    // Status 1 would fail the comparison with -SIGKILL below, so a wrong probe shows up in the
    // parent.
    if (resultsExist("0003_02.txt")) _exit(1);
    beginResultsFile("0003_02.txt", 2);
    writeFractionHeading(1, 3);
    writeFractionBody(FractionExpansion{{"01", {}}, false, 2}, {}, {});
    // What was handed over (as before the next fraction's screen line) is
    // in the file; the items written after it and not yet seen may be lost.
    handOverFileItems();
    writeFractionHeading(2, 3);
    raise(SIGKILL);
  });
  EXPECT_EQ(ending, -SIGKILL);
  EXPECT_EQ(fs::file_size("0003_02.TXT"), 0u);
  EXPECT_EQ(fileBytes("0003_02.TXT.PART"), threeFirstRecord());
}

TEST_F(ResultsFile, AFailingDiskEndsTheRadixAtTheItemAndKeepsWhatItsOwnWriteWould) {
  struct Case {
    int error;
    bool partial;
    std::int64_t offset;
    int number;
    std::size_t kept;
  };
  // Offsets count from 0, so 304 is the last of the 305 bytes. It belongs to the final two-byte
  // line end, which is why the failing device keeps 303 bytes and the full disk 304.
  const Case cases[] = {
      // A full disk keeps every byte that fitted.
      {ENOSPC, true, 0, 61, 0},
      {ENOSPC, true, 17, 61, 17},
      {ENOSPC, true, 200, 61, 200},
      {ENOSPC, true, 304, 61, 304},
      // A failing device keeps the items before the one it failed: byte 17
      // is in the radix's number, after the 15 bytes of the header's text.
      {EIO, false, 17, 72, 15},
      {EIO, false, 304, 72, 303},
  };
  for (const Case& c : cases) {
    fake_files::failWritesAt(c.offset, c.error, c.partial);
    EXPECT_EQ(runTimeErrorOf([] { writeRadix(three); }), c.number) << c.offset;
    // The fault is lifted before closeAll, so that closing and the next case meet a working disk.
    fake_files::reset();
    closeAll();
    EXPECT_EQ(fs::file_size("0003_02.TXT"), 0u) << c.offset;
    EXPECT_EQ(fileBytes("0003_02.TXT.PART"), expectedBytes(three).substr(0, c.kept)) << c.offset;
    fs::remove("0003_02.TXT.PART");
  }
}

TEST_F(ResultsFile, ADirectoryOfTheResultsFilesNameIsAccessRefused) {
  fs::create_directory("0003_02.TXT");
  EXPECT_EQ(runTimeErrorOf([] { static_cast<void>(resultsExist("0003_02.txt")); }), 75);
  EXPECT_TRUE(fs::is_directory("0003_02.TXT"));
  EXPECT_FALSE(fs::exists("0003_02.TXT.PART"));
}

TEST_F(ResultsFile, ADirectoryOfTheTemporaryNameIsAccessRefused) {
  fs::create_directory("0003_02.TXT.PART");
  ASSERT_FALSE(resultsExist("0003_02.txt"));
  // The final name is free, so the probe succeeds and the error comes only when the temporary file
  // is opened.
  EXPECT_EQ(runTimeErrorOf([] { beginResultsFile("0003_02.txt", 2); }), 75);
  EXPECT_EQ(fs::file_size("0003_02.TXT"), 0u);
}

TEST_F(ResultsFile, ARenameThatFailsIsAnErrorAndKeepsTheLines) {
  ASSERT_FALSE(resultsExist("0003_02.txt"));
  beginResultsFile("0003_02.txt", 2);
  writeFractionHeading(1, 3);
  writeFractionBody(FractionExpansion{{"01", {}}, false, 2}, {}, {});
  // Something else takes the final name while the radix is written.
  fs::remove("0003_02.TXT");
  // A file cannot be renamed over a directory, so endResultsFile must fail at the rename, after
  // the lines were written.
  fs::create_directories("0003_02.TXT/taken");
  EXPECT_EQ(runTimeErrorOf([] { endResultsFile(); }), 75);
  EXPECT_TRUE(fs::is_directory("0003_02.TXT/taken"));
  EXPECT_EQ(fileBytes("0003_02.TXT.PART"), threeFirstRecord());
}

}  // namespace
