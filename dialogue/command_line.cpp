#include "dialogue/command_line.h"

#include "dialogue/echoed_text.h"
#include "expansion/period_finder.h"
#include "expansion/summary.h"
#include "expansion/worked_division.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// The header's extern declaration gives these constants external linkage; a namespace-scope const
// would otherwise be private to this source file.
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
CommandLineAnswer divideAnswer(std::span<const std::string_view> arguments);

constexpr Option options[] = {
    {"--help", "-h", "", "display this help and exit", "δείχνει αυτή τη βοήθεια και τελειώνει",
     helpAnswer},
    {"--version", "-V", "", "output version information and exit",
     "δείχνει την έκδοση και τελειώνει", versionAnswer},
    {"--summary", "", "B", "print a summary of B in every radix and exit",
     "τυπώνει μια σύνοψη του Β σε κάθε βάση και τελειώνει", summaryAnswer},
    {"--divide", "", "N/B", "print the long division of N/B step by step and exit",
     "τυπώνει τη διαίρεση του Ν/Β βήμα βήμα και τελειώνει", divideAnswer},
    // Its answer is the division's, which refuses it without --divide.
    {"--radix", "", "R", "with --divide: in radix R, 2 to 10 (10 if not given)",
     "με το --divide: στη βάση R, 2 έως 10 (10 αν δεν δοθεί)", divideAnswer},
    {"--csv", "", "", "with --summary or --divide: print it as CSV",
     "με το --summary ή το --divide: τυπώνει ως CSV", nullptr},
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
          2, std::nullopt};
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

constexpr std::string_view divideText =
    "Long division / Διαίρεση: --divide N/B works N/B out step by step in radix R\n"
    "(--radix R, 10 if not given): each step's remainder times R, the digit and\n"
    "the remainder after, the remainder that comes back marked, then the\n"
    "expansion with its period in parentheses; --csv prints the steps as CSV:\n"
    "  klasmata --divide 1/7\n"
    "  klasmata --divide 1/12 --radix 2 --csv > 1_12.csv\n"
    "\n";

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
      "       klasmata --summary B [--csv]\n"
      "       klasmata --divide N/B [--radix R] [--csv]\n";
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
  text += divideText;
  text += keysAndFilesText;
  text += std::string("Report bugs to: ") + bugReportAddress + "\n";
  text += std::string("Αναφορές σφαλμάτων: ") + bugReportAddress + "\n";
  return {text, "", 0, std::nullopt};
}

CommandLineAnswer versionAnswer(std::span<const std::string_view> arguments) {
  if (std::optional<CommandLineAnswer> error = notAlone(arguments, "--version", "-V"))
    return *error;
  return {std::string("klasmata ") + programVersion +
              "\n"
              "Copyright (C) 2026 the klasmata developers\n"
              "License MIT <https://opensource.org/license/mit>: free to change and pass on;\n"
              "there is NO WARRANTY.\n",
          "", 0, std::nullopt};
}

/// Whether `text` is a whole number in plain decimal digits "0" .. "9",
/// nothing else.
bool decimalDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// The value of `text` in decimal digits, of at most `most` of them (as many
/// as the results files' names give the number: four for B, two for the
/// radix); nothing for any other text.
std::optional<int> wholeNumber(std::string_view text, std::size_t most) {
  if (!decimalDigits(text) || text.size() > most) return std::nullopt;
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

/// The denominator of --summary: a whole number from 3 to 9999 in decimal
/// digits, nothing else.
std::optional<int> summaryDenominator(std::string_view text) {
  std::optional<int> value = wholeNumber(text, 4);
  if (!value || !validDenominator(*value)) return std::nullopt;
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
            2, std::nullopt};
  std::optional<int> b = summaryDenominator(*denominator);
  if (!b)
    return {"",
            "klasmata: --summary: '" + echoedText(*denominator) +
                "' is not a whole number from 3 to 9999\n",
            2, std::nullopt};
  std::vector<RadixSummary> rows = summarizeRadixes(*b);
  return {csv ? summaryCsv(rows) : summaryTable(*b, rows), "", 0, std::nullopt};
}

/// A refusal of --divide: the line in Greek and the line in English.
CommandLineAnswer divideRefusal(const std::string& greek, const std::string& english) {
  return {"", "klasmata: " + greek + "\n" + "klasmata: " + english + "\n", 2, std::nullopt};
}

/// "'text'", echoed as every argument is.
std::string quoted(std::string_view text) {
  return "'" + echoedText(text) + "'";
}

/// A range in words: "από 3 έως 9999" and "from 3 to 9999".
struct Range {
  std::string greek;
  std::string english;
};
Range range(int lowest, const std::string& highest) {
  return {"από " + std::to_string(lowest) + " έως " + highest,
          "from " + std::to_string(lowest) + " to " + highest};
}

/// The radix of --divide when --radix is not given.
constexpr int defaultRadix = 10;

