#include "dialogue/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::optional<CommandLineAnswer> read(std::vector<std::string_view> arguments) {
  return readCommandLine(arguments);
}

TEST(CommandLine, NoArgumentIsARun) {
  EXPECT_FALSE(read({}).has_value());
}

TEST(CommandLine, HelpIsTheUsageTheOptionsAndWhereBugsGo) {
  std::optional<CommandLineAnswer> answer = read({"--help"});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 0);
  EXPECT_EQ(answer->error, "");
  const std::string& text = answer->output;
  EXPECT_EQ(text.rfind("Usage: klasmata [OPTION]\n"
                       "       klasmata --summary B [--csv]\n"
                       "       klasmata --divide N/B [--radix R] [--csv]\n",
                       0),
            0u)
      << text;
  // The GNU two-column list, the Greek line under each option.
  for (std::string_view line :
       {"\n  -h, --help        display this help and exit\n"
        "                    δείχνει αυτή τη βοήθεια και τελειώνει\n",
        "\n  -V, --version     output version information and exit\n"
        "                    δείχνει την έκδοση και τελειώνει\n",
        "\n      --summary B   print a summary of B in every radix and exit\n",
        "\n      --divide N/B  print the long division of N/B step by step and exit\n",
        "\n      --radix R     with --divide: in radix R, 2 to 10 (10 if not given)\n",
        "\n  klasmata --divide 1/7\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  std::string address = bugReportAddress;
  EXPECT_NE(text.find("\nReport bugs to: " + address + "\nΑναφορές σφαλμάτων: " + address + "\n"),
            std::string::npos);
  EXPECT_EQ(text.substr(text.size() - address.size() - 1), address + "\n");
}

TEST(CommandLine, VersionIsTheVersionTheCopyrightAndTheLicence) {
  std::optional<CommandLineAnswer> answer = read({"--version"});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 0);
  EXPECT_EQ(answer->error, "");
  std::string first = std::string("klasmata ") + programVersion + "\n";
  ASSERT_EQ(answer->output.rfind(first, 0), 0u) << answer->output;
  std::string rest = answer->output.substr(first.size());
  EXPECT_EQ(rest.rfind("Copyright (C) 2026 the klasmata developers\nLicense MIT ", 0), 0u) << rest;
}

TEST(CommandLine, DashHAndDashCapitalVAreTheShortFormsOfHelpAndVersion) {
  for (auto [shortForm, longForm] : {std::pair{"-h", "--help"}, std::pair{"-V", "--version"}}) {
    std::optional<CommandLineAnswer> answer = read({shortForm});
    ASSERT_TRUE(answer) << shortForm;
    EXPECT_EQ(answer->status, 0) << shortForm;
    EXPECT_EQ(answer->output, read({longForm})->output) << shortForm;
  }
}

TEST(CommandLine, AnythingElseIsAUsageErrorNamingTheFirstUnexpectedArgument) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view named;
  };
  const Case cases[] = {
      {{"-H"}, "-H"},
      {{"-v"}, "-v"},
      {{"-hV"}, "-hV"},
      {{"-h", "-V"}, "-V"},
      {{"-h", "--help"}, "--help"},
      {{"-V", "x"}, "x"},
      {{"--Help"}, "--Help"},
      {{"help"}, "help"},
      {{""}, ""},
      {{"--"}, "--"},
      {{"--help", "--version"}, "--version"},
      {{"--version", "--help"}, "--help"},
      {{"--help", "--help"}, "--help"},
      {{"--version", "x"}, "x"},
      {{"x", "--help"}, "x"},
      // What a terminal would act on is echoed as '?' (echoedText).
      {{"\x1b[2J\a"}, "?[2J?"},
      {{"a\x1f"}, "a?"},
      {{"a\x7f"}, "a?"},
      {{"\xc2\x9b"
        "2J"},
       "?2J"},
      {{"\xe2\x80\xae"
        "txt"},
       "?txt"},
      {{"\xf6\x80\x80\x80"
        "x"},
       "????x"},
      {{"--help=x"}, "--help=x"},
      {{"--csv"}, "--csv"},
      {{"--csv", "--help"}, "--csv"},
      {{"--help", "--summary", "7"}, "--summary"},
      {{"--summary", "7", "--help"}, "--help"},
      {{"--summary", "7", "--csv", "--csv"}, "--csv"},
  };
  for (const Case& c : cases) {
    std::optional<CommandLineAnswer> answer = read(c.arguments);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 2);
    EXPECT_EQ(answer->output, "");
    EXPECT_EQ(answer->error, "klasmata: unexpected argument '" + std::string(c.named) +
                                 "' (klasmata --help shows how to run it)\n");
  }
}

