// Every file call of a whole run failed in turn: for each kind of call and
// each k up to the number of such calls in an uninterrupted run of B, the
// k-th call fails (EIO, ENOSPC and ENXIO, a device gone; for an open EIO,
// ENOSPC, ENOENT, EACCES and EPERM: ENXIO there is a FIFO's answer), and
// the run must end with the report of the error that errno maps to, every
// final name complete and byte-exact or empty, every radix before the
// failing one complete, nothing but the run's own names touched.
#include "console/file_names.h"
#include "console/text_files.h"
#include "expansion/period_finder.h"
#include "platform/files/files_fake.h"
#include "platform/scripted/scripted.h"
#include "tests/support/files.h"
#include "tests/support/program.h"
#include "tests/support/screen_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fake_files::Call;
using support::fileBytes;

/// A file of the user's beside the results, which no run may touch.
constexpr char bystander[] = "NOTES.TXT";
constexpr char bystanderBytes[] = "the teacher's notes\r\n";

/// The folder's files and their bytes.
std::map<std::string, std::string> folderFiles() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator("."))
    files[entry.path().filename().string()] =
        entry.is_regular_file() ? fileBytes(entry.path()) : "(not a file)";
  return files;
}

/// A whole run of `denominator` in the current folder, emptied first, with
/// the bystander beside it: the exit status.
int wholeRun(int denominator) {
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  support::writeFile(bystander, bystanderBytes);
  scripted::reset();
  scripted::typeKeys("\r\r" + std::to_string(denominator) + "\r" +
                     std::string(std::size_t(radixCount), '\r'));
  return support::runWholeProgram();
}

std::string resultsName(int denominator, int radix) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d_%02d.TXT", denominator, radix);
  return name;
}

/// A results file's final name in a run of `denominator`, or its `.PART` or
/// `.PROBE` name.
bool runsOwnName(int denominator, const std::string& name) {
  for (int radix = lowestRadix; radix <= highestRadix; ++radix) {
    const std::string final = resultsName(denominator, radix);
    if (name == final || name == final + ".PART" || name == final + ".PROBE") return true;
  }
  return false;
}

/// One kind of call and the failures dealt to it.
struct Kind {
  std::string what;
  Call call;
  std::vector<int> errors;
};

/// Every kind of call but the close, whose failure the program ignores (the
/// descriptor is freed all the same), each failed as a device fails and as
/// one that is gone (ENXIO, a stick pulled out), and an open as a device
/// fails and as a missing name and two refusals do (ENXIO is a FIFO's answer
/// there).
std::vector<Kind> failedKinds() {
  std::vector<Kind> kinds;
  for (Call call : fake_files::everyCall) {
    if (call == Call::close) continue;
    std::vector<int> errors = {EIO, ENOSPC};
    if (call == Call::open) {
      errors.insert(errors.end(), {ENOENT, EACCES, EPERM});
    } else {
      errors.push_back(ENXIO);
    }
    kinds.push_back({std::string(fake_files::nameOf(call)), call, errors});
  }
  return kinds;
}

/// The sweep's folder is in memory where the machine has a memory file
/// system: its thousand runs then wait for no disk at their syncs.
class FileCallSweep : public support::ScratchFolder {
 protected:
  void SetUp() override {
    const char* before = std::getenv("TMPDIR");
    const std::string kept = before != nullptr ? before : "";
    if (fs::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
    support::ScratchFolder::SetUp();
    if (before != nullptr) {
      setenv("TMPDIR", kept.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
};

TEST_F(FileCallSweep, EveryFileCallFailedInTurnEndsTheRunWithItsReport) {
  const std::vector<Kind> kinds = failedKinds();
  int runs = 0;
  for (int denominator : {7, 13}) {
    fake_files::reset();
    ASSERT_EQ(wholeRun(denominator), 0);
    const std::map<std::string, std::string> complete = folderFiles();
    ASSERT_EQ(complete.size(), std::size_t(radixCount) + 1);  // and the bystander
    std::map<Call, std::size_t> callsInARun;
    for (const Kind& kind : kinds) {
      callsInARun[kind.call] = fake_files::callsMade(kind.call);
      std::printf("B = %d: %zu calls of %s\n", denominator, callsInARun[kind.call],
                  kind.what.c_str());
    }

    for (const Kind& kind : kinds) {
      for (std::size_t k = 1; k <= callsInARun[kind.call]; ++k) {
        for (int error : kind.errors) {
          SCOPED_TRACE("B = " + std::to_string(denominator) + ", " + kind.what + " " +
                       std::to_string(k) + " of " + std::to_string(callsInARun[kind.call]) +
                       " fails with " + std::strerror(error));
          ++runs;
          fake_files::reset();
          fake_files::failCall(kind.call, static_cast<int>(k), error);
          int status = -1;
          try {
            status = wholeRun(denominator);
          } catch (const std::exception& thrown) {
            ADD_FAILURE() << "the run did not end by itself: " << thrown.what();
            closeAll();
          }
          fake_files::reset();
          // "No such file" at the probe's first open is an answer it takes:
          // it makes the file, and the run goes on to its normal end.
          if (kind.call == Call::open && error == ENOENT && status == 0) {
            EXPECT_EQ(folderFiles(), complete);
            continue;
          }
          // The run ends with the report of the error errno maps to. "No
          // such file" at the open that holds the probe's file for the
          // rename says the name is free: the file the rename then finds
          // there is someone else's (75).
          EXPECT_EQ(status, 1);
          const std::string number = kind.call == Call::open && error == ENOENT
                                         ? "(76|75)"
                                         : std::to_string(fileErrorNumber(error));
          const std::string report = support::rowText(scripted::screen().cursorRow);
          EXPECT_TRUE(
              std::regex_match(report, std::regex("Error " + number + "  at pgm-ctr: [0-9]+ +")))
              << report;
          // The radixes before the failing one are complete; its final name
          // is complete or empty; none after it was begun.
          const std::map<std::string, std::string> left = folderFiles();
          bool failed = false;
          for (int radix = lowestRadix; radix <= highestRadix; ++radix) {
            const std::string name = resultsName(denominator, radix);
            const auto found = left.find(name);
            const bool whole = found != left.end() && found->second == complete.at(name);
            if (failed) {
              EXPECT_EQ(left.count(name) + left.count(name + ".PART"), 0u) << name;
            } else if (!whole) {
              failed = true;
              if (found != left.end()) {
                EXPECT_EQ(found->second, "") << name;
              }
            }
          }
          // Nothing but the run's own names.
          for (const auto& [name, bytes] : left)
            EXPECT_TRUE(name == bystander || runsOwnName(denominator, name)) << name;
          EXPECT_EQ(left.at(bystander), bystanderBytes);
        }
      }
    }
  }
  RecordProperty("runs", runs);
  std::printf("%d runs, each with one file call failed\n", runs);
}

}  // namespace
