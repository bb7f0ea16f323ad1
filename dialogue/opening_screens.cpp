#include "dialogue/opening_screens.h"

#include "console/line_entry.h"
#include "console/numeric_rules.h"
#include "console/text_console.h"
#include "platform/cp737.h"

#include <string_view>

// KLASMATA_CREDIT_LINE and KLASMATA_CONTACT_LINE, as the build set them,
// padded to their lengths.
#include "title_lines.h"

namespace {

constexpr std::string_view builtCreditLine = cp737Fixed<KLASMATA_CREDIT_LINE, 29>;
constexpr std::string_view builtContactLine = cp737Fixed<KLASMATA_CONTACT_LINE, 27>;

// The title screen, rows 6 to 13.
constexpr std::string_view titleRows[] = {
    cp737Fixed<"        ΜΕΤΑΤΡΟΠΗ ΚΛΑΣΜΑΤΟΣ ΜΕ ΟΡΟΥΣ ΦΥΣΙΚΟΥΣ ΣΕ", 48>,
    cp737Fixed<"                                                ΔΥΑΔΙΚΗ,", 56>,
    cp737Fixed<"                                                ΤΡΙΑΔΙΚΗ,", 57>,
    cp737Fixed<"                                                ΤΕΤΡΑΔΙΚΗ,", 58>,
    cp737Fixed<"                                                ...", 51>,
    cp737Fixed<"                                                ...", 51>,
    cp737Fixed<"                                                ...", 51>,
    cp737Fixed<"                                                ΔΕΚΑΔΙΚΗ ΣΕΙΡΑ", 62>,
};

constexpr std::string_view titlePrompt =
    cp737Fixed<"                        Πατήστε <ΕΝΤΕΡ> για συνέχιση ", 53>;

constexpr Integer contactColumn = 26;

// The theory screen, rows 1 to 22; an empty text is an empty row.
constexpr std::string_view theoryRows[] = {
    cp737Fixed<"Κάθε κλάσμα μετατρέπεται μονοσήμαντα σε σειρά (περιοδικό αριθμό).", 65>,
    {},
    cp737Fixed<"Λίγα λόγια από τη θεωρία...", 27>,
    {},
    cp737Fixed<"1. ΔΕΚΑΔΙΚΟ ΣΥΣΤΗΜΑ ΑΡΙΘΜΗΣΗΣ:", 30>,
    cp737Fixed<"Το κλάσμα 1/2 ισούται με 5/10.", 30>,
    cp737Fixed<"Το κλάσμα, λοιπόν, 1/2 το παριστάνουμε με 0,5 (τερματιζόμενος αριθμός).", 71>,
    cp737Fixed<"Το κλάσμα 1/3 ισούται με το άθροισμα 3/10 + 3/100 + 3/1000 + ...", 64>,
    cp737Fixed<"Γι' αυτό το κλάσμα 1/3 το γράφουμε 0,3333... (περιοδικός αριθμός με περίοδο 3).",
               79>,
    cp737Fixed<"Το κλάσμα 1/11 ισούται με 0/10 + 9/100 + 0/1000 + 9/10000 + ...", 63>,
    cp737Fixed<"Επομένως 1/11 = 0,090909... (περιοδικός αριθμός με περίοδο 09).", 63>,
    cp737Fixed<"Κάθε τερματιζόμενος αριθμός μπορεί να θεωρηθεί περιοδικός με περίοδο 0", 70>,
    {},
    cp737Fixed<"2. ΕΞΑΔΙΚΟ ΣΥΣΤΗΜΑ ΑΡΙΘΜΗΣΗΣ:", 29>,
    cp737Fixed<"Το κλάσμα 1/2 ισούται με 3/6.", 29>,
    cp737Fixed<"Το κλάσμα, λοιπόν, 1/2 το παριστάνουμε με 0,3 (τερματιζόμενος αριθμός).", 71>,
    cp737Fixed<"Το κλάσμα 1/3 ισούται με 2/6", 28>,
    cp737Fixed<"Γι' αυτό το κλάσμα 1/3 το γράφουμε 0,2", 38>,
    cp737Fixed<"Το κλάσμα 1/5 ισούται με το άθροισμα 1/6 + 1/36 + 1/216 + ...", 61>,
    cp737Fixed<"Επομένως 1/5 = 0,111... (περιοδικός αριθμός με περίοδο 1).", 58>,
    {},
    {},
};
static_assert(std::size(theoryRows) == 22);

constexpr std::string_view theoryPrompt = cp737Fixed<"Πάτησε ΕΝΤΕΡ για συνέχιση ", 26>;

// The information screen, rows 1 to 17.
constexpr std::string_view informationRows[] = {
    cp737Fixed<"ΤΡΟΠΗ ΤΩΝ ΚΛΑΣΜΑΤΩΝ ν/Β, όπου ν=1,2,3,... ΣΕ ΠΕΡΙΟΔΙΚΟ ΑΡΙΘΜΟ.", 62>,
    {},
    cp737Fixed<"ΤΟ ΠΡΟΓΡΑΜΜΑ ΔΟΥΛΕΥΕΙ ΣΕ ΟΛΑ ΤΑ ΣΥΣΤΗΜΑΤΑ ΑΡΙΘΜΗΣΗΣ ΜΕ ΒΑΣΗ 2,3,...,9,10", 72>,
    {},
    cp737Fixed<"ΟΛΟΙ ΟΙ ΑΡΙΘΜΟΙ ΕΙΣΑΓΟΝΤΑΙ ΜΕ ΤΗ ΔΕΚΑΔΙΚΗ ΤΟΥΣ ΜΟΡΦΗ.", 53>,
    {},
    cp737Fixed<"ΑΝ ΔΩΣΟΥΜΕ ΓΙΑ ΠΑΡΑΔΕΙΓΜΑ Β=941 ΚΑΙ ΒΑΣΗ=7 ΤΑ ΕΞΑΓΟΜΕΝΑ ΘΑ ΒΡΙΣΚΟΝΤΑΙ", 69>,
    cp737Fixed<"ΣΤΟ ΑΡΧΕΙΟ ΜΕ ΟΝΟΜΑ 0941_07.txt", 31>,
    {},
    cp737Fixed<"ΑΝ ΔΩΣΟΥΜΕ Β=941 ΚΑΙ ΒΑΣΗ=10 ΤΑ ΕΞΑΓΟΜΕΝΑ ΘΑ ΒΡΙΣΚΟΝΤΑΙ", 55>,
    cp737Fixed<"ΣΤΟ ΑΡΧΕΙΟ ΜΕ ΟΝΟΜΑ 0941_10.txt", 31>,
    {},
    cp737Fixed<"Επειδή το πρόγραμμα δεν έχει ελεγχθεί πλήρως ίσως να βγάζει κάποια", 66>,
    cp737Fixed<"εσφαλμένα αποτελέσματα σε μερικές περιπτώσεις.", 46>,
    cp737Fixed<"Αν με κάποιους αριθμούς που θα δώσετε διαπιστώσετε εσφαλμένα αποτελέσματα", 73>,
    cp737Fixed<"παρακαλώ να μου στείλετε με email το αρχείο αποτελεσμάτων.", 58>,
    cp737Fixed<"                                                           Ευχαριστώ", 68>,
};
static_assert(std::size(informationRows) == 17);

/// Each text written and its line ended; an empty text leaves an empty row.
template <std::size_t N>
void showRows(const std::string_view (&rows)[N]) {
  for (std::string_view row : rows) {
    if (!row.empty()) writeText(row);
    endLine();
  }
}

}  // namespace

