// libFuzzer target: scanNumber on arbitrary bytes. Built and run by
// fuzz_test.sh with -fsanitize=fuzzer,address,undefined.
//
// Besides the sanitizers it checks that the scan never claims more bytes
// than it was given, that the value is finite, that the bytes it used decide
// the whole result (the same text cut after them scans the same), that a
// scan of nothing is 0, that an & form is a 16-bit integer, and that a
// decimal form that gives a value gives the decimal number the C library
// reads from the same bytes.

#include "console/line_entry.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fault(const char* what, std::string_view text) {
  std::fprintf(stderr, "scanNumber: %s; input of %zu bytes:", what, text.size());
  for (char byte : text) std::fprintf(stderr, " %02x", static_cast<unsigned char>(byte));
  std::fprintf(stderr, "\n");
  std::abort();
}

/// The decimal number of a decimal form, read by the C library: the exponent
/// letter D taken as E.
long double libraryValue(std::string_view form, std::size_t& consumed) {
  std::string copy(form);
  for (char& byte : copy)
    if (byte == 'D' || byte == 'd') byte = 'E';
  char* end = nullptr;
  const long double value = std::strtold(copy.c_str(), &end);
  consumed = static_cast<std::size_t>(end - copy.c_str());
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ScannedNumber scanned = scanNumber(text);

  if (scanned.used > text.size()) fault("more bytes used than given", text);
  if (!std::isfinite(scanned.value)) fault("the value is not finite", text);
  if (scanned.used == 0 && scanned.value != 0) fault("a value from no bytes", text);

  const std::string_view used = text.substr(0, scanned.used);
  const ScannedNumber again = scanNumber(used);
  if (again.used != scanned.used || again.value != scanned.value) {
    fault("the bytes after the number changed the result", text);
  }

  if (!used.empty() && used.front() == '&') {
    if (scanned.value != std::floor(scanned.value) || scanned.value < -32768 ||
        scanned.value > 32767) {
      fault("an & form outside the 16-bit integers", text);
    }
  } else if (scanned.value != 0) {
    std::size_t consumed = 0;
    const long double expected = libraryValue(used, consumed);
    if (consumed != used.size()) fault("a value from bytes that are no decimal number", text);
    if (std::fabs(scanned.value - expected) > std::fabs(expected) * 1e-17L) {
      fault("the value is not the decimal number", text);
    }
  }
  return 0;
}
