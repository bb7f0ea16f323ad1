#include "console/error_meanings.h"

#include "console/run_errors.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace {

constexpr std::string_view unknownGreek = "σφάλμα εκτέλεσης άγνωστου είδους";

TEST(ErrorMeanings, EveryNumberTheProgramRaisesHasItsOwnWordsInBothLanguages) {
  std::set<std::string_view> seen;
  for (int number : error_number::every) {
    const ErrorMeaning meaning = errorMeaning(number);
    EXPECT_NE(meaning.greek, unknownGreek) << number;
    EXPECT_FALSE(meaning.english.empty()) << number;
    EXPECT_TRUE(seen.insert(meaning.english).second) << number << " says what another says";
  }
}

TEST(ErrorMeanings, TheFolderAndTheDiskInWords) {
  struct Case {
    int number;
    std::string_view greek, english;
  };
  for (const Case& c : {
           Case{75, "ο φάκελος ή το αρχείο δεν επιτρέπει εγγραφή",
                "the folder or the file may not be written"},
           Case{61, "ο δίσκος είναι γεμάτος ή το αρχείο δεν χωρά άλλα",
                "the disk is full, or the file takes no more"},
           Case{76, "ο φάκελος δεν υπάρχει", "the folder does not exist"},
           Case{200, unknownGreek, "a run-time error of no known kind"},
           // Numbers the program never raises have no words of their own.
           Case{15, unknownGreek, "a run-time error of no known kind"},
           Case{53, unknownGreek, "a run-time error of no known kind"},
           Case{71, unknownGreek, "a run-time error of no known kind"},
       }) {
    EXPECT_EQ(errorMeaning(c.number).greek, c.greek) << c.number;
    EXPECT_EQ(errorMeaning(c.number).english, c.english) << c.number;
  }
}

}  // namespace
