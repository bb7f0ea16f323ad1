#include "dialogue/end_note.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EndNote, AfterAnErrorTheMeaningAndTheFolderInGreekThenEnglish) {
  EXPECT_EQ(endNote(RunEnd{.status = 1, .finished = false, .reportedError = 75}, "/"),
            "\nklasmata: σφάλμα 75: ο φάκελος ή το αρχείο δεν επιτρέπει εγγραφή "
            "(φάκελος: /)\n"
            "klasmata: error 75: the folder or the file may not be written (folder: /)\n");
}

TEST(EndNote, AfterTheNormalEndOneLineNamesTheFolderAndAfterABreakNothing) {
  EXPECT_EQ(endNote(RunEnd{.status = 0, .finished = true, .reportedError = {}}, "/home/μ/klasmata"),
            "klasmata: τα αρχεία είναι στον φάκελο / the files are in "
            "/home/μ/klasmata\n");
  EXPECT_EQ(endNote(RunEnd{.status = 0, .finished = false, .reportedError = {}}, "/tmp"), "");
}

TEST(EndNote, AFolderNameSendsTheTerminalNoControlCharacter) {
  const std::string folder = std::string("/tmp/a\x1b]0;x\x07") + "\xc2\x9b" + "b\x7f" + "Ω";
  EXPECT_EQ(endNote(RunEnd{.status = 0, .finished = true, .reportedError = {}}, folder),
            "klasmata: τα αρχεία είναι στον φάκελο / the files are in "
            "/tmp/a?]0;x??b?Ω\n");
}

}  // namespace
