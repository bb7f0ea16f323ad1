#include "dialogue/command_line.h"

#include <cstdio>
#include <string>
#include <string_view>

const char* const programVersion = KLASMATA_VERSION;

namespace {

constexpr std::string_view usageText =
    "Usage: klasmata [--help | --version]\n"
    "\n"
    "A teaching program, in Greek, about the periodic expansions of fractions:\n"
    "for a denominator B from 3 to 9999 it expands every n/B in the radixes 2\n"
    "to 10, shows the period lengths and writes one results file per radix.\n"
    "Εκπαιδευτικό πρόγραμμα για τα περιοδικά αναπτύγματα των κλασμάτων: για\n"
    "παρονομαστή Β από 3 έως 9999 αναπτύσσει κάθε ν/Β στις βάσεις 2 έως 10.\n"
    "\n"
    "Keys / Πλήκτρα:\n"
    "  Enter             answer, go on / απάντηση, συνέχεια\n"
    "  Backspace, Left   remove a character / σβήνει έναν χαρακτήρα\n"
    "  Esc               clear the line / σβήνει τη γραμμή\n"
    "  Ctrl+\\            stop the program / σταματά το πρόγραμμα\n"
    "  Ctrl+C            typed as a character / γράφεται ως χαρακτήρας\n"
    "\n"
    "Files / Αρχεία: BBBB_RR.TXT in the current directory (e.g. 0941_07.TXT),\n"
    "code page 737 with CR LF; to read one:\n"
    "  iconv -f CP737 -t UTF-8 0941_07.TXT | less\n"
    "\n"
    "It runs on a UTF-8 terminal of at least 80 x 24. More: man klasmata\n";

/// The argument as it may be shown on a terminal: control bytes become '?'.
std::string printable(std::string_view argument) {
  std::string shown(argument);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return shown;
}

int answer(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
    return 0;
  std::fputs("klasmata: cannot write to standard output\n", stderr);
  return 1;
}

}  // namespace

std::optional<int> answerCommandLine(int argc, const char* const argv[]) {
  if (argc < 2) return std::nullopt;
  std::string_view first = argv[1];
  if (argc == 2 && first == "--help") return answer(usageText);
  if (argc == 2 && first == "--version")
    return answer(std::string("klasmata ") + programVersion + "\n");
  std::string_view unexpected =
      argc == 2 || (first != "--help" && first != "--version") ? first : std::string_view(argv[2]);
  std::fprintf(stderr, "klasmata: unexpected argument '%s' (klasmata --help shows how to run it)\n",
               printable(unexpected).c_str());
  return 2;
}
