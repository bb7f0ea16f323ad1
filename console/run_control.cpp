#include "console/run_control.h"

#include "console/number_forms.h"
#include "console/numeric_rules.h"
#include "console/text_console.h"
#include "console/text_files.h"
#include "platform/platform.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

void programStart() {
  checkBreakRequest();
  closeAll();
  resetArithmetic();
}

void programEnd() {
  handed_over::finishTones();
  try {
    closeAll();
  } catch (const RunTimeError&) {
    // Failures while closing at the end are ignored.
  }
  showCursor(true);
  platform::screenChanged();
  handed_over::showScreenNow();
}

RunTimeError errorReport(const RunTimeError& error) {
  // The host hands the items written before the error to the file first;
  // one that does not fit failed before this error came, and is the one
  // reported. The items are gone from the buffer either way.
  RunTimeError reported = error;
  try {
    handed_over::finishTones();
  } catch (const RunTimeError& earlier) {
    reported = earlier;
    handed_over::finishTones();
  }
  endLine();
  showCharacters("Error");
  showCharacters(printForm(reported.number));
  showCharacters(" at pgm-ctr:");
  showCharacters(printForm(reported.errorPosition));
  handed_over::showScreenNow();
  return reported;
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
  // A terminal that moves no cursor would show the escape sequences as they
  // are, or garble every frame.
  if (const char* term = std::getenv("TERM"); term != nullptr && std::string_view(term) == "dumb") {
    refuse("Requires DOS #2.XX/3.XX");
    std::fputs(dumbTerminalHint, stderr);
    return false;
  }
  if (!memoryCanBeHad(workingMemory)) {
    refuse("Program too big to fit in memory");
    return false;
  }
  return true;
}
