// For tests: the bytes a complete results file must hold, built from each
// fraction's values as the file format spells them.
#pragma once

#include "tests/support/screen_text.h"

#include <string>
#include <vector>

namespace support {

/// One fraction's record in a results file: its period length (0 when it
/// terminates), its digits and its rotation positions.
struct Record {
  int n;
  int periodLength;
  std::string digits;
  std::vector<int> positions;
};

/// `value` right-aligned in four columns.
inline std::string field4(int value) {
  std::string digits = std::to_string(value);
  return std::string(digits.size() < 4 ? 4 - digits.size() : 0, ' ') + digits;
}

/// The bytes a complete results file of denominator B in `radix` holds.
inline std::string resultsFile(int radix, int denominator, const std::vector<Record>& records) {
  std::string utf8 = "ΒΑΣΗ ΑΡΙΘΜΗΣΗΣ: " + std::to_string(radix) + " \r\n";
  for (const Record& record : records) {
    utf8 += "\r\nΚΛΑΣΜΑ = " + field4(record.n) + "/" + field4(denominator) + "\r\n";
    utf8 += "Πλήθος ψηφίων περιόδου " +
            (record.periodLength == 0 ? std::string("   1") : field4(record.periodLength)) + "\r\n";
    utf8 += "ΑΚΟΛΟΥΘΟΥΝ ΤΑ ΜΕΤΑ ΤΗΝ ΥΠΟΔΙΑΣΤΟΛΗ ΨΗΦΙΑ :\r\n" + record.digits + "\r\n";
    for (int position : record.positions)
      utf8 += "Η περίοδος αυτού του κλάσματος αρχίζει από τη θέση " + std::to_string(position) +
              " \r\nτης περιόδου του 1ου κλάσματος\r\n";
  }
  return cp737Of(utf8);
}

}  // namespace support
