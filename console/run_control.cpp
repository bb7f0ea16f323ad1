#include "console/run_control.h"

#include "console/number_forms.h"
#include "console/numeric_rules.h"
#include "console/text_console.h"
#include "console/text_files.h"
#include "platform/cp737.h"
#include "platform/platform.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <span>
#include <string_view>

namespace {

/// The program's source files, as the build lists them; a place is numbered
/// by its file's index here (0: any other file) and its line.
constexpr std::string_view sourceFiles[] = {
    "",
#include "program_sources.inc"
};
static_assert(std::size(sourceFiles) <= 16, "error positions have room for 15 source files");

/// The index of a source file's path in sourceFiles, or 0.
unsigned sourceIndex(std::string_view path) {
  for (unsigned i = 1; i < std::size(sourceFiles); ++i) {
    std::string_view name = sourceFiles[i];
    if (path.ends_with(name) &&
        (path.size() == name.size() || path[path.size() - name.size() - 1] == '/'))
      return i;
  }
  return 0;
}

}  // namespace

std::span<const std::string_view> programSources() {
  return std::span(sourceFiles).subspan(1);
}

std::uint16_t errorPosition(std::source_location where) {
  return static_cast<std::uint16_t>(sourceIndex(where.file_name()) * 4096 + where.line() % 4096);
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
  showCursor(true);
  platform::screenChanged();
  platform::showScreenNow();
}

void errorReport(const RunTimeError& error) {
  // The host hands the items written before the error to the file first;
  // one that does not fit failed before this error came, and is the one
  // reported. The items are gone from the buffer either way.
  RunTimeError reported = error;
  try {
    platform::finishTones();
  } catch (const RunTimeError& earlier) {
    reported = earlier;
    platform::finishTones();
  }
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

/// The refusal's own message on standard output, with a line end after it.
void refuse(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

bool startupCheck(std::size_t workingMemory) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    refuse("Requires DOS #2.XX/3.XX");
    std::fputs(notOnATerminalHint, stderr);
    return false;
  }
  if (!memoryCanBeHad(workingMemory)) {
    refuse("Program too big to fit in memory");
    return false;
  }
  return true;
}