TEST(CommandLine, SummaryTakesItsDenominatorEitherWayAndCsvBeforeOrAfter) {
  std::optional<CommandLineAnswer> table = read({"--summary", "7"});
  ASSERT_TRUE(table);
  EXPECT_EQ(table->status, 0);
  EXPECT_EQ(table->error, "");
  EXPECT_EQ(read({"--summary=7"})->output, table->output);
  EXPECT_EQ(read({"--summary", "0007"})->output, table->output);  // four digits, as in 0007_02.TXT
  std::optional<CommandLineAnswer> csv = read({"--summary", "7", "--csv"});
  ASSERT_TRUE(csv);
  EXPECT_EQ(
      csv->output.rfind("denominator,radix,period,preperiod,terminates,rotations,cycles\n", 0), 0u);
  for (std::vector<std::string_view> arguments :
       {std::vector<std::string_view>{"--csv", "--summary", "7"}, {"--summary=7", "--csv"}})
    EXPECT_EQ(read(arguments)->output, csv->output);
}

TEST(CommandLine, SummaryRefusesADenominatorNotWholeFrom3To9999) {
  struct Case {
    std::string_view denominator;
    std::string_view shown;
  };
  const Case cases[] = {
      {"2", "2"},
      {"10000", "10000"},
      {"00097", "00097"},  // in range, but more digits than the four of a results file's name
      {"7.5", "7.5"},
      {"-7", "-7"},
      {"", ""},
      {"1E3", "1E3"},
      {"007x", "007x"},
      {"97\x1f", "97?"},
      {"\xe2\x81\xa6"
       "97",
       "?97"},
  };
  for (const Case& c : cases) {
    std::optional<CommandLineAnswer> answer = read({"--summary", c.denominator});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 2) << c.denominator;
    EXPECT_EQ(answer->output, "") << c.denominator;
    EXPECT_EQ(answer->error, "klasmata: --summary: '" + std::string(c.shown) +
                                 "' is not a whole number from 3 to 9999\n");
  }
  std::optional<CommandLineAnswer> alone = read({"--summary"});
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->status, 2);
  EXPECT_NE(alone->error.find("--summary needs one denominator"), std::string::npos);
}

TEST(CommandLine, DivideTakesTheFractionTheRadixAndCsvInAnyOrder) {
  struct Case {
    std::vector<std::string_view> arguments;
    int numerator;
    int denominator;
    int radix;
    bool csv;
  };
  const Case cases[] = {
      {{"--divide", "1/7"}, 1, 7, 10, false},
      {{"--divide=1/12", "--radix", "2"}, 1, 12, 2, false},
      {{"--radix=3", "--csv", "--divide", "0005/0012"}, 5, 12, 3, true},
      {{"--csv", "--divide", "9998/9999", "--radix=10"}, 9998, 9999, 10, true},
      {{"--divide", "1/3", "--radix", "02"}, 1, 3, 2, false},
  };
  for (const Case& c : cases) {
    std::optional<CommandLineAnswer> answer = read(c.arguments);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 0) << answer->error;
    EXPECT_EQ(answer->error, "");
    EXPECT_EQ(answer->output, "");
    ASSERT_TRUE(answer->division);
    EXPECT_EQ(answer->division->numerator, c.numerator);
    EXPECT_EQ(answer->division->denominator, c.denominator);
    EXPECT_EQ(answer->division->radix, c.radix);
    EXPECT_EQ(answer->division->csv, c.csv);
  }
}

