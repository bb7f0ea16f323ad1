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

constexpr std::string_view builtCreditLine = cp737Text<KLASMATA_CREDIT_LINE>;
static_assert(builtCreditLine.size() == 29, "the credit line has 29 characters");
constexpr std::string_view builtContactLine = cp737Text<KLASMATA_CONTACT_LINE>;
static_assert(builtContactLine.size() == 27, "the contact line has 27 characters");

// The title screen, rows 6 to 13.
constexpr std::string_view titleRows[] = {
    cp737Text<"        ΜΕΤΑΤΡΟΠΗ ΚΛΑΣΜΑΤΟΣ ΜΕ ΟΡΟΥΣ ΦΥΣΙΚΟΥΣ ΣΕ">,
    cp737Text<"                                                ΔΥΑΔΙΚΗ,">,
    cp737Text<"                                                ΤΡΙΑΔΙΚΗ,">,
    cp737Text<"                                                ΤΕΤΡΑΔΙΚΗ,">,
    cp737Text<"                                                ...">,
    cp737Text<"                                                ...">,
    cp737Text<"                                                ...">,
    cp737Text<"                                                ΔΕΚΑΔΙΚΗ ΣΕΙΡΑ">,
};
static_assert(titleRows[0].size() == 48);
static_assert(titleRows[1].size() == 56);
static_assert(titleRows[2].size() == 57);
static_assert(titleRows[3].size() == 58);
static_assert(titleRows[4].size() == 51 && titleRows[5].size() == 51 && titleRows[6].size() == 51);
static_assert(titleRows[7].size() == 62);

constexpr std::string_view titlePrompt =
    cp737Text<"                        Πατήστε <ΕΝΤΕΡ> για συνέχιση ">;
static_assert(titlePrompt.size() == 53);

constexpr Integer contactColumn = 26;

// The theory screen, rows 1 to 22; an empty text is an empty row.
constexpr std::string_view theoryRows[] = {
    cp737Text<"Κάθε κλάσμα μετατρέπεται μονοσήμαντα σε σειρά (περιοδικό αριθμό).">,
    {},
    cp737Text<"Λίγα λόγια από τη θεωρία...">,
    {},
    cp737Text<"1. ΔΕΚΑΔΙΚΟ ΣΥΣΤΗΜΑ ΑΡΙΘΜΗΣΗΣ:">,
    cp737Text<"Το κλάσμα 1/2 ισούται με 5/10.">,
    cp737Text<"Το κλάσμα, λοιπόν, 1/2 το παριστάνουμε με 0,5 (τερματιζόμενος αριθμός).">,
    cp737Text<"Το κλάσμα 1/3 ισούται με το άθροισμα 3/10 + 3/100 + 3/1000 + ...">,
    cp737Text<"Γι' αυτό το κλάσμα 1/3 το γράφουμε 0,3333... (περιοδικός αριθμός με περίοδο 3).">,
    cp737Text<"Το κλάσμα 1/11 ισούται με 0/10 + 9/100 + 0/1000 + 9/10000 + ...">,
    cp737Text<"Επομένως 1/11 = 0,090909... (περιοδικός αριθμός με περίοδο 09).">,
    cp737Text<"Κάθε τερματιζόμενος αριθμός μπορεί να θεωρηθεί περιοδικός με περίοδο 0">,
    {},
    cp737Text<"2. ΕΞΑΔΙΚΟ ΣΥΣΤΗΜΑ ΑΡΙΘΜΗΣΗΣ:">,
    cp737Text<"Το κλάσμα 1/2 ισούται με 3/6.">,
    cp737Text<"Το κλάσμα, λοιπόν, 1/2 το παριστάνουμε με 0,3 (τερματιζόμενος αριθμός).">,
    cp737Text<"Το κλάσμα 1/3 ισούται με 2/6">,
    cp737Text<"Γι' αυτό το κλάσμα 1/3 το γράφουμε 0,2">,
    cp737Text<"Το κλάσμα 1/5 ισούται με το άθροισμα 1/6 + 1/36 + 1/216 + ...">,
    cp737Text<"Επομένως 1/5 = 0,111... (περιοδικός αριθμός με περίοδο 1).">,
    {},
    {},
};
static_assert(std::size(theoryRows) == 22);
static_assert(theoryRows[0].size() == 65);
static_assert(theoryRows[2].size() == 27);
static_assert(theoryRows[4].size() == 30);
static_assert(theoryRows[5].size() == 30);
static_assert(theoryRows[6].size() == 71);
static_assert(theoryRows[7].size() == 64);
static_assert(theoryRows[8].size() == 79);
static_assert(theoryRows[9].size() == 63);
static_assert(theoryRows[10].size() == 63);
static_assert(theoryRows[11].size() == 70);
static_assert(theoryRows[13].size() == 29);
static_assert(theoryRows[14].size() == 29);
static_assert(theoryRows[15].size() == 71);
static_assert(theoryRows[16].size() == 28);
static_assert(theoryRows[17].size() == 38);
static_assert(theoryRows[18].size() == 61);
static_assert(theoryRows[19].size() == 58);

