#include "dialogue/end_note.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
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
  struct Case {
    std::string folder;
    std::string_view shown;
  };
  for (const Case& c : {
           Case{"/tmp/a\x1b]0;x\x07-b", "/tmp/a?]0;x?-b"},   // C0: an escape and a bell
           Case{"/tmp/\x7f\xc2\x9b[2J", "/tmp/??[2J"},       // DEL, C1 (U+009B)
           Case{"/tmp/\x9b[2J\xff\xc3", "/tmp/?[2J??"},      // bytes outside UTF-8
           Case{"/tmp/\xed\xa0\x80\xc0\xaf", "/tmp/?????"},  // a surrogate, an overlong "/"
           Case{"/tmp/\xf5\x80\x80\x80_\xf7\xbf\xbf\xbf", "/tmp/????_????"},  // leads past F4
           Case{"/home/μαρία/κλάσματα €𝄞", "/home/μαρία/κλάσματα €𝄞"},
       }) {
    EXPECT_EQ(
        endNote(RunEnd{.status = 0, .finished = true, .reportedError = {}}, c.folder),
        "klasmata: τα αρχεία είναι στον φάκελο / the files are in " + std::string(c.shown) + "\n")
        << c.shown;
  }
}

TEST(EndNote, AFolderRemovedDuringTheRunIsNamedAsAQueryMark) {
  namespace fs = std::filesystem;
  const fs::path before = fs::current_path();
  std::string pattern = (fs::temp_directory_path() / "klasmata-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  fs::current_path(pattern);
  const std::string named = currentFolder();
  fs::remove(pattern);
  const std::string removed = currentFolder();
  fs::current_path(before);
  EXPECT_EQ(named, fs::canonical(fs::path(pattern).parent_path()) / fs::path(pattern).filename());
  EXPECT_EQ(removed, "?");
  EXPECT_EQ(endNote(RunEnd{.status = 0, .finished = true, .reportedError = {}}, removed),
            "klasmata: τα αρχεία είναι στον φάκελο / the files are in ?\n");
}

}  // namespace