TEST(CommandLine, DivideRefusesEachBadPartInGreekAndEnglishNamingIt) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view greek;    // in the Greek line
    std::string_view english;  // in the English line
  };
  const std::string_view notAFraction = "is not a fraction N/B";
  const std::string_view notAFractionInGreek = "δεν είναι κλάσμα Ν/Β";
  const Case cases[] = {
      // N outside 1 .. B - 1, B and R outside their bounds.
      {{"--divide", "0/7"},
       "αριθμητής Ν '0' δεν είναι από 1 έως Β − 1 = 6",
       "numerator N '0' is not from 1 to B − 1 = 6"},
      {{"--divide", "7/7"}, "αριθμητής Ν '7'", "numerator N '7' is not from 1 to B − 1 = 6"},
      {{"--divide", "10000/9999"}, "αριθμητής Ν '10000'", "numerator N '10000'"},
      {{"--divide", "1/2"},
       "παρονομαστής Β '2' δεν είναι από 3 έως 9999",
       "denominator B '2' is not from 3 to 9999"},
      {{"--divide", "1/10000"}, "παρονομαστής Β '10000'", "denominator B '10000'"},
      {{"--divide", "1/00007"}, "παρονομαστής Β '00007'", "denominator B '00007'"},
      {{"--divide", "1/7", "--radix", "1"},
       "--radix: η βάση R '1' δεν είναι από 2 έως 10",
       "--radix: the radix R '1' is not from 2 to 10"},
      {{"--divide", "1/7", "--radix=11"}, "η βάση R '11'", "the radix R '11'"},
      {{"--divide", "1/7", "--radix", "010"}, "η βάση R '010'", "the radix R '010'"},
      {{"--divide", "1/7", "--radix", "+2"}, "η βάση R '+2'", "the radix R '+2'"},
      {{"--divide", "1/7", "--radix", "２"}, "η βάση R '２'", "the radix R '２'"},
      {{"--divide", "1/7", "--radix"},
       "το --radix θέλει μια βάση R από 2 έως 10",
       "--radix needs one radix R from 2 to 10"},
      // Not a fraction N/B: no slash, a sign, spaces, other digits.
      {{"--divide", "17"}, notAFractionInGreek, notAFraction},
      {{"--divide", "1/7/2"}, notAFractionInGreek, notAFraction},
      {{"--divide", "/7"}, notAFractionInGreek, notAFraction},
      {{"--divide", "1/"}, notAFractionInGreek, notAFraction},
      {{"--divide", "-1/7"}, "'-1/7' δεν είναι κλάσμα", "'-1/7' is not a fraction"},
      {{"--divide", "+1/7"}, notAFractionInGreek, notAFraction},
      {{"--divide", "1/-7"}, notAFractionInGreek, notAFraction},
      {{"--divide", "1 /7"}, notAFractionInGreek, notAFraction},
      {{"--divide", " 1/7"}, notAFractionInGreek, notAFraction},
      {{"--divide", "1/7 "}, notAFractionInGreek, notAFraction},
      {{"--divide", "1.0/7"}, notAFractionInGreek, notAFraction},
      {{"--divide", "1e0/7"}, notAFractionInGreek, notAFraction},
      {{"--divide", "1⁄7"}, notAFractionInGreek, notAFraction},    // the fraction slash
      {{"--divide", "１/７"}, "'１/７'", "'１/７'"},               // full-width digits
      {{"--divide", "١/٧"}, notAFractionInGreek, notAFraction},    // Arabic-Indic digits
      {{"--divide", "αʹ/ζʹ"}, notAFractionInGreek, notAFraction},  // Greek numerals
      {{"--divide", "¹/₇"}, notAFractionInGreek, notAFraction},
      {{"--divide", "1/7\x1b[2J"}, "'1/7?[2J'", "'1/7?[2J'"},  // echoed safely
      {{"--divide", ""}, "'' δεν είναι κλάσμα", "'' is not a fraction"},
      {{"--divide"},
       "το --divide θέλει ένα κλάσμα Ν/Β (Β από 3 έως 9999, Ν από 1 έως Β − 1)",
       "--divide needs one fraction N/B (B from 3 to 9999, N from 1 to B − 1)"},
      // Extra arguments.
      {{"--divide", "1/7", "8"}, "περιττό όρισμα '8'", "unexpected argument '8'"},
      {{"--divide", "1/7", "--divide", "1/8"},
       "περιττό όρισμα '--divide'",
       "unexpected argument '--divide'"},
      {{"--divide", "1/7", "--radix", "2", "--radix", "3"}, "'--radix'", "'--radix'"},
      {{"--divide", "1/7", "--csv", "--csv"}, "'--csv'", "'--csv'"},
      {{"--divide", "1/7", "--summary", "7"}, "'--summary'", "'--summary'"},
      {{"--divide", "1/7", "--help"}, "'--help'", "'--help'"},
      // --radix without --divide.
      {{"--radix", "2"},
       "το --radix πάει μόνο μαζί με το --divide Ν/Β",
       "--radix goes only with --divide N/B"},
      {{"--csv", "--radix=2"}, "μόνο μαζί με το --divide", "only with --divide"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (std::string_view argument : c.arguments) shown += " [" + std::string(argument) + "]";
    SCOPED_TRACE(shown);
    std::optional<CommandLineAnswer> answer = read(c.arguments);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 2);
    EXPECT_EQ(answer->output, "");
    EXPECT_FALSE(answer->division);
    const std::string& error = answer->error;
    const std::size_t end = error.find('\n');
    ASSERT_NE(end, std::string::npos) << error;
    const std::string greek = error.substr(0, end + 1);
    const std::string english = error.substr(end + 1);
    EXPECT_TRUE(greek.starts_with("klasmata: ") && greek.find(c.greek) != std::string::npos)
        << greek;
    EXPECT_TRUE(english.starts_with("klasmata: ") && english.ends_with("\n") &&
                english.find('\n') == english.size() - 1 &&
                english.find(c.english) != std::string::npos)
        << english;
  }
}

}  // namespace
