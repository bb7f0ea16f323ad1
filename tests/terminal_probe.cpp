// A small program on the real terminal, for tests/terminal_test.sh.
//
//   terminal_probe entry [pid file]    Greek text, then prompts: each line
//                                      typed is written back in brackets with
//                                      its codes; an empty line ends it.
//   terminal_probe listing N [pid file]  N short lines, then "Τέλος".
//   terminal_probe paced N             the same, one clock tick after each line.
//
// A break request ends it quietly; the exit status is then 0 as well.

#include "console/line_entry.h"
#include "console/run_control.h"
#include "console/text_console.h"
#include "platform/cp737.h"
#include "platform/platform.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void entry() {
  writeText(cp737Text<"Καλημέρα κόσμε">);
  endLine();
  writeText(cp737Text<"ΑΒΓΔ αβγδ άέήί ώ">);
  endLine();
  // Cells that hold control codes are drawn as their glyphs.
  showCharacters(std::string_view("\x01\x1b\x7f\x0e\x00", 5));
  endLine();
  for (;;) {
    const Text line = promptLine(cp737Text<"Γράψε κάτι ">, true);
    if (line.empty()) return;
    writeText("[" + line + "]");
    for (char byte : line) writeNumber(static_cast<unsigned char>(byte));
    endLine();
  }
}

void listing(long lines, bool paced) {
  for (long n = 1; n <= lines; ++n) {
    writeNumber(static_cast<Working>(n));
    writeText("/");
    writeNumber(7);
    writeText("=... ");
    writeText(cp737Text<" Πλήθος ψηφίων περιόδου">);
    writeNumber(6);
    endLine();
    if (paced) pauseSeconds(0.05);
  }
  writeText(cp737Text<"Τέλος">);
  endLine();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "entry";
  const bool listed = mode == "listing" || mode == "paced";
  const char* pidFile = listed ? (argc > 3 ? argv[3] : nullptr) : (argc > 2 ? argv[2] : nullptr);
  if (pidFile != nullptr) {
    if (std::FILE* file = std::fopen(pidFile, "w")) {
      std::fprintf(file, "%ld\n", static_cast<long>(getpid()));
      std::fclose(file);
    }
  }
  platform::startPlatform();
  startConsole();
  clearScreen();
  try {
    if (listed) {
      listing(argc > 2 ? std::atol(argv[2]) : 10000, mode == "paced");
    } else {
      entry();
    }
  } catch (const BreakRequest&) {
  }
  platform::finishTones();
  platform::stopPlatform();
  return 0;
}
