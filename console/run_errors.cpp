#include "console/run_errors.h"

#include "platform/platform.h"

#include <array>
#include <cstddef>

namespace {

/// Each program source's number, given by hand and never changed: a new
/// source takes the next number that no source has had, so that adding or
/// removing a file moves no other position. A place's position is its
/// source's number times 1000 plus its line (line 117 of number 6 is 6117);
/// a place in any other file has number 0. Sources keep under 1000 lines,
/// and the numbers stay under 66 so that positions stay under 65536
/// (run_errors_test.cpp checks this table against the sources).
struct NumberedSource {
  unsigned number;
  std::string_view path;
};

constexpr NumberedSource numberedSources[] = {
    {1, "console/line_entry.cpp"},       {2, "console/number_forms.cpp"},
    {3, "console/numeric_rules.cpp"},    {4, "console/run_control.cpp"},
    {5, "console/text_console.cpp"},     {6, "console/text_files.cpp"},
    {7, "dialogue/command_line.cpp"},    {8, "dialogue/main.cpp"},
    {9, "dialogue/opening_screens.cpp"}, {10, "dialogue/run_driver.cpp"},
    {11, "expansion/period_finder.cpp"}, {12, "expansion/results_file.cpp"},
    {13, "console/run_errors.cpp"},      {14, "expansion/summary.cpp"},
    {15, "dialogue/page_summary.cpp"},   {16, "console/file_names.cpp"},
};

constexpr unsigned linesPerSource = 1000;

constexpr bool numbersFit() {
  for (std::size_t i = 0; i < std::size(numberedSources); ++i) {
    const unsigned number = numberedSources[i].number;
    if (number == 0 || (number + 1) * linesPerSource > 65536) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (numberedSources[j].number == number) return false;
  }
  return true;
}
static_assert(numbersFit(), "each source a number of its own, 1 .. 64");

constexpr auto sourcePaths = [] {
  std::array<std::string_view, std::size(numberedSources)> paths{};
  for (std::size_t i = 0; i < paths.size(); ++i) paths[i] = numberedSources[i].path;
  return paths;
}();

}  // namespace

std::span<const std::string_view> programSources() {
  return sourcePaths;
}

unsigned sourceNumber(std::string_view path) {
  for (const NumberedSource& source : numberedSources) {
    const std::string_view name = source.path;
    if (path.ends_with(name) &&
        (path.size() == name.size() || path[path.size() - name.size() - 1] == '/'))
      return source.number;
  }
  return 0;
}

ErrorPosition errorPosition(std::source_location where) {
  return static_cast<ErrorPosition>(sourceNumber(where.file_name()) * linesPerSource +
                                    where.line() % linesPerSource);
}

void raiseRunTimeError(int number, std::source_location where) {
  throw RunTimeError{number, errorPosition(where)};
}

void checkBreakRequest() {
  if (platform::breakRequested()) {
    platform::discardTypeAhead();
    throw BreakRequest{};
  }
}
