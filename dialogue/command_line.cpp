#include "dialogue/command_line.h"

#include <algorithm>
#include <cstdio>
#include <vector>

const char* const programVersion = KLASMATA_VERSION;
const char* const bugReportAddress = KLASMATA_BUG_ADDRESS;

namespace {

/// One option: its name, what it does in English and in Greek for the help,
/// and its answer, given every argument of the command line.
struct Option {
  std::string_view name;
  std::string_view english;
  std::string_view greek;
  CommandLineAnswer (*answer)(std::span<const std::string_view> arguments);
};

CommandLineAnswer helpAnswer(std::span<const std::string_view> arguments);
CommandLineAnswer versionAnswer(std::span<const std::string_view> arguments);

constexpr Option options[] = {
    {"--help", "display this help and exit", "δείχνει αυτή τη βοήθεια και τελειώνει", helpAnswer},
    {"--version", "output version information and exit", "δείχνει την έκδοση και τελειώνει",
     versionAnswer},
};

/// The argument as it may be shown on a terminal: control bytes become '?'.
std::string printable(std::string_view argument) {
  std::string shown(argument);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return shown;
}

CommandLineAnswer usageError(std::string_view unexpected) {
  return {"",
          "klasmata: unexpected argument '" + printable(unexpected) +
              "' (klasmata --help shows how to run it)\n",
          2};
}

/// For an option that stands alone: nothing when it does, otherwise the
/// usage error for the first argument that is not the option (or for its
/// second mention).
std::optional<CommandLineAnswer> notAlone(std::span<const std::string_view> arguments,
                                          std::string_view name) {
  if (arguments.size() == 1) return std::nullopt;
  for (std::string_view argument : arguments) {
    if (argument != name) return usageError(argument);
  }
  return usageError(arguments[1]);
}

constexpr std::string_view aboutText =
    "A teaching program, in Greek, about the periodic expansions of fractions:\n"
    "for a denominator B from 3 to 9999 it expands every n/B in the radixes 2\n"
    "to 10, shows the period lengths and writes one results file per radix.\n"
    "Εκπαιδευτικό πρόγραμμα για τα περιοδικά αναπτύγματα των κλασμάτων: για\n"
    "παρονομαστή Β από 3 έως 9999 αναπτύσσει κάθε ν/Β στις βάσεις 2 έως 10.\n"
    "With no option it runs in this terminal / Χωρίς επιλογή τρέχει στο τερματικό.\n";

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
  if (std::optional<CommandLineAnswer> error = notAlone(arguments, "--help")) return *error;
  std::size_t width = 0;
  for (const Option& option : options) width = std::max(width, option.name.size());
  std::string text = "Usage: klasmata [OPTION]\n";
  text += aboutText;
  text += "\nOptions / Επιλογές:\n";
  for (const Option& option : options) {
    std::string column = "  " + std::string(option.name);
    column.resize(width + 4, ' ');
    text += column + std::string(option.english) + "\n";
    text += std::string(width + 4, ' ') + std::string(option.greek) + "\n";
  }
  text += "\n";
  text += keysAndFilesText;
  text += std::string("Report bugs to: ") + bugReportAddress + "\n";
  text += std::string("Αναφορές σφαλμάτων: ") + bugReportAddress + "\n";
  return {text, "", 0};
}

CommandLineAnswer versionAnswer(std::span<const std::string_view> arguments) {
  if (std::optional<CommandLineAnswer> error = notAlone(arguments, "--version")) return *error;
  return {std::string("klasmata ") + programVersion +
              "\n"
              "Copyright (C) 2026 the klasmata developers\n"
              "License MIT <https://opensource.org/license/mit>: free to change and pass on;\n"
              "there is NO WARRANTY.\n",
          "", 0};
}

}  // namespace

std::optional<CommandLineAnswer> readCommandLine(std::span<const std::string_view> arguments) {
  if (arguments.empty()) return std::nullopt;
  // The option that the first argument naming one names answers.
  for (std::string_view argument : arguments) {
    for (const Option& option : options) {
      if (argument == option.name) return option.answer(arguments);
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
