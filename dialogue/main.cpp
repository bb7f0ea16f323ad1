// klasmata: the periodic expansions of the fractions n/B in every radix it
// knows (expansion/period_finder.h), on a terminal.
#include "console/run_control.h"
#include "console/text_console.h"
#include "dialogue/command_line.h"
#include "dialogue/end_note.h"
#include "dialogue/run_driver.h"
#include "platform/platform.h"

#include <csignal>
#include <cstdio>

int main(int argc, char* argv[]) {
  if (std::optional<int> status = answerCommandLine(argc, argv)) return *status;
  // A write past the file-size limit fails (EFBIG, error 61 like a full
  // disk) instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  if (!startupCheck()) return 1;
  platform::startPlatform();
  startConsole();
  RunEnd end = runProgramToEnd();
  platform::stopPlatform();
#ifndef __EMSCRIPTEN__
  // The page tells its own end beside the screen.
  std::fputs(endNoteNow(end).c_str(), stderr);
#endif
  return end.status;
}
