// Helpers of the tests that run the program, or parts of it, on the scripted
// host: screen rows as readable text, a fresh working folder, file contents.
#pragma once

#include "console/text_console.h"
#include "console/text_files.h"
#include "dialogue/opening_screens.h"
#include "dialogue/run_driver.h"
#include "platform/cp737.h"
#include "platform/platform.h"
#include "platform/scripted.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harness {

/// The code-page-737 bytes of a UTF-8 text, at run time; control codes such
/// as CR and LF pass unchanged.
inline std::string cp737Of(std::string_view utf8) {
  std::string bytes;
  std::string text(utf8);
  for (std::size_t at = 0; at < text.size();) {
    char32_t character = cp737::decodeUtf8(text.c_str(), at);
    int code = character < 32 ? static_cast<int>(character) : cp737::byteOf(character);
    if (code < 0) throw std::invalid_argument("not in code page 737");
    bytes.push_back(static_cast<char>(code));
  }
  return bytes;
}

/// The UTF-8 text of the glyphs of code-page-737 bytes.
inline std::string utf8Of(std::string_view bytes) {
  std::string out;
  for (char byte : bytes) {
    char32_t c = cp737::glyphs[static_cast<unsigned char>(byte)];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

/// The 80 characters of a screen row, as UTF-8.
inline std::string rowText(int row) {
  const platform::Screen& screen = scripted::screen();
  std::string bytes;
  for (const platform::Cell& cell : screen.cells[static_cast<std::size_t>(row - 1)])
    bytes.push_back(static_cast<char>(cell.character));
  return utf8Of(bytes);
}

/// A UTF-8 row text filled with spaces to 80 characters.
inline std::string padded(std::string_view utf8) {
  std::string bytes = cp737Of(utf8);
  if (bytes.size() < 80) bytes.append(80 - bytes.size(), ' ');
  return utf8Of(bytes);
}

/// True when every cell of the screen has attribute 7.
inline bool allLightGrey() {
  for (const auto& row : scripted::screen().cells)
    for (const platform::Cell& cell : row)
      if (cell.attribute != 7) return false;
  return true;
}

/// Rows first, first + 1, ... hold `rows`, cell for cell.
inline void expectRows(int first, const std::vector<std::string>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    int row = first + static_cast<int>(i);
    EXPECT_EQ(rowText(row), padded(rows[i])) << "row " << row;
  }
}

/// The whole screen shows the end of `transcript` (every row written since the
/// last clearing, its last one the cursor's row): the window of rows 1-24
/// scrolls, row 25 stays blank. With `lastRowAside` the cursor's row is left
/// for the caller to check.
inline void expectWindow(const std::vector<std::string>& transcript, bool lastRowAside = false) {
  std::size_t shown = transcript.size() < 24 ? transcript.size() : 24;
  std::vector<std::string> window(transcript.end() - static_cast<std::ptrdiff_t>(shown),
                                  transcript.end());
  window.resize(25, "");
  for (std::size_t i = 0; i < window.size(); ++i) {
    int row = static_cast<int>(i) + 1;
    if (lastRowAside && i + 1 == shown) continue;
    EXPECT_EQ(rowText(row), padded(window[i])) << "row " << row;
  }
  EXPECT_EQ(scripted::screen().cursorRow, static_cast<int>(shown));
  EXPECT_TRUE(allLightGrey());
}

/// The title screen as it waits at its prompt, rows 1 to 25 (the credit line
/// centred from column 25, the contact line from column 26).
inline std::vector<std::string> titleScreen() {
  std::vector<std::string> rows(25, "");
  const std::string wide(48, ' ');
  rows[5] = "        ΜΕΤΑΤΡΟΠΗ ΚΛΑΣΜΑΤΟΣ ΜΕ ΟΡΟΥΣ ΦΥΣΙΚΟΥΣ ΣΕ";
  rows[6] = wide + "ΔΥΑΔΙΚΗ,";
  rows[7] = wide + "ΤΡΙΑΔΙΚΗ,";
  rows[8] = wide + "ΤΕΤΡΑΔΙΚΗ,";
  rows[9] = rows[10] = rows[11] = wide + "...";
  rows[12] = wide + "ΔΕΚΑΔΙΚΗ ΣΕΙΡΑ";
  rows[17] = std::string(24, ' ') + utf8Of(creditLine);
  rows[18] = std::string(25, ' ') + utf8Of(contactLine);
  rows[20] = std::string(24, ' ') + "Πατήστε <ΕΝΤΕΡ> για συνέχιση ";
  return rows;
}

/// The theory screen as it waits at its prompt, rows 1 to 23.
inline std::vector<std::string> theoryScreen() {
  return {
      "Κάθε κλάσμα μετατρέπεται μονοσήμαντα σε σειρά (περιοδικό αριθμό).",
      "",
      "Λίγα λόγια από τη θεωρία...",
      "",
      "1. ΔΕΚΑΔΙΚΟ ΣΥΣΤΗΜΑ ΑΡΙΘΜΗΣΗΣ:",
      "Το κλάσμα 1/2 ισούται με 5/10.",
      "Το κλάσμα, λοιπόν, 1/2 το παριστάνουμε με 0,5 (τερματιζόμενος αριθμός).",
      "Το κλάσμα 1/3 ισούται με το άθροισμα 3/10 + 3/100 + 3/1000 + ...",
      "Γι' αυτό το κλάσμα 1/3 το γράφουμε 0,3333... (περιοδικός αριθμός με περίοδο 3).",
      "Το κλάσμα 1/11 ισούται με 0/10 + 9/100 + 0/1000 + 9/10000 + ...",
      "Επομένως 1/11 = 0,090909... (περιοδικός αριθμός με περίοδο 09).",
      "Κάθε τερματιζόμενος αριθμός μπορεί να θεωρηθεί περιοδικός με περίοδο 0",
      "",
      "2. ΕΞΑΔΙΚΟ ΣΥΣΤΗΜΑ ΑΡΙΘΜΗΣΗΣ:",
      "Το κλάσμα 1/2 ισούται με 3/6.",
      "Το κλάσμα, λοιπόν, 1/2 το παριστάνουμε με 0,3 (τερματιζόμενος αριθμός).",
      "Το κλάσμα 1/3 ισούται με 2/6",
      "Γι' αυτό το κλάσμα 1/3 το γράφουμε 0,2",
      "Το κλάσμα 1/5 ισούται με το άθροισμα 1/6 + 1/36 + 1/216 + ...",
      "Επομένως 1/5 = 0,111... (περιοδικός αριθμός με περίοδο 1).",
      "",
      "",
      "Πάτησε ΕΝΤΕΡ για συνέχιση ? ",
  };
}

/// The information screen, rows 1 to 17.
inline std::vector<std::string> informationScreen() {
  return {
      "ΤΡΟΠΗ ΤΩΝ ΚΛΑΣΜΑΤΩΝ ν/Β, όπου ν=1,2,3,... ΣΕ ΠΕΡΙΟΔΙΚΟ ΑΡΙΘΜΟ.",
      "",
      "ΤΟ ΠΡΟΓΡΑΜΜΑ ΔΟΥΛΕΥΕΙ ΣΕ ΟΛΑ ΤΑ ΣΥΣΤΗΜΑΤΑ ΑΡΙΘΜΗΣΗΣ ΜΕ ΒΑΣΗ 2,3,...,9,10",
      "",
      "ΟΛΟΙ ΟΙ ΑΡΙΘΜΟΙ ΕΙΣΑΓΟΝΤΑΙ ΜΕ ΤΗ ΔΕΚΑΔΙΚΗ ΤΟΥΣ ΜΟΡΦΗ.",
      "",
      "ΑΝ ΔΩΣΟΥΜΕ ΓΙΑ ΠΑΡΑΔΕΙΓΜΑ Β=941 ΚΑΙ ΒΑΣΗ=7 ΤΑ ΕΞΑΓΟΜΕΝΑ ΘΑ ΒΡΙΣΚΟΝΤΑΙ",
      "ΣΤΟ ΑΡΧΕΙΟ ΜΕ ΟΝΟΜΑ 0941_07.txt",
      "",
      "ΑΝ ΔΩΣΟΥΜΕ Β=941 ΚΑΙ ΒΑΣΗ=10 ΤΑ ΕΞΑΓΟΜΕΝΑ ΘΑ ΒΡΙΣΚΟΝΤΑΙ",
      "ΣΤΟ ΑΡΧΕΙΟ ΜΕ ΟΝΟΜΑ 0941_10.txt",
      "",
      "Επειδή το πρόγραμμα δεν έχει ελεγχθεί πλήρως ίσως να βγάζει κάποια",
      "εσφαλμένα αποτελέσματα σε μερικές περιπτώσεις.",
      "Αν με κάποιους αριθμούς που θα δώσετε διαπιστώσετε εσφαλμένα αποτελέσματα",
      "παρακαλώ να μου στείλετε με email το αρχείο αποτελεσμάτων.",
      std::string(59, ' ') + "Ευχαριστώ",
  };
}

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

/// The whole program on the scripted host, with the keys already typed;
/// returns its exit status.
inline int runWholeProgram() {
  platform::startPlatform();
  startConsole();
  int status = runProgramToEnd();
  platform::stopPlatform();
  return status;
}

/// The whole program on the scripted host until it waits for a key that the
/// script does not hold; the screen then shows that prompt. The files it left
/// open are closed.
inline void runUntilKeysRunOut() {
  platform::startPlatform();
  startConsole();
  EXPECT_THROW(runProgramToEnd(), std::runtime_error);
  closeAll();
  platform::stopPlatform();
}

/// The bytes of a file, or an empty string when it cannot be read.
inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The number of file descriptors this process has open.
inline int openDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

/// Every test in a fresh temporary folder of its own, with a fresh script.
class InFreshFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    original_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "klasmata-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::filesystem::current_path(folder_);
    scripted::reset();
  }
  void TearDown() override {
    std::filesystem::current_path(original_);
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;

 private:
  std::filesystem::path original_;
};

/// A fresh folder and the scripted host started, the console on a clear
/// screen; every file closed and the host stopped at the end.
class OnScriptedHost : public InFreshFolder {
 protected:
  void SetUp() override {
    InFreshFolder::SetUp();
    platform::startPlatform();
    startConsole();
    clearScreen();
  }
  void TearDown() override {
    closeAll();
    platform::stopPlatform();
    InFreshFolder::TearDown();
  }
};

/// The console alone on the scripted host, on a clear screen, with its rows
/// and cursor read back as code-page-737 bytes.
class OnScriptedConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    scripted::reset();
    startConsole();
    clearScreen();
  }

  static std::string row(int number) { return scripted::rowBytes(number); }

  static std::string rowWith(int column, const std::string& text) {
    return scripted::rowWith(column, text);
  }

  static std::pair<int, int> cursor() {
    return {scripted::screen().cursorRow, scripted::screen().cursorColumn};
  }
};

}  // namespace harness