/// `--divide N/B` (or `--divide=N/B`), `--radix R` (or `--radix=R`) and
/// `--csv`, each once, in any order: the division asked for, or the refusal
/// naming the part that is wrong.
CommandLineAnswer divideAnswer(std::span<const std::string_view> arguments) {
  if (std::none_of(arguments.begin(), arguments.end(), [](std::string_view argument) {
        return argument == "--divide" || argument.starts_with("--divide=");
      }))
    return divideRefusal("το --radix πάει μόνο μαζί με το --divide Ν/Β",
                         "--radix goes only with --divide N/B");
  std::optional<std::string_view> fraction;
  std::optional<std::string_view> radix;
  bool divideNamed = false;
  bool radixNamed = false;
  bool csv = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (argument == "--divide" && !divideNamed) {
      divideNamed = true;
      if (i + 1 < arguments.size()) fraction = arguments[++i];
    } else if (argument.starts_with("--divide=") && !divideNamed) {
      divideNamed = true;
      fraction = argument.substr(9);
    } else if (argument == "--radix" && !radixNamed) {
      radixNamed = true;
      if (i + 1 < arguments.size()) radix = arguments[++i];
    } else if (argument.starts_with("--radix=") && !radixNamed) {
      radixNamed = true;
      radix = argument.substr(8);
    } else if (argument == "--csv" && !csv) {
      csv = true;
    } else {
      return divideRefusal("--divide: περιττό όρισμα " + quoted(argument) +
                               " (το klasmata --help δείχνει πώς τρέχει)",
                           "--divide: unexpected argument " + quoted(argument) +
                               " (klasmata --help shows how to run it)");
    }
  }
  const Range denominators = range(lowestDenominator, std::to_string(highestDenominator));
  const Range radixes = range(lowestRadix, std::to_string(highestRadix));
  const std::string parts = "Β " + denominators.greek + ", Ν από 1 έως Β − 1";
  const std::string partsInEnglish = "B " + denominators.english + ", N from 1 to B − 1";
  if (!fraction)
    return divideRefusal("το --divide θέλει ένα κλάσμα Ν/Β (" + parts + ")",
                         "--divide needs one fraction N/B (" + partsInEnglish + ")");
  const std::size_t slash = fraction->find('/');
  const std::string_view top = fraction->substr(0, slash);
  const std::string_view bottom =
      slash == std::string_view::npos ? std::string_view() : fraction->substr(slash + 1);
  if (!decimalDigits(top) || !decimalDigits(bottom))
    return divideRefusal("--divide: το " + quoted(*fraction) +
                             " δεν είναι κλάσμα Ν/Β δύο ακεραίων με τα ψηφία 0 έως 9 (" + parts +
                             ")",
                         "--divide: " + quoted(*fraction) +
                             " is not a fraction N/B of two whole numbers in the digits 0 to 9 (" +
                             partsInEnglish + ")");
  std::optional<int> b = wholeNumber(bottom, 4);
  if (!b || !validDenominator(*b))
    return divideRefusal(
        "--divide: ο παρονομαστής Β " + quoted(bottom) + " δεν είναι " + denominators.greek,
        "--divide: the denominator B " + quoted(bottom) + " is not " + denominators.english);
  std::optional<int> n = wholeNumber(top, 4);
  if (!n || *n < 1 || *n >= *b) {
    const Range numerators = range(1, "Β − 1 = " + std::to_string(*b - 1));
    return divideRefusal(
        "--divide: ο αριθμητής Ν " + quoted(top) + " δεν είναι " + numerators.greek,
        "--divide: the numerator N " + quoted(top) + " is not " +
            range(1, "B − 1 = " + std::to_string(*b - 1)).english);
  }
  if (radixNamed && !radix)
    return divideRefusal("το --radix θέλει μια βάση R " + radixes.greek,
                         "--radix needs one radix R " + radixes.english);
  std::optional<int> r = radix ? wholeNumber(*radix, 2) : std::optional<int>(defaultRadix);
  if (!r || !validRadix(*r))
    return divideRefusal("--radix: η βάση R " + quoted(*radix) + " δεν είναι " + radixes.greek,
                         "--radix: the radix R " + quoted(*radix) + " is not " + radixes.english);
  return {"", "", 0, DivisionAsked{*n, *b, *r, csv}};
}

}  // namespace

std::optional<CommandLineAnswer> readCommandLine(std::span<const std::string_view> arguments) {
  if (arguments.empty()) return std::nullopt;
  // The option that the first argument naming one with an answer names
  // answers, given every argument.
  for (std::string_view argument : arguments) {
    for (const Option& option : options) {
      // --csv has no function and is passed over, so --csv --summary 7 goes on to summaryAnswer.
      // For x --help the second argument matches, and notAlone then reports x.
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
  bool written = true;
  auto write = [&](std::string_view text) {
    written = written && std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  };
  write(answer->output);
  if (const std::optional<DivisionAsked>& asked = answer->division) {
    const WorkedDivision division =
        workDivision(asked->numerator, asked->denominator, asked->radix);
    if (asked->csv) {
      divisionCsvLines(division, write);
    } else {
      divisionTextLines(division, write);
    }
  }
  if (!written || std::fflush(stdout) != 0) {
    std::fputs("klasmata: cannot write to standard output\n", stderr);
    return 1;
  }
  return answer->status;
}