const std::string_view creditLine = builtCreditLine;
const std::string_view contactLine = builtContactLine;

Integer creditColumn(std::size_t length) {
  Real x = roundToSingle(static_cast<Working>(length));
  x = roundToSingle(80 - static_cast<Working>(x));
  x = roundToSingle(static_cast<Working>(x) / 2);
  checkPendingFault();
  if (floorToInteger(x) != static_cast<Working>(x))
    x = roundToSingle(static_cast<Working>(x) - 0.5);
  checkPendingFault();
  Integer column = roundToInteger(x);
  checkPendingFault();
  return column;
}

void showTitleScreen() {
  clearScreen();
  moveCursor(6, 1);
  showRows(titleRows);
  Integer column = creditColumn(creditLine.size());
  moveCursor(16, 1);
  writeText(repeatChar(79, " "));
  endLine();
  endLine();
  tabTo(column);
  writeText(creditLine);
  endLine();
  tabTo(contactColumn);
  writeText(contactLine);
  endLine();
  endLine();
  promptLine(titlePrompt, false);
}

void showTheoryScreen() {
  clearScreen();
  showRows(theoryRows);
  promptLine(theoryPrompt, true);
}

void showInformationScreen() {
  clearScreen();
  showRows(informationRows);
}

void showOpeningScreens() {
  showTitleScreen();
  showTheoryScreen();
  showInformationScreen();
}
