#include "console/run_control.h"

#include "console/line_entry.h"
#include "console/numeric_rules.h"
#include "console/text_console.h"
#include "console/text_files.h"
#include "platform/files/files_fake.h"
#include "platform/scripted/scripted.h"
#include "tests/support/files.h"
#include "tests/support/program.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

class RunControl : public support::OnScriptedHost {};

TEST_F(RunControl, ReportStartsOnANewRowLeavingAnEmptyRowAfterALineEnd) {
  writeText("abc");
  endLine();
  errorReport(RunTimeError{6, 1143});
  support::expectRows(1, {"abc", "", "Error 6  at pgm-ctr: 1143 ", ""});
  EXPECT_EQ(scripted::screen().cursorRow, 3);
  EXPECT_EQ(scripted::screen().cursorColumn, 27);
}

TEST_F(RunControl, ReportAfterTextOnTheRowGoesToTheNextRow) {
  writeText("abc");
  errorReport(RunTimeError{75, 0});
  support::expectRows(1, {"abc", "Error 75  at pgm-ctr: 0 "});
}

TEST_F(RunControl, ReportOnTheLastRowOfTheWindowScrollsItFirst) {
  moveCursor(24, 1);
  writeText("last");
  errorReport(RunTimeError{61, 65535});
  support::expectRows(23, {"last", "Error 61  at pgm-ctr: 65535 ", ""});
  EXPECT_EQ(scripted::screen().cursorRow, 24);
}

TEST_F(RunControl, RaisedErrorCarriesItsNumberAndTheCallersPlace) {
  std::source_location here = std::source_location::current();
  try {
    raiseRunTimeError(14, here);
    FAIL() << "no error raised";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number, 14);
    EXPECT_EQ(error.errorPosition, errorPosition(here));
  }
  EXPECT_NE(errorPosition(here), errorPosition(std::source_location::current()));
}

TEST_F(RunControl, EveryProgramSourceHasAPositionOfItsOwn) {
  namespace fs = std::filesystem;
  // The project's folder, from this file's own path.
  const fs::path root =
      fs::path(std::source_location::current().file_name()).parent_path().parent_path();
  std::set<std::string_view> listed;
  for (const NumberedSource& numbered : numberedSources) listed.insert(numbered.path);
  EXPECT_EQ(listed.size(), std::size(numberedSources)) << "a source is listed twice";
  std::size_t found = 0;
  for (const char* folder : {"console", "expansion", "dialogue"}) {
    for (const fs::directory_entry& entry : fs::directory_iterator(root / folder)) {
      const std::string name = entry.path().filename().string();
      // The long division is the tests' reference, not part of the program.
      if (entry.path().extension() != ".cpp" || name.ends_with("_test.cpp") ||
          name == "long_division.cpp")
        continue;
      const std::string path = std::string(folder) + "/" + name;
      EXPECT_EQ(listed.count(path), 1u) << path << " has no index of its own";
      ++found;
    }
  }
  EXPECT_EQ(found, listed.size());
}

TEST_F(RunControl, BreakRequestEndsTheRunAtStartAndDropsTheKeysTypedAhead) {
  scripted::typeBreak();
  scripted::typeKeys("abc\r");
  EXPECT_FALSE(platform::waitForKey().has_value());
  ASSERT_TRUE(platform::breakRequested());
  EXPECT_THROW(programStart(), BreakRequest);
  EXPECT_EQ(scripted::keysLeft(), 0u);
}

TEST_F(RunControl, WithoutABreakRequestTheChecksPassAndKeepTheKeys) {
  scripted::typeKeys("abc\r");
  EXPECT_NO_THROW(checkBreakRequest());
  EXPECT_NO_THROW(programStart());
  EXPECT_EQ(scripted::keysLeft(), 4u);
}

TEST_F(RunControl, StartClearsAPendingFaultAndClosesFiles) {
  openForWriting(2, "A.TXT");
  recordFault(6);
  programStart();
  EXPECT_NO_THROW(checkPendingFault());
  EXPECT_NO_THROW(openForWriting(2, "B.TXT"));
}

