#include "console/run_errors.h"

#include <cstddef>

namespace {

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

}  // namespace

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
