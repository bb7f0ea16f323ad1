#include "dialogue/command_line.h"

#include "expansion/summary.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

const char* const programVersion = KLASMATA_VERSION;

namespace {

constexpr std::string_view usageText =
    "Usage: klasmata [--help | --version]\n"
    "       klasmata --summary B [--csv]\n"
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
    "Summary / Σύνοψη: --summary B prints, for each radix 2 to 10, the period\n"
    "and pre-period of 1/B, whether it terminates, how many n/B are rotations of\n"
    "its period and how many cycles the periodic n/B form; no terminal needed,\n"
    "no file written. --csv prints the same as CSV:\n"
    "  klasmata --summary 7\n"
    "  klasmata --summary 97 --csv > 0097.csv\n"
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

/// The denominator of --summary: a whole number from 3 to 9999 in decimal
/// digits, nothing else.
std::optional<int> summaryDenominator(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 3 || value > 9999) return std::nullopt;
  return value;
}

/// The usage error: one line on standard error naming --help.
int usageError(std::string_view unexpected) {
  std::fprintf(stderr, "klasmata: unexpected argument '%s' (klasmata --help shows how to run it)\n",
               printable(unexpected).c_str());
  return 2;
}

/// `--summary B` (or `--summary=B`), with `--csv` before or after it: the
/// table or the CSV on standard output. Nothing when no argument asks for
/// the summary.
std::optional<int> answerSummary(int argc, const char* const argv[]) {
  bool asked = false;
  for (int i = 1; i < argc; ++i)
    asked = asked || std::string_view(argv[i]).starts_with("--summary");
  if (!asked) return std::nullopt;
  std::optional<std::string_view> denominator;
  bool named = false;
  bool csv = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--summary" && !named) {
      named = true;
      if (i + 1 < argc) denominator = argv[++i];
    } else if (argument.starts_with("--summary=") && !named) {
      named = true;
      denominator = argument.substr(10);
    } else if (argument == "--csv" && !csv) {
      csv = true;
    } else {
      return usageError(argument);
    }
  }
  if (!denominator) {
    std::fputs(
        "klasmata: --summary needs one denominator B from 3 to 9999 "
        "(klasmata --help shows how to run it)\n",
        stderr);
    return 2;
  }
  std::optional<int> b = summaryDenominator(*denominator);
  if (!b) {
    std::fprintf(stderr, "klasmata: --summary: '%s' is not a whole number from 3 to 9999\n",
                 printable(*denominator).c_str());
    return 2;
  }
  std::vector<RadixSummary> rows = summarizeRadixes(*b);
  return answer(csv ? summaryCsv(rows) : summaryTable(*b, rows));
}

}  // namespace

std::optional<int> answerCommandLine(int argc, const char* const argv[]) {
  if (argc < 2) return std::nullopt;
  if (std::optional<int> status = answerSummary(argc, argv)) return status;
  std::string_view first = argv[1];
  if (argc == 2 && first == "--help") return answer(usageText);
  if (argc == 2 && first == "--version")
    return answer(std::string("klasmata ") + programVersion + "\n");
  std::string_view unexpected =
      argc == 2 || (first != "--help" && first != "--version") ? first : std::string_view(argv[2]);
  return usageError(unexpected);
}