TEST_F(RunControl, EndClosesFilesKeepingTheirDataAndShowsTheCursor) {
  int descriptorsBefore = support::openDescriptors();
  openForWriting(2, "A.TXT");
  fileWriteText(2, "abc");
  writeText("x");
  programEnd();
  EXPECT_EQ(support::openDescriptors(), descriptorsBefore);
  EXPECT_EQ(support::fileBytes("A.TXT.PART"), "abc");
  EXPECT_TRUE(cursorShown());
  support::expectRows(1, {"x"});
  EXPECT_EQ(scripted::screen().cursorColumn, 2);
}

TEST_F(RunControl, TheFileHoldsEveryItemWrittenBeforeAnythingIsShownOrAwaited) {
  struct Case {
    const char* what;
    void (*operation)();
  };
  const Case cases[] = {
      {"a text item", [] { writeText("x"); }},
      {"a number item", [] { writeNumber(1); }},
      {"a line end", [] { endLine(); }},
      {"a tab", [] { tabTo(40); }},
      {"a clear screen", [] { clearScreen(); }},
      {"a cursor move", [] { moveCursor(3, 3); }},
      {"a beep", [] { beep(); }},
      {"a pause", [] { pauseSeconds(0); }},
      {"a prompt", [] { static_cast<void>(promptLine("?", false)); }},
      {"a break request",
       [] {
         scripted::typeBreak();
         writeText("x");
       }},
      {"an error report",
       [] {
         errorReport(RunTimeError{6, 1143});
       }},
      {"the program's end", [] { programEnd(); }},
  };
  for (const Case& c : cases) {
    scripted::reset();
    scripted::typeKeys("\r");
    openForWriting(2, "SEEN.TXT");
    fileWriteText(2, "item");
    fileEndLine(2);
    try {
      c.operation();
    } catch (const BreakRequest&) {
    }
    EXPECT_EQ(support::fileBytes("SEEN.TXT.PART"), "item\r\n") << c.what;
    closeAll();
  }
}

TEST_F(RunControl, AnItemThatDidNotFitIsReportedBeforeALaterError) {
  fake_files::failWritesAt(2, EFBIG, true);
  openForWriting(2, "FULL.TXT");
  fileWriteText(2, "ab");
  const std::source_location itemPlace = std::source_location::current();
  fileWriteText(2, "c", itemPlace);
  // A later error of another kind, with the item still to be handed over.
  errorReport(RunTimeError{5, 1});
  support::expectRows(
      1, {"", "Error 61  at pgm-ctr: " + std::to_string(errorPosition(itemPlace)) + " "});
  EXPECT_EQ(support::fileBytes("FULL.TXT.PART"), "ab");
}

TEST_F(RunControl, AScreenChangeAfterAnItemThatDidNotFitIsNeverShown) {
  struct Case {
    const char* what;
    void (*change)();
  };
  const Case cases[] = {
      {"a text item", [] { writeText(" later"); }},
      {"a line end", [] { endLine(); }},
      {"a clear screen", [] { clearScreen(); }},
      {"a cursor move", [] { moveCursor(5, 5); }},
  };
  for (const Case& c : cases) {
    clearScreen();
    writeText("seen");
    fake_files::failWritesAt(2, EFBIG, true);
    openForWriting(2, "FULL.TXT");
    const std::source_location itemPlace = std::source_location::current();
    fileWriteText(2, "abc", itemPlace);
    std::optional<RunTimeError> raised;
    try {
      c.change();
    } catch (const RunTimeError& error) {
      raised = error;
    }
    ASSERT_TRUE(raised) << c.what;
    EXPECT_EQ(raised->number, 61) << c.what;
    EXPECT_EQ(raised->errorPosition, errorPosition(itemPlace)) << c.what;
    // The screen is as it was before the change.
    support::expectRows(1, {"seen", ""});
    EXPECT_EQ(scripted::screen().cursorRow, 1) << c.what;
    EXPECT_EQ(scripted::screen().cursorColumn, 5) << c.what;
    EXPECT_EQ(support::fileBytes("FULL.TXT.PART"), "ab") << c.what;
    fake_files::reset();
    closeAll();
  }
}

