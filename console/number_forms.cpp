#include "console/number_forms.h"

#include "console/run_errors.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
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

DecimalDigits checkedDigits(Working value, std::source_location where) {
  if (!std::isfinite(value)) raiseRunTimeError(error_number::integerOverflow, where);
  return decimalDigits(value);
}

Text printText(const DecimalDigits& d) {
  return std::string(1, d.negative ? '-' : ' ').append(digitText(d)).append(1, ' ');
}

}  // namespace

Text printForm(Working value, std::source_location where) {
  return printText(checkedDigits(value, where));
}

Text signedForm(Working value, std::source_location where) {
  Text text = printForm(value, where);
  text.pop_back();
  return text;
}

Text fieldForm4(Working value, std::source_location where) {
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
