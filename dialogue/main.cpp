// klasmata: the periodic expansions of the fractions n/B in the radixes 2 to
// 10, on a terminal.
#include "console/run_control.h"
#include "console/text_console.h"
#include "dialogue/command_line.h"
#include "dialogue/run_driver.h"
#include "platform/platform.h"

int main(int argc, char* argv[]) {
  if (std::optional<int> status = answerCommandLine(argc, argv)) return *status;
  if (!startupCheck()) return 1;
  platform::startPlatform();
  startConsole();
  int status = runProgramToEnd();
  platform::stopPlatform();
  return status;
}