TEST_F(RunControl, AFailedHandOverSetsTheScreenBackToWhatWasLastSeen) {
  // What was seen comes of many changes, each handed over: scrolls that take
  // the window's rows round more than once, a clear, row 25.
  struct Case {
    const char* what;
    void (*history)();
  };
  const Case cases[] = {
      {"fifty lines",
       [] {
         for (int line = 0; line < 50; ++line) {
           writeText("line " + std::to_string(line));
           endLine();
         }
       }},
      {"lines, a clear, two items",
       [] {
         for (int line = 0; line < 30; ++line) endLine();
         clearScreen();
         writeText("one");
         writeNumber(2);
       }},
      {"row 25, then a line that scrolls",
       [] {
         moveCursor(25, 1);
         writeText("bottom");
         moveCursor(24, 1);
         writeText("last");
         endLine();
         writeText("next");
       }},
  };
  for (const Case& c : cases) {
    clearScreen();
    c.history();
    std::vector<std::string> seen;
    for (int row = 1; row <= 25; ++row) seen.push_back(scripted::rowBytes(row));
    const std::pair<int, int> seenCursor{scripted::screen().cursorRow,
                                         scripted::screen().cursorColumn};
    fake_files::failWritesAt(0, EIO, false);
    openForWriting(2, "FAILS.TXT");
    fileWriteText(2, "item");
    try {
      writeText("unseen");
      for (int line = 0; line < 30; ++line) endLine();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number, 72) << c.what;
    }
    for (int row = 1; row <= 25; ++row)
      EXPECT_EQ(scripted::rowBytes(row), seen[std::size_t(row - 1)]) << c.what << ", row " << row;
    EXPECT_EQ(std::make_pair(scripted::screen().cursorRow, scripted::screen().cursorColumn),
              seenCursor)
        << c.what;
    fake_files::reset();
    closeAll();
  }
}

/// Runs startupCheck with standard input and output on `in` and `out`;
/// returns its result and what reached `reader`.
std::pair<bool, std::string> checkWith(int in, int out, int reader, std::size_t memory) {
  std::fflush(stdout);
  int savedIn = dup(STDIN_FILENO);
  int savedOut = dup(STDOUT_FILENO);
  dup2(in, STDIN_FILENO);
  dup2(out, STDOUT_FILENO);
  bool passed = startupCheck(memory);
  std::fflush(stdout);
  dup2(savedIn, STDIN_FILENO);
  dup2(savedOut, STDOUT_FILENO);
  close(savedIn);
  close(savedOut);

  std::string written;
  pollfd ready{reader, POLLIN, 0};
  while (poll(&ready, 1, 200) > 0 && (ready.revents & POLLIN)) {
    char buffer[256];
    ssize_t count = read(reader, buffer, sizeof buffer);
    if (count <= 0) break;
    written.append(buffer, static_cast<std::size_t>(count));
  }
  return {passed, written};
}

TEST(StartupCheck, RefusesWhenNotOnATerminal) {
  int input[2], output[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(output), 0);
  auto [passed, written] = checkWith(input[0], output[1], output[0], programMemoryBytes);
  EXPECT_FALSE(passed);
  EXPECT_EQ(written, "Requires DOS #2.XX/3.XX\n");
  for (int fd : {input[0], input[1], output[0], output[1]}) close(fd);
}

class OnATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    // A terminal that moves its cursor, whatever the tests were started on.
    if (const char* term = std::getenv("TERM")) savedTerm_ = term;
    setenv("TERM", "xterm", 1);
  }
  void TearDown() override {
    if (savedTerm_) {
      setenv("TERM", savedTerm_->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
    close(slave_);
    close(master_);
  }
  int master_ = -1;
  int slave_ = -1;
  std::optional<std::string> savedTerm_;
};

TEST_F(OnATerminal, RefusesATerminalThatMovesNoCursor) {
  setenv("TERM", "dumb", 1);
  auto [passed, written] = checkWith(slave_, slave_, master_, programMemoryBytes);
  EXPECT_FALSE(passed);
  EXPECT_EQ(written, "Requires DOS #2.XX/3.XX\r\n");
}

TEST_F(OnATerminal, RefusesWhenTheMemoryCannotBeHad) {
  auto [passed, written] =
      checkWith(slave_, slave_, master_, std::numeric_limits<std::size_t>::max() / 2);
  EXPECT_FALSE(passed);
  // The terminal shows the line end as CR LF.
  EXPECT_EQ(written, "Program too big to fit in memory\r\n");
}

TEST_F(OnATerminal, PassesSilently) {
  auto [passed, written] = checkWith(slave_, slave_, master_, programMemoryBytes);
  EXPECT_TRUE(passed);
  EXPECT_EQ(written, "");
}

}  // namespace
