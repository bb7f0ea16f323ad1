#include "console/number_forms.h"

#include "console/run_errors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

/// A finite value as decimal digits: value = 0.digits × 10^pointAt, with the
/// sign apart. The digits carry no trailing zeros (zero is the one digit "0").
struct DecimalDigits {
  bool negative = false;
  std::string digits = "0";
  /// The number of digits in front of the decimal point (may be 0 or below,
  /// or beyond the digits, which then stand for zeros).
  int pointAt = 1;
  bool exponentForm = false;
  /// The decimal exponent of the first digit (for the exponent form).
  int exponent = 0;
};

constexpr long double wholeLimit = 1e16L;

/// The digits of a finite value: exact for whole numbers below 10^16, else
/// rounded to 16 significant digits (nearest, ties to even).
DecimalDigits decimalDigits(Working value) {
  DecimalDigits result;
  if (value == 0 || std::fpclassify(value) == FP_SUBNORMAL) return result;
  result.negative = std::signbit(value);
  Working magnitude = std::fabs(value);
  if (magnitude < wholeLimit && magnitude == std::truncl(magnitude)) {
    result.digits = std::to_string(static_cast<unsigned long long>(magnitude));
    result.pointAt = static_cast<int>(result.digits.size());
    return result;
  }
  // "d.ddddddddddddddde±x": the C library converts from the exact binary value,
  // rounding to nearest with ties to even.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15Le", magnitude);
  std::string text = buffer;
  std::size_t e = text.find('e');
  std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
  int exponent = std::atoi(text.c_str() + e + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  result.digits = digits;
  result.exponent = exponent;
  result.pointAt = exponent + 1;
  // The digits after the point in fixed form would be 15 - exponent.
  result.exponentForm = exponent >= 16 || 15 - exponent > 16;
  return result;
}

/// The digits of step one as text, without the sign position.
std::string digitText(const DecimalDigits& d) {
  if (d.exponentForm) {
    std::string text = d.digits.substr(0, 1);
    if (d.digits.size() > 1) text.append(1, '.').append(d.digits, 1);
    std::string power = std::to_string(std::abs(d.exponent));
    while (power.size() < 3) power.insert(0, 1, '0');
    return text + "E" + (d.exponent < 0 ? "-" : "+") + power;
  }
  int length = static_cast<int>(d.digits.size());
  if (d.pointAt >= length) return d.digits + std::string(std::size_t(d.pointAt - length), '0');
  if (d.pointAt <= 0)
    return std::string(1, '.').append(std::size_t(-d.pointAt), '0').append(d.digits);
  std::size_t point = static_cast<std::size_t>(d.pointAt);
  return d.digits.substr(0, point).append(1, '.').append(d.digits, point);
}

/// A whole value below 10^16 in magnitude: the numbers the program writes
/// most (counts, positions, names), formed without the general digits.
struct WholeValue {
  bool negative = false;  ///< below zero (negative zero is zero)
  unsigned long long magnitude = 0;
};

std::optional<WholeValue> wholeValue(Working value) {
  const Working size = std::fabs(value);
  if (!(size < wholeLimit)) return std::nullopt;
  // Through a double where it holds the value exactly, as it holds every
  // count the program writes: turning a long double into an integer is many
  // times slower than turning a double into one.
  unsigned long long magnitude;
  if (const double near = static_cast<double>(size); static_cast<Working>(near) == size) {
    magnitude = static_cast<unsigned long long>(static_cast<std::int64_t>(near));
    if (static_cast<double>(magnitude) != near) return std::nullopt;
  } else {
    magnitude = static_cast<unsigned long long>(size);
    if (static_cast<Working>(magnitude) != size) return std::nullopt;
  }
  return WholeValue{magnitude != 0 && std::signbit(value), magnitude};
}

/// A whole value from 0 to 9999, as nearly every number the program writes
/// is (a numerator, the denominator, a period length): told apart with one
/// conversion through a double and one comparison back.
std::optional<unsigned> smallWhole(Working value) {
  if (!(value >= 0 && value <= 9999)) return std::nullopt;
  const auto whole = static_cast<unsigned>(static_cast<double>(value));
  if (static_cast<Working>(whole) != value) return std::nullopt;
  return whole;
}

/// The digits of a small whole value, written so that they end at `end`;
/// returns where they start.
char* smallDigits(unsigned value, char* end) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

/// Room for a sign, the 16 digits and a space.
constexpr std::size_t wholeTextRoom = 18;

/// The sign ("-" only when negative) and digits of `whole`, written so that
/// they end at `end`; returns where they start.
char* wholeDigits(const WholeValue& whole, char* end) {
  unsigned long long rest = whole.magnitude;
  do {
    *--end = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (whole.negative) *--end = '-';
  return end;
}

DecimalDigits checkedDigits(Working value, std::source_location where) {
  if (!std::isfinite(value)) raiseRunTimeError(error_number::integerOverflow, where);
  return decimalDigits(value);
}

Text printText(const DecimalDigits& d) {
  return std::string(1, d.negative ? '-' : ' ').append(digitText(d)).append(1, ' ');
}

}  // namespace

Text printForm(Working value, std::source_location where) {
  if (const std::optional<unsigned> small = smallWhole(value)) {
    char text[6];
    text[5] = ' ';
    char* start = smallDigits(*small, text + 5);
    *--start = ' ';
    return Text(start, text + 6);
  }
  if (const std::optional<WholeValue> whole = wholeValue(value)) {
    char text[wholeTextRoom];
    char* end = text + wholeTextRoom;
    *--end = ' ';
    char* start = wholeDigits(*whole, end);
    if (!whole->negative) *--start = ' ';
    return Text(start, text + wholeTextRoom);
  }
  return printText(checkedDigits(value, where));
}

Text signedForm(Working value, std::source_location where) {
  Text text = printForm(value, where);
  text.pop_back();
  return text;
}

Text fieldForm4(Working value, std::source_location where) {
  if (const std::optional<unsigned> small = smallWhole(value)) {
    char text[4] = {' ', ' ', ' ', ' '};
    smallDigits(*small, text + 4);
    return Text(text, 4);
  }
  if (const std::optional<WholeValue> whole = wholeValue(value)) {
    // The field's four columns end where the digits end; spaces before them.
    char text[wholeTextRoom + 1];
    char* end = text + wholeTextRoom;
    std::fill(end - 4, end, ' ');
    char* start = wholeDigits(*whole, end);
    if (end - start <= 4) return Text(end - 4, end);
    *end++ = ' ';
    *--start = '%';
    return Text(start, end);
  }
  DecimalDigits d = checkedDigits(value, where);
  int length = static_cast<int>(d.digits.size());
  std::string whole;
  char firstFraction = '0';
  if (d.pointAt >= length) {
    whole = d.digits + std::string(std::size_t(d.pointAt - length), '0');
  } else if (d.pointAt > 0) {
    whole = d.digits.substr(0, std::size_t(d.pointAt));
    firstFraction = d.digits[std::size_t(d.pointAt)];
  } else if (d.pointAt == 0) {
    firstFraction = d.digits[0];
  }
  if (firstFraction >= '5') {
    std::size_t at = whole.size();
    while (at > 0 && whole[at - 1] == '9') whole[--at] = '0';
    if (at == 0) {
      whole.insert(0, 1, '1');
    } else {
      ++whole[at - 1];
    }
  }
  if (whole.empty()) whole.push_back('0');
  if (d.negative) whole.insert(0, 1, '-');
  if (whole.size() > 4) {
    Text overflow = printText(d);
    if (overflow.front() == ' ') overflow.erase(0, 1);
    return overflow.insert(0, 1, '%');
  }
  return std::string(4 - whole.size(), ' ') + whole;
}
