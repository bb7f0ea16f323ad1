#include "console/error_meanings.h"

#include <array>

namespace {

struct Entry {
  int number;
  ErrorMeaning meaning;
};

// Every number a run can end with, as the error numbers' own descriptions
// give it (run_errors.h), said the way a user would.
constexpr std::array entries{
    Entry{5,
          {"μια τιμή είναι έξω από τα όρια που δέχεται μια πράξη",
           "a value is outside the range an operation takes"}},
    Entry{6,
          {"ένας ακέραιος είναι έξω από τα όρια −32768 … 32767",
           "a whole number is outside −32768 … 32767"}},
    Entry{7, {"δεν βρέθηκε η μνήμη που χρειάζεται", "the memory it needs cannot be had"}},
    Entry{9,
          {"ένας δείκτης είναι έξω από τα όρια του πίνακα",
           "a subscript is outside the table's bounds"}},
    Entry{11, {"διαίρεση με το μηδέν", "a division by zero"}},
    Entry{14,
          {"δεν υπάρχει χώρος για ένα ακόμη αρχείο ή κείμενο",
           "there is no room for one more file or text"}},
    Entry{15,
          {"ένα κείμενο θα ξεπερνούσε τους 32767 χαρακτήρες",
           "a text would be longer than 32767 characters"}},
    Entry{51, {"το σύστημα αρχείων απέτυχε", "the file system failed"}},
    Entry{52,
          {"κανένα αρχείο δεν είναι ανοιχτό με αυτόν τον αριθμό",
           "no file is open under that number"}},
    Entry{53, {"ο δίσκος δεν υπάρχει", "the drive does not exist"}},
    Entry{54,
          {"εγγραφή σε αρχείο που άνοιξε μόνο για έλεγχο",
           "a write to a file opened only to be looked at"}},
    Entry{55, {"το αρχείο είναι ήδη ανοιχτό", "the file is already open"}},
    Entry{57, {"η συσκευή δεν υπάρχει ή αποτυγχάνει", "the device does not exist or fails"}},
    Entry{61,
          {"ο δίσκος είναι γεμάτος ή το αρχείο δεν χωρά άλλα",
           "the disk is full, or the file takes no more"}},
    Entry{64, {"το όνομα του αρχείου είναι κενό", "the file name is empty"}},
    Entry{67, {"πάρα πολλά αρχεία είναι ανοιχτά", "too many files are open"}},
    Entry{70, {"ο δίσκος είναι προστατευμένος από εγγραφή", "the disk is write-protected"}},
    Entry{71, {"ο δίσκος δεν είναι έτοιμος", "the drive is not ready"}},
    Entry{72, {"ο δίσκος απέτυχε να διαβάσει ή να γράψει", "the disk failed to read or write"}},
    Entry{75,
          {"ο φάκελος ή το αρχείο δεν επιτρέπει εγγραφή",
           "the folder or the file may not be written"}},
    Entry{76, {"ο φάκελος δεν υπάρχει", "the folder does not exist"}},
};

}  // namespace

ErrorMeaning errorMeaning(int number) {
  for (const Entry& entry : entries)
    if (entry.number == number) return entry.meaning;
  return {"σφάλμα εκτέλεσης άγνωστου είδους", "a run-time error of no known kind"};
}