constexpr std::string_view theoryPrompt = cp737Text<"Πάτησε ΕΝΤΕΡ για συνέχιση ">;
static_assert(theoryPrompt.size() == 26);

// The information screen, rows 1 to 17.
constexpr std::string_view informationRows[] = {
    cp737Text<"ΤΡΟΠΗ ΤΩΝ ΚΛΑΣΜΑΤΩΝ ν/Β, όπου ν=1,2,3,... ΣΕ ΠΕΡΙΟΔΙΚΟ ΑΡΙΘΜΟ.">,
    {},
    cp737Text<"ΤΟ ΠΡΟΓΡΑΜΜΑ ΔΟΥΛΕΥΕΙ ΣΕ ΟΛΑ ΤΑ ΣΥΣΤΗΜΑΤΑ ΑΡΙΘΜΗΣΗΣ ΜΕ ΒΑΣΗ 2,3,...,9,10">,
    {},
    cp737Text<"ΟΛΟΙ ΟΙ ΑΡΙΘΜΟΙ ΕΙΣΑΓΟΝΤΑΙ ΜΕ ΤΗ ΔΕΚΑΔΙΚΗ ΤΟΥΣ ΜΟΡΦΗ.">,
    {},
    cp737Text<"ΑΝ ΔΩΣΟΥΜΕ ΓΙΑ ΠΑΡΑΔΕΙΓΜΑ Β=941 ΚΑΙ ΒΑΣΗ=7 ΤΑ ΕΞΑΓΟΜΕΝΑ ΘΑ ΒΡΙΣΚΟΝΤΑΙ">,
    cp737Text<"ΣΤΟ ΑΡΧΕΙΟ ΜΕ ΟΝΟΜΑ 0941_07.txt">,
    {},
    cp737Text<"ΑΝ ΔΩΣΟΥΜΕ Β=941 ΚΑΙ ΒΑΣΗ=10 ΤΑ ΕΞΑΓΟΜΕΝΑ ΘΑ ΒΡΙΣΚΟΝΤΑΙ">,
    cp737Text<"ΣΤΟ ΑΡΧΕΙΟ ΜΕ ΟΝΟΜΑ 0941_10.txt">,
    {},
    cp737Text<"Επειδή το πρόγραμμα δεν έχει ελεγχθεί πλήρως ίσως να βγάζει κάποια">,
    cp737Text<"εσφαλμένα αποτελέσματα σε μερικές περιπτώσεις.">,
    cp737Text<"Αν με κάποιους αριθμούς που θα δώσετε διαπιστώσετε εσφαλμένα αποτελέσματα">,
    cp737Text<"παρακαλώ να μου στείλετε με email το αρχείο αποτελεσμάτων.">,
    cp737Text<"                                                           Ευχαριστώ">,
};
static_assert(std::size(informationRows) == 17);
static_assert(informationRows[0].size() == 62);
static_assert(informationRows[2].size() == 72);
static_assert(informationRows[4].size() == 53);
static_assert(informationRows[6].size() == 69);
static_assert(informationRows[7].size() == 31);
static_assert(informationRows[9].size() == 55);
static_assert(informationRows[10].size() == 31);
static_assert(informationRows[12].size() == 66);
static_assert(informationRows[13].size() == 46);
static_assert(informationRows[14].size() == 73);
static_assert(informationRows[15].size() == 58);
static_assert(informationRows[16].size() == 68);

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
