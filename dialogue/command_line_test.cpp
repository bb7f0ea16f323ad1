#include "dialogue/command_line.h"

#include <gtest/gtest.h>

#include <string>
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
  EXPECT_EQ(text.rfind("Usage: klasmata [OPTION]\n", 0), 0u) << text;
  // The GNU two-column list, the Greek line under each option.
  for (std::string_view line : {"\n  --help     display this help and exit\n"
                                "             δείχνει αυτή τη βοήθεια και τελειώνει\n",
                                "\n  --version  output version information and exit\n"
                                "             δείχνει την έκδοση και τελειώνει\n"})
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

TEST(CommandLine, AnythingElseIsAUsageErrorNamingTheFirstUnexpectedArgument) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view named;
  };
  const Case cases[] = {
      {{"-h"}, "-h"},
      {{"--Help"}, "--Help"},
      {{"help"}, "help"},
      {{""}, ""},
      {{"--"}, "--"},
      {{"--help", "--version"}, "--version"},
      {{"--version", "--help"}, "--help"},
      {{"--help", "--help"}, "--help"},
      {{"--version", "x"}, "x"},
      {{"x", "--help"}, "x"},
      {{"\x1b[2J\a"}, "?[2J?"},
      {{"a\x7f"}, "a?"},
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

}  // namespace
