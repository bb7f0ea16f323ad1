#include "dialogue/command_line.h"

#include "dialogue/echoed_text.h"
#include "expansion/period_finder.h"
#include "expansion/summary.h"

#include <algorithm>
#include <cstdio>
#include <vector>

const char* const programVersion = KLASMATA_VERSION;
const char* const bugReportAddress = KLASMATA_BUG_ADDRESS;

namespace {

/// One option: its name, its short form (none: it has none), the name of its
/// value (none: it takes none), what it does in English and in Greek for the
/// help, and its answer, given every argument of the command line (none for
/// an option that only changes another's answer).
struct Option {
  std::string_view name;
  std::string_view shortName;
  std::string_view value;
  std::string_view english;
  std::string_view greek;
  CommandLineAnswer (*answer)(std::span<const std::string_view> arguments);
};

CommandLineAnswer helpAnswer(std::span<const std::string_view> arguments);
CommandLineAnswer versionAnswer(std::span<const std::string_view> arguments);
CommandLineAnswer summaryAnswer(std::span<const std::string_view> arguments);

constexpr Option options[] = {
    {"--help", "-h", "", "display this help and exit", "δείχνει αυτή τη βοήθεια και τελειώνει",
     helpAnswer},
    {"--version", "-V", "", "output version information and exit",
     "δείχνει την έκδοση και τελειώνει", versionAnswer},
    {"--summary", "", "B", "print a summary of B in every radix and exit",
     "τυπώνει μια σύνοψη του Β σε κάθε βάση και τελειώνει", summaryAnswer},
    {"--csv", "", "", "with --summary: print it as CSV", "με το --summary: την τυπώνει ως CSV",
     nullptr},
};

/// Whether `argument` names `option`: its name, or for an option with a
/// value also NAME=VALUE.
bool names(std::string_view argument, const Option& option) {
  if (argument == option.name || (!option.shortName.empty() && argument == option.shortName))
    return true;
  return !option.value.empty() && argument.size() > option.name.size() &&
         argument.starts_with(option.name) && argument[option.name.size()] == '=';
}

CommandLineAnswer usageError(std::string_view unexpected) {
  return {"",
          "klasmata: unexpected argument '" + echoedText(unexpected) +
              "' (klasmata --help shows how to run it)\n",
          2};
}

/// For an option that stands alone: nothing when it does, otherwise the
/// usage error for the first argument that is not the option, by its name or
/// its short form (or for its second mention).
std::optional<CommandLineAnswer> notAlone(std::span<const std::string_view> arguments,
                                          std::string_view name, std::string_view shortName) {
  if (arguments.size() == 1) return std::nullopt;
  for (std::string_view argument : arguments) {
    if (argument != name && argument != shortName) return usageError(argument);
  }
  return usageError(arguments[1]);
}

/// What the program does, with the range of its radixes.
std::string aboutText() {
  return "A teaching program, in Greek, about the periodic expansions of fractions:\n"
         "for a denominator B from 3 to 9999 it expands every n/B in the radixes " +
         std::to_string(lowestRadix) + "\nto " + std::to_string(highestRadix) +
         ", shows the period lengths and writes one results file per radix.\n"
         "Εκπαιδευτικό πρόγραμμα για τα περιοδικά αναπτύγματα των κλασμάτων: για\n"
         "παρονομαστή Β από 3 έως 9999 αναπτύσσει κάθε ν/Β στις βάσεις " +
         radixRangeWords().greek +
         ".\n"
         "With no option it runs in this terminal / Χωρίς επιλογή τρέχει στο τερματικό.\n";
}

/// The summary's options, with the range of the radixes.
std::string summaryText() {
  return "Summary / Σύνοψη: --summary B prints, for each radix " + radixRangeWords().english +
         ", the period\n"
         "and pre-period of 1/B, whether it terminates, how many n/B are rotations of\n"
         "its period and how many cycles the periodic n/B form; no terminal needed,\n"
         "no file written. --csv prints the same as CSV:\n"
         "  klasmata --summary 7\n"
         "  klasmata --summary 97 --csv > 0097.csv\n"
         "\n";
}

constexpr std::string_view keysAndFilesText =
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

CommandLineAnswer helpAnswer(std::span<const std::string_view> arguments) {
  if (std::optional<CommandLineAnswer> error = notAlone(arguments, "--help", "-h")) return *error;
  auto shown = [](const Option& option) {
    return (option.shortName.empty() ? "    " : std::string(option.shortName) + ", ") +
           std::string(option.name) + (option.value.empty() ? "" : " ") + std::string(option.value);
  };
  std::size_t width = 0;
  for (const Option& option : options) width = std::max(width, shown(option).size());
  std::string text =
      "Usage: klasmata [OPTION]\n"
      "       klasmata --summary B [--csv]\n";
  text += aboutText();
  text += "\nOptions / Επιλογές:\n";
  for (const Option& option : options) {
    std::string column = "  " + shown(option);
    column.resize(width + 4, ' ');
    text += column + std::string(option.english) + "\n";
    text += std::string(width + 4, ' ') + std::string(option.greek) + "\n";
  }
  text += "\n";
  text += summaryText();
  text += keysAndFilesText;
  text += std::string("Report bugs to: ") + bugReportAddress + "\n";
  text += std::string("Αναφορές σφαλμάτων: ") + bugReportAddress + "\n";
  return {text, "", 0};
}

CommandLineAnswer versionAnswer(std::span<const std::string_view> arguments) {
  if (std::optional<CommandLineAnswer> error = notAlone(arguments, "--version", "-V"))
    return *error;
  return {std::string("klasmata ") + programVersion +
              "\n"
              "Copyright (C) 2026 the klasmata developers\n"
              "License MIT <https://opensource.org/license/mit>: free to change and pass on;\n"
              "there is NO WARRANTY.\n",
          "", 0};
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
  if (!validDenominator(value)) return std::nullopt;
  return value;
}

/// `--summary B` (or `--summary=B`), with `--csv` before or after it: the
/// table or the CSV.
CommandLineAnswer summaryAnswer(std::span<const std::string_view> arguments) {
  std::optional<std::string_view> denominator;
  bool named = false;
  bool csv = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (argument == "--summary" && !named) {
      named = true;
      if (i + 1 < arguments.size()) denominator = arguments[++i];
    } else if (argument.starts_with("--summary=") && !named) {
      named = true;
      denominator = argument.substr(10);
    } else if (argument == "--csv" && !csv) {
      csv = true;
    } else {
      return usageError(argument);
    }
  }
  if (!denominator)
    return {"",
            "klasmata: --summary needs one denominator B from 3 to 9999 "
            "(klasmata --help shows how to run it)\n",
            2};
  std::optional<int> b = summaryDenominator(*denominator);
  if (!b)
    return {"",
            "klasmata: --summary: '" + echoedText(*denominator) +
                "' is not a whole number from 3 to 9999\n",
            2};
  std::vector<RadixSummary> rows = summarizeRadixes(*b);
  return {csv ? summaryCsv(rows) : summaryTable(*b, rows), "", 0};
}

}  // namespace

std::optional<CommandLineAnswer> readCommandLine(std::span<const std::string_view> arguments) {
  if (arguments.empty()) return std::nullopt;
  // The option that the first argument naming one with an answer names
  // answers, given every argument.
  for (std::string_view argument : arguments) {
    for (const Option& option : options) {
      if (option.answer && names(argument, option)) return option.answer(arguments);
    }
  }
  return usageError(arguments[0]);
}

std::optional<int> answerCommandLine(int argc, const char* const argv[]) {
  std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
  std::optional<CommandLineAnswer> answer = readCommandLine(arguments);
  if (!answer) return std::nullopt;
  std::fputs(answer->error.c_str(), stderr);
  const std::string& out = answer->output;
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    std::fputs("klasmata: cannot write to standard output\n", stderr);
    return 1;
  }
  return answer->status;
}
