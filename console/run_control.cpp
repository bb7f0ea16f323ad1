#include "console/run_control.h"

#include "platform/platform.h"

#include <string_view>

namespace {

/// The program's source files that raise errors; a place is numbered by its
/// file's index here and its line.
constexpr std::string_view placeFiles[] = {
    "",  // any other file
    "console/numeric_rules.cpp",
    "console/numeric_rules.h",
    "console/number_forms.cpp",
    "console/text_console.cpp",
    "console/line_entry.cpp",
    "console/text_files.cpp",
    "console/run_control.cpp",
    "expansion/period_finder.cpp",
    "expansion/results_file.cpp",
    "dialogue/run_driver.cpp",
    "dialogue/opening_screens.cpp",
};

}  // namespace

std::uint16_t errorPosition(std::source_location where) {
  std::string_view file = where.file_name();
  unsigned index = 0;
  for (unsigned i = 1; i < std::size(placeFiles); ++i) {
    if (file.ends_with(placeFiles[i])) index = i;
  }
  return static_cast<std::uint16_t>(index * 4096 + where.line() % 4096);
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
