// The text forms in which numbers reach the screen, the results files and the
// file names.
#pragma once

#include "console/numeric_rules.h"
#include "platform/cp737.h"
#include "platform/source_location.h"

#include <array>
#include <cstdint>
#include <string_view>

/// A number's text form held in place, with no text of its own: the forms a
/// screen line and a results file's record write by the thousand. The
/// longest form, an exponent form with its sign, 16 digits, point, four
/// exponent digits and trailing space, takes 26 bytes.
struct NumberForm {
  std::array<char, 32> bytes{};
  std::uint8_t size = 0;
  std::string_view text() const { return {bytes.data(), size}; }
};

/// printForm(value), held in place.
NumberForm printFormOf(Working value, std::source_location where = std::source_location::current());

/// fieldForm4(value), held in place.
NumberForm fieldForm4Of(Working value,
                        std::source_location where = std::source_location::current());

/// printForm and fieldForm4 of a whole number, held in place: the same
/// forms, reached without a real value.
NumberForm wholePrintForm(int value);
NumberForm wholeField4(int value);

/// The sign position (a space, or "-"), the decimal digits, one space:
/// " 7 ", "-5 ", " 2.5 ", " 6.25E-002 ". A value that is not finite is
/// run-time error 6.
Text printForm(Working value, std::source_location where = std::source_location::current());

/// printForm without its trailing space: " 7", "-5".
Text signedForm(Working value, std::source_location where = std::source_location::current());

/// The value in the four-column field "####": right-aligned, rounded half away
/// from zero; "%" and the printForm text when it does not fit.
Text fieldForm4(Working value, std::source_location where = std::source_location::current());
