// For tests: the program, or parts of it, on the scripted host: fixtures
// that start it, the whole run, and the opening screens as they must look.
#pragma once

#include "console/text_console.h"
#include "console/text_files.h"
#include "dialogue/opening_screens.h"
#include "dialogue/run_driver.h"
#include "platform/platform.h"
#include "platform/scripted/scripted.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/screen_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace support {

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

/// The whole program on the scripted host, with the keys already typed;
/// returns its exit status.
inline int runWholeProgram() {
  platform::startPlatform();
  startConsole();
  int status = runProgramToEnd().status;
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

/// A fresh folder and the scripted host started, the console on a clear
/// screen; every file closed and the host stopped at the end.
class OnScriptedHost : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    platform::startPlatform();
    startConsole();
    clearScreen();
  }
  void TearDown() override {
    closeAll();
    platform::stopPlatform();
    ScratchFolder::TearDown();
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

}  // namespace support
