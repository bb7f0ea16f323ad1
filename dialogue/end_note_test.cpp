#include "dialogue/end_note.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace {

TEST(EndNote, AfterAnErrorTheMeaningAndTheFolderInGreekThenEnglish) {
  EXPECT_EQ(endNote(RunEnd{.status = 1, .finished = false, .reportedError = 75}, "/"),
            "\nklasmata: σφάλμα 75: ο φάκελος ή το αρχείο δεν επιτρέπει εγγραφή "
            "(φάκελος: /)\n"
            "klasmata: error 75: the folder or the file may not be written (folder: /)\n");
}

TEST(EndNote, AFileInTheWayIsNamedWithItsOwnerAndWhatToDoInEachLanguage) {
  const std::string greek =
      "\nklasmata: σφάλμα 75: ο φάκελος ή το αρχείο δεν επιτρέπει εγγραφή "
      "(φάκελος: /srv/τάξη)\n";
  const std::string english =
      "klasmata: error 75: the folder or the file may not be written (folder: /srv/τάξη)\n";
  struct Case {
    const char* name;
    std::uint32_t owner;
    Blocking blocking;
    const char* ownerName;  ///< nullptr: none in the user database
    const char* greekLine;
    const char* englishLine;
  };
  const Case cases[] = {
      Case{"9907_02.TXT", 1001, Blocking::othersFile, "maria",
           "klasmata: το αρχείο 9907_02.TXT ανήκει στον χρήστη maria: διάλεξε άλλο Β, ή "
           "ζήτησε από τον χρήστη maria ή από τον καθηγητή να το σβήσει\n",
           "klasmata: the file 9907_02.TXT belongs to the user maria: choose another B, or "
           "ask maria or the teacher to remove it\n"},
      Case{"9907_05.TXT.PART", 4321, Blocking::othersFile, nullptr,
           "klasmata: το αρχείο 9907_05.TXT.PART ανήκει στον χρήστη με αριθμό 4321: διάλεξε "
           "άλλο Β, ή ζήτησε από τον χρήστη με αριθμό 4321 ή από τον καθηγητή να το σβήσει\n",
           "klasmata: the file 9907_05.TXT.PART belongs to the user number 4321: choose "
           "another B, or ask the user number 4321 or the teacher to remove it\n"},
      Case{"0007_02.TXT", 0, Blocking::ownFile, nullptr,
           "klasmata: το αρχείο 0007_02.TXT είναι δικό σου, αλλά δεν επιτρέπει εγγραφή: "
           "διάλεξε άλλο Β, ή σβήσε το (ή ζήτησε από τον καθηγητή να το σβήσει)\n",
           "klasmata: the file 0007_02.TXT is yours, but may not be written: choose another "
           "B, or remove it (or ask the teacher to remove it)\n"},
      Case{"0007_02.TXT.PART", 0, Blocking::inUse, nullptr,
           "klasmata: το αρχείο 0007_02.TXT.PART το γράφει τώρα άλλο τρέξιμο του "
           "προγράμματος: περίμενε να τελειώσει, ή διάλεξε άλλο Β\n",
           "klasmata: the file 0007_02.TXT.PART is being written by another run of the "
           "program: wait for it to end, or choose another B\n"},
      // A user's name, like a file's, sends the terminal no control.
      Case{"A\x1b[2J.TXT", 1002, Blocking::othersFile, "ev\x07il",
           "klasmata: το αρχείο A?[2J.TXT ανήκει στον χρήστη ev?il: διάλεξε άλλο Β, ή "
           "ζήτησε από τον χρήστη ev?il ή από τον καθηγητή να το σβήσει\n",
           "klasmata: the file A?[2J.TXT belongs to the user ev?il: choose another B, or "
           "ask ev?il or the teacher to remove it\n"},
  };
  for (const Case& c : cases) {
    const RunEnd end{.status = 1,
                     .finished = false,
                     .reportedError = 75,
                     .blockingFile = BlockingFile{c.name, c.owner, c.blocking}};
    const std::optional<std::string> ownerName =
        c.ownerName ? std::optional<std::string>(c.ownerName) : std::nullopt;
    EXPECT_EQ(endNote(end, "/srv/τάξη", ownerName), greek + c.greekLine + english + c.englishLine)
        << c.name;
  }
}

TEST(EndNote, TheUserDatabaseNamesItsUsers) {
  EXPECT_EQ(userName(0), "root");
  // A number no user has (the database's own "nobody" is 65534).
  EXPECT_EQ(userName(4'000'000'000u), std::nullopt);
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
