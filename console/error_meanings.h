// What each run-time error number means, in words, in Greek and English: for
// the line on standard error after the report (the report itself gives only
// the number).
#pragma once

#include <string_view>

/// The meaning of one error number, in UTF-8.
struct ErrorMeaning {
  std::string_view greek;
  std::string_view english;
};

/// The meaning of `number`; for a number the program never raises, a
/// run-time error of no known kind.
ErrorMeaning errorMeaning(int number);
