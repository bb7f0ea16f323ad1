#include "console/error_meanings.h"

#include "console/run_errors.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

struct Entry {
  int number;
  ErrorMeaning meaning;
};

using namespace error_number;

// Every number a run can end with, as the error numbers' own descriptions
// give it (run_errors.h), said the way a user would.
constexpr std::array entries{
    Entry{badArgument,
          {"μια τιμή είναι έξω από τα όρια που δέχεται μια πράξη",
           "a value is outside the range an operation takes"}},
    Entry{integerOverflow,
          {"ένας ακέραιος είναι έξω από τα όρια −32768 … 32767",
           "a whole number is outside −32768 … 32767"}},
    Entry{outOfMemory, {"δεν βρέθηκε η μνήμη που χρειάζεται", "the memory it needs cannot be had"}},
    Entry{badSubscript,
          {"ένας δείκτης είναι έξω από τα όρια του πίνακα",
           "a subscript is outside the table's bounds"}},
    Entry{divisionByZero, {"διαίρεση με το μηδέν", "a division by zero"}},
    Entry{noRoom,
          {"δεν υπάρχει χώρος για ένα ακόμη αρχείο ή κείμενο",
           "there is no room for one more file or text"}},
    Entry{fileFailure, {"το σύστημα αρχείων απέτυχε", "the file system failed"}},
    Entry{badFileNumber,
          {"κανένα αρχείο δεν είναι ανοιχτό με αυτόν τον αριθμό",
           "no file is open under that number"}},
    Entry{probeWritten,
          {"εγγραφή σε αρχείο που άνοιξε μόνο για έλεγχο",
           "a write to a file opened only to be looked at"}},
    Entry{fileAlreadyOpen, {"το αρχείο είναι ήδη ανοιχτό", "the file is already open"}},
    Entry{deviceFailure,
          {"η συσκευή δεν υπάρχει ή αποτυγχάνει", "the device does not exist or fails"}},
    Entry{mediumFull,
          {"ο δίσκος είναι γεμάτος ή το αρχείο δεν χωρά άλλα",
           "the disk is full, or the file takes no more"}},
    Entry{badFileName, {"το όνομα του αρχείου είναι κενό", "the file name is empty"}},
    Entry{tooManyFiles, {"πάρα πολλά αρχεία είναι ανοιχτά", "too many files are open"}},
    Entry{writeProtected,
          {"ο δίσκος είναι προστατευμένος από εγγραφή", "the disk is write-protected"}},
    Entry{mediumError,
          {"ο δίσκος απέτυχε να διαβάσει ή να γράψει", "the disk failed to read or write"}},
    Entry{accessRefused,
          {"ο φάκελος ή το αρχείο δεν επιτρέπει εγγραφή",
           "the folder or the file may not be written"}},
    Entry{pathNotFound, {"ο φάκελος δεν υπάρχει", "the folder does not exist"}},
};

/// Whether `number` has its words here.
constexpr bool hasMeaning(int number) {
  return std::any_of(entries.begin(), entries.end(),
                     [number](const Entry& entry) { return entry.number == number; });
}

static_assert(std::all_of(std::begin(every), std::end(every), hasMeaning),
              "every error number of run_errors.h has its meaning here");
static_assert(entries.size() == std::size(every),
              "no meaning for a number the program never raises");

}  // namespace

ErrorMeaning errorMeaning(int number) {
  for (const Entry& entry : entries)
    if (entry.number == number) return entry.meaning;
  return {"σφάλμα εκτέλεσης άγνωστου είδους", "a run-time error of no known kind"};
}
