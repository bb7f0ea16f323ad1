#include "console/run_errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(RunErrors, APositionIsTheSourcesNumberTimes1000AndTheLine) {
  struct Case {
    const char* path;
    unsigned number;
  } cases[] = {
      {"console/text_files.cpp", 6},
      {"/home/someone/klasmata/console/text_files.cpp", 6},  // as the compiler may name it
      {"console/run_errors.cpp", 13},
      {"dialogue/main.cpp", 8},
      {"old_console/text_files.cpp", 0},  // another folder of the same ending
      {"console/run_errors_test.cpp", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(sourceNumber(c.path), c.number) << c.path;
  // A place in a file outside the program: its line alone.
  const std::source_location here = std::source_location::current();
  EXPECT_EQ(errorPosition(here), here.line());
}

// A source that reached line 1000 would share positions with the next
// number; each number stands for one file only.
TEST(RunErrors, EveryNumberedSourceIsThereAndShortEnoughForItsPositions) {
  namespace fs = std::filesystem;
  const fs::path root =
      fs::path(std::source_location::current().file_name()).parent_path().parent_path();
  for (const NumberedSource& numbered : numberedSources) {
    const std::string_view path = numbered.path;
    std::ifstream source(root / path);
    ASSERT_TRUE(source) << path << " is numbered but not there";
    int lines = 0;
    for (std::string line; std::getline(source, line);) ++lines;
    EXPECT_LT(lines, 1000) << path;
    EXPECT_NE(sourceNumber(path), 0u) << path;
  }
}

}  // namespace
