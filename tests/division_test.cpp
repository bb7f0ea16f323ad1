// The digits of --divide's long division against the results files of whole
// runs: in every radix, for every n/B, the steps' digits in order are the
// digit line of n/B.
#include "expansion/worked_division.h"
#include "tests/support/files.h"
#include "tests/support/program.h"
#include "tests/support/screen_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

/// The digit lines of a results file, the one of n/B at [n - 1].
std::vector<std::string> digitLines(const std::string& bytes) {
  const std::string heading = support::cp737Of("ΑΚΟΛΟΥΘΟΥΝ ΤΑ ΜΕΤΑ ΤΗΝ ΥΠΟΔΙΑΣΤΟΛΗ ΨΗΦΙΑ :");
  std::vector<std::string> lines;
  std::size_t at = 0;
  while ((at = bytes.find(heading + "\r\n", at)) != std::string::npos) {
    at += heading.size() + 2;
    lines.push_back(bytes.substr(at, bytes.find("\r\n", at) - at));
  }
  return lines;
}

class DivisionAgainstResults : public support::ScratchFolder {};

TEST_F(DivisionAgainstResults, StepsGiveTheDigitLinesOfAWholeRun) {
  for (int denominator : {12, 97}) {
    SCOPED_TRACE("B = " + std::to_string(denominator));
    fs::current_path(folder_);
    scripted::reset();
    // The two opening pauses, the denominator, and the pause after each radix.
    scripted::typeKeys("\r\r" + std::to_string(denominator) + "\r" + std::string(9, '\r'));
    ASSERT_EQ(support::runWholeProgram(), 0);
    for (int radix = 2; radix <= 10; ++radix) {
      char name[16];
      std::snprintf(name, sizeof name, "%04d_%02d.TXT", denominator, radix);
      const std::vector<std::string> lines = digitLines(support::fileBytes(name));
      ASSERT_EQ(lines.size(), std::size_t(denominator - 1)) << name;
      for (int n = 1; n < denominator; ++n) {
        std::string digits;
        for (const WorkedStep& step : workDivision(n, denominator, radix).steps)
          digits += char('0' + step.digit);
        EXPECT_EQ(digits, lines[std::size_t(n - 1)]) << name << ", n = " << n;
      }
    }
  }
}

}  // namespace
