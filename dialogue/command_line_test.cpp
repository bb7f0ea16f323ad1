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
  EXPECT_EQ(text.rfind("Usage: klasmata [OPTION]\n       klasmata --summary B [--csv]\n", 0), 0u)
      << text;
  // The GNU two-column list, the Greek line under each option.
  for (std::string_view line :
       {"\n  -h, --help       display this help and exit\n"
        "                   δείχνει αυτή τη βοήθεια και τελειώνει\n",
        "\n  -V, --version    output version information and exit\n"
        "                   δείχνει την έκδοση και τελειώνει\n",
        "\n      --summary B  print a summary of B in every radix and exit\n"})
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

}  // namespace
