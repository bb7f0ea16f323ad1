#include "console/run_control.h"

#include "console/cp737.h"
#include "console/number_forms.h"
#include "console/numeric_rules.h"
#include "console/text_console.h"
#include "console/text_files.h"
#include "platform/platform.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

namespace {

/// The program's source files that raise errors; a place is numbered by its
/// file's index here and its line.
constexpr std::string_view placeFiles[] = {
    "",  // any other file
    "console/numeric_rules.cpp",
    "console/numeric_rules.h",
    "console/number_forms.cpp",
    "console/text_console.cpp",
    "console/line_entry.cpp",
    "console/text_files.cpp",
    "console/run_control.cpp",
    "expansion/period_finder.cpp",
    "expansion/results_file.cpp",
    "dialogue/run_driver.cpp",
    "dialogue/opening_screens.cpp",
};

}  // namespace

std::uint16_t errorPosition(std::source_location where) {
  std::string_view file = where.file_name();
  unsigned index = 0;
  for (unsigned i = 1; i < std::size(placeFiles); ++i) {
    if (file.ends_with(placeFiles[i])) index = i;
  }
  return static_cast<std::uint16_t>(index * 4096 + where.line() % 4096);
}

void raiseRunTimeError(int number, std::source_location where) {
  throw RunTimeError{number, errorPosition(where)};
}

void checkBreakRequest() {
  if (platform::breakRequested()) {
    platform::discardTypeAhead();
    throw BreakRequest{};
  }
}

void programStart() {
  checkBreakRequest();
  closeAll();
  resetArithmetic();
}

void programEnd() {
  platform::finishTones();
  try {
    closeAll();
  } catch (const RunTimeError&) {
    // Failures while closing at the end are ignored.
  }
  console().screen.cursorVisible = true;
  platform::screenChanged();
  platform::showScreenNow();
}

void errorReport(const RunTimeError& error) {
  // The items written before the error reach the file first; one that does
  // not fit failed before this error came, and is the one reported.
  RunTimeError reported = error;
  try {
    handOverFileItems();
  } catch (const RunTimeError& earlier) {
    reported = earlier;
  }
  platform::finishTones();
  endLine();
  writeCharacters("Error");
  writeCharacters(printForm(reported.number));
  writeCharacters(" at pgm-ctr:");
  writeCharacters(printForm(reported.errorPosition));
  platform::showScreenNow();
}

namespace {

/// Reserves `bytes` of memory, backed now, and gives it back.
bool memoryCanBeHad(std::size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (block == MAP_FAILED) return false;
  munmap(block, bytes);
  return true;
}

void refuse(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

bool startupCheck(std::size_t workingMemory) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    refuse("Requires DOS #2.XX/3.XX");
    return false;
  }
  if (!memoryCanBeHad(workingMemory)) {
    refuse("Program too big to fit in memory");
    return false;
  }
  return true;
}
