#include "console/text_files.h"

#include "tests/support/errors.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace {

using TextFiles = support::ScratchFolder;
using support::fileBytes;
using support::runTimeErrorOf;
namespace fs = std::filesystem;

TEST(PreparedFileName, RaisesSmallLettersAndCutsTo255Bytes) {
  struct Case {
    std::string name;
    std::string prepared;
  };
  const Case cases[] = {
      {"0941_07.txt", "0941_07.TXT"},
      {"`az{AZ@[", "`AZ{AZ@["},  // only a-z change: not the bytes beside them
      {"\x80\xa0\xe0q.TXT", "\x80\xa0\xe0Q.TXT"},
      {std::string(300, 'k'), std::string(255, 'K')},
      {std::string(255, 'b'), std::string(255, 'B')},
  };
  for (const Case& c : cases) EXPECT_EQ(preparedFileName(c.name), c.prepared) << c.name;
}

TEST_F(TextFiles, ProbeCreatesAnAbsentFileEmptyUnderItsPreparedName) {
  openProbe(2, "0941_07.txt");
  EXPECT_EQ(fileLength(2), 0);
  closeAll();
  ASSERT_TRUE(fs::is_regular_file("0941_07.TXT"));
  EXPECT_EQ(fs::file_size("0941_07.TXT"), 0u);
  EXPECT_FALSE(fs::exists("0941_07.txt"));
}

TEST_F(TextFiles, ProbeGivesTheLengthAndLeavesTheContentsAlone) {
  for (std::string contents : {std::string(), std::string("\x1a"), std::string("ab\r\n\x1a", 5),
                               std::string(70000, '7')}) {
    support::writeFile("OLD.TXT", contents);
    openProbe(2, "old.txt");
    EXPECT_EQ(fileLength(2), std::int64_t(contents.size()));
    EXPECT_EQ(fileLength(2), std::int64_t(contents.size()));
    closeAll();
    EXPECT_EQ(fileBytes("OLD.TXT"), contents);
  }
}

TEST_F(TextFiles, ProbeOfAReadOnlyFileIsAccessRefused) {
  support::writeFile("LOCKED.TXT", "data");
  fs::permissions("LOCKED.TXT",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  pid_t child = fork();
  if (child == 0) {
    // Permissions do not stop the superuser: probe as an ordinary user.
    if (geteuid() == 0) {
      fs::permissions(".", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(200);
    }
    _exit(runTimeErrorOf([] { openProbe(2, "locked.txt"); }).value_or(0));
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 75);
  EXPECT_EQ(fileBytes("LOCKED.TXT"), "data");
}

TEST_F(TextFiles, RenameWorksInAFolderThatCanBeWrittenButNotRead) {
  fs::create_directory("dropbox");
  if (geteuid() == 0 && chown("dropbox", 65534, 65534) != 0) FAIL() << "chown";
  fs::permissions("dropbox", fs::perms::owner_write | fs::perms::owner_exec);
  pid_t child = fork();
  if (child == 0) {
    // Permissions do not stop the superuser: rename as an ordinary user.
    if (geteuid() == 0) {
      fs::permissions(".", fs::perms::owner_all | fs::perms::others_exec);
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(200);
    }
    if (chdir("dropbox") != 0) _exit(201);
    _exit(runTimeErrorOf([] {
            openForWriting(2, "0003_02.txt");
            fileWriteText(2, "data");
            renameFile(2, "0003_02.txt");
            closeAll();
          }).value_or(0));
  }
  int status = 0;
  waitpid(child, &status, 0);
  fs::permissions("dropbox", fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fileBytes("dropbox/0003_02.TXT"), "data");
  EXPECT_FALSE(fs::exists("dropbox/0003_02.TXT.PART"));
}

/// What may stand at a file's name instead of a regular file.
struct Planted {
  const char* what;
  void (*plant)(const char* name);
};

const Planted plantedThings[] = {
    {"a folder", [](const char* name) { fs::create_directory(name); }},
    {"a link to a file", [](const char* name) { fs::create_symlink("TARGET", name); }},
    {"a link to nothing", [](const char* name) { fs::create_symlink("NOTHING", name); }},
    {"a link to a folder", [](const char* name) { fs::create_symlink(".", name); }},
    {"a FIFO", [](const char* name) { ASSERT_EQ(mkfifo(name, 0600), 0); }},
    {"a socket",
     [](const char* name) {
       int handle = socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       std::strncpy(address.sun_path, name, sizeof address.sun_path - 1);
       ASSERT_EQ(bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
       close(handle);
     }},
};

/// The folder's names, each with its kind and, for a regular file, its bytes.
std::map<std::string, std::string> folderState() {
  std::map<std::string, std::string> state;
  for (const auto& entry : fs::directory_iterator(".")) {
    std::string name = entry.path().filename().string();
    fs::file_type type = entry.symlink_status().type();
    state[name] = std::to_string(static_cast<int>(type)) + ":" +
                  (type == fs::file_type::regular ? fileBytes(name) : "");
  }
  return state;
}

TEST_F(TextFiles, AnythingButARegularFileIsRefusedAndNothingIsTouched) {
  struct Open {
    const char* what;
    const char* planted;
    void (*open)();
  };
  const Open opens[] = {
      {"probe", "0003_02.TXT", [] { openProbe(2, "0003_02.txt"); }},
      {"open for writing", "0003_02.TXT.PART", [] { openForWriting(2, "0003_02.txt"); }},
  };
  for (const Open& o : opens) {
    for (const Planted& p : plantedThings) {
      SCOPED_TRACE(std::string(o.what) + " of " + p.what);
      for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
      support::writeFile("TARGET", "the user's own file");
      p.plant(o.planted);
      const auto before = folderState();
      EXPECT_EQ(runTimeErrorOf(o.open), 75);
      EXPECT_EQ(folderState(), before);
      // The failed open left the number closed.
      openProbe(2, "other.txt");
      closeAll();
    }
  }
}

TEST_F(TextFiles, AMissingDirectoryOnThePathIsError76) {
  EXPECT_EQ(runTimeErrorOf([] { openProbe(2, "nowhere/a.txt"); }), 76);
  EXPECT_EQ(runTimeErrorOf([] { openForWriting(2, "nowhere/a.txt"); }), 76);
}

TEST_F(TextFiles, WritingEmptiesTheFileAndAppendsEveryItemAsGiven) {
  // A temporary file left by a run that ended early is taken over.
  support::writeFile("OUT.TXT.PART", "an earlier, longer content");
  openForWriting(2, "out.txt");
  EXPECT_EQ(fileLength(2), 0);
  fileWriteText(2, cp737Text<"ΚΛΑΣΜΑ = ">);
  fileWriteField4(2, 12);
  fileWriteText(2, "/");
  fileWriteField4(2, 9999);
  fileEndLine(2);
  fileEndLine(2);
  fileWriteNumber(2, 7);
  fileWriteNumber(2, -5);
  fileWriteText(2, "");
  fileWriteText(2, "\x1a\x80\xff");
  closeAll();
  EXPECT_FALSE(fs::exists("OUT.TXT"));
  EXPECT_EQ(fileBytes("OUT.TXT.PART"),
            "\x89\x8a\x80\x91\x8b\x80 =   12/9999\r\n\r\n 7 -5 \x1a\x80\xff");
}

TEST_F(TextFiles, ALongItemIsWrittenWholeOnOneLine) {
  const std::string digits(9998, '1');
  openForWriting(2, "long.txt");
  fileWriteText(2, digits);
  fileEndLine(2);
  closeAll();
  EXPECT_EQ(fileBytes("LONG.TXT.PART"), digits + "\r\n");
}

TEST_F(TextFiles, LengthComesFromTheFileSystemAndLeavesThePosition) {
  openForWriting(2, "grow.txt");
  fileWriteText(2, "abc");
  EXPECT_EQ(fileLength(2), 3);
  // Bytes added behind the program's back count, yet the next item still
  // goes to the program's own position.
  int other = open("GROW.TXT.PART", O_WRONLY | O_APPEND);
  ASSERT_GE(other, 0);
  ASSERT_EQ(write(other, "XYZ", 3), 3);
  close(other);
  EXPECT_EQ(fileLength(2), 6);
  fileWriteText(2, "d");
  EXPECT_EQ(fileLength(2), 6);
  EXPECT_EQ(fileBytes("GROW.TXT.PART"), "abcdYZ");
  // The close makes the file end at the position.
  closeAll();
  EXPECT_EQ(fileBytes("GROW.TXT.PART"), "abcd");
}

TEST_F(TextFiles, MisusedFileNumbersAndNamesAreRefused) {
  openProbe(2, "probe.txt");
  openForWriting(3, "written.txt");
  struct Case {
    const char* what;
    void (*action)();
    int number;
  };
  const Case cases[] = {
      {"probe an open number", [] { openProbe(2, "x.txt"); }, 55},
      {"write-open an open number", [] { openForWriting(3, "x.txt"); }, 55},
      {"probe with no name", [] { openProbe(4, ""); }, 64},
      {"write-open with no name", [] { openForWriting(4, ""); }, 64},
      {"no name before an open number", [] { openProbe(2, ""); }, 64},
      {"length of a closed number", [] { static_cast<void>(fileLength(4)); }, 52},
      {"text to a closed number", [] { fileWriteText(4, "a"); }, 52},
      {"number to a closed number", [] { fileWriteNumber(4, 1); }, 52},
      {"field to a closed number", [] { fileWriteField4(4, 1); }, 52},
      {"line end to a closed number", [] { fileEndLine(4); }, 52},
      {"sync of a closed number", [] { fileSync(4); }, 52},
      {"text to a probed file", [] { fileWriteText(2, "a"); }, 54},
      {"number to a probed file", [] { fileWriteNumber(2, 1); }, 54},
      {"field to a probed file", [] { fileWriteField4(2, 1); }, 54},
      {"line end to a probed file", [] { fileEndLine(2); }, 54},
  };
  for (const Case& c : cases) EXPECT_EQ(runTimeErrorOf(c.action), c.number) << c.what;
  closeAll();
  EXPECT_FALSE(fs::exists("X.TXT"));
  EXPECT_EQ(fs::file_size("PROBE.TXT"), 0u);
  EXPECT_EQ(fs::file_size("WRITTEN.TXT.PART"), 0u);
}

TEST_F(TextFiles, CloseAllClosesEveryFileAndMayComeAgain) {
  closeAll();
  openProbe(2, "a.txt");
  openForWriting(5, "b.txt");
  fileWriteText(5, "kept");
  closeAll();
  closeAll();
  EXPECT_EQ(runTimeErrorOf([] { fileEndLine(5); }), 52);
  openProbe(2, "a.txt");
  openProbe(5, "b.txt.part");
  EXPECT_EQ(fileLength(5), 4);
  closeAll();
  EXPECT_EQ(fileBytes("B.TXT.PART"), "kept");
}

TEST_F(TextFiles, FailuresAreToldApartByKind) {
  // Failures that a test can cause for real; a full medium, a folder, a link
  // and a read-only file have tests of their own.
  support::writeFile("PLAIN", "");
  EXPECT_EQ(runTimeErrorOf([] { openForWriting(2, "plain/a.txt"); }), 76);  // not a folder
  // No descriptor left: the limit is lowered in a child process alone.
  pid_t child = fork();
  if (child == 0) {
    rlimit none{3, 3};
    setrlimit(RLIMIT_NOFILE, &none);
    _exit(runTimeErrorOf([] { openForWriting(2, "many.txt"); }).value_or(0));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 67);
  EXPECT_FALSE(fs::exists("MANY.TXT.PART"));
}

/// The places of the three items the full-medium cases write, one a line.
const std::source_location itemPlaces[] = {
    std::source_location::current(),
    std::source_location::current(),
    std::source_location::current(),
};

/// Runs `action` in a child process whose files may grow to `limit` bytes,
/// with the signal of an oversized write ignored; hands back the run-time
/// error it ended with, its number and which of itemPlaces it was raised at
/// (1, 2, 3; 0 for none of them). An action that raises none gives {0, 0}.
template <typename Action>
std::pair<int, int> inChildWithFileLimit(rlim_t limit, Action action) {
  pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit bound{};
    getrlimit(RLIMIT_FSIZE, &bound);
    bound.rlim_cur = limit;
    if (setrlimit(RLIMIT_FSIZE, &bound) != 0) _exit(200);
    try {
      action();
    } catch (const RunTimeError& error) {
      int item = 0;
      for (int i = 0; i < 3; ++i)
        if (error.errorPosition == errorPosition(itemPlaces[i])) item = i + 1;
      _exit(error.number * 4 + item);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return {-1, -1};
  return {WEXITSTATUS(status) / 4, WEXITSTATUS(status) % 4};
}

TEST_F(TextFiles, AFullMediumIsError61AtTheItemThatDidNotFitAndKeepsWhatFitted) {
  struct Case {
    const char* what;
    rlim_t limit;
    int item;
    std::string kept;
  };
  const Case cases[] = {
      {"the medium fills in the middle of an item", 10, 2, "12345678 7"},
      {"the medium is full before an item", 8, 2, "12345678"},
      {"the medium fills in the middle of a line end", 12, 3, "12345678 7 \r"},
      {"the medium is full before the first item", 0, 1, ""},
  };
  for (const Case& c : cases) {
    // The items are handed over together, at the close; the failure is
    // still raised for the item that did not fit.
    auto [number, item] = inChildWithFileLimit(c.limit, [] {
      openForWriting(2, "full.txt");
      fileWriteText(2, "12345678", itemPlaces[0]);
      fileWriteNumber(2, 7, itemPlaces[1]);
      fileEndLine(2, itemPlaces[2]);
      closeAll();
    });
    EXPECT_EQ(number, 61) << c.what;
    EXPECT_EQ(item, c.item) << c.what;
    EXPECT_EQ(fileBytes("FULL.TXT.PART"), c.kept) << c.what;
  }
}

TEST_F(TextFiles, OneRunAtATimeWritesAFile) {
  openForWriting(2, "shared.txt");
  fileWriteText(2, "first run");
  // A second writer of the same name (as another run would be) is refused
  // and changes nothing; the first writes on and renames.
  EXPECT_EQ(runTimeErrorOf([] { openForWriting(3, "shared.txt"); }), 75);
  EXPECT_EQ(runTimeErrorOf([] { fileEndLine(3); }), 52);
  fileWriteText(2, ", whole");
  handOverFileItems();
  EXPECT_EQ(fileBytes("SHARED.TXT.PART"), "first run, whole");
  renameFile(2, "shared.txt");
  closeAll();
  EXPECT_EQ(fileBytes("SHARED.TXT"), "first run, whole");
  EXPECT_FALSE(fs::exists("SHARED.TXT.PART"));

  // Once closed, the name is free again: the next writer starts afresh.
  openForWriting(2, "shared.txt");
  closeAll();
  openForWriting(3, "shared.txt");
  fileWriteText(3, "next");
  closeAll();
  EXPECT_EQ(fileBytes("SHARED.TXT.PART"), "next");
}

TEST_F(TextFiles, OnlyTheFileUnderItsTemporaryNameIsRenamed) {
  openForWriting(2, "moved.txt");
  fileWriteText(2, "mine");
  // Someone puts another file at the temporary name while it is written.
  fs::rename("MOVED.TXT.PART", "ASIDE");
  support::writeFile("MOVED.TXT.PART", "planted");
  EXPECT_EQ(runTimeErrorOf([] { renameFile(2, "moved.txt"); }), 75);
  closeAll();
  EXPECT_FALSE(fs::exists("MOVED.TXT"));
  EXPECT_EQ(fileBytes("MOVED.TXT.PART"), "planted");
  EXPECT_EQ(runTimeErrorOf([] { renameFile(2, "moved.txt"); }), 52);
}

TEST_F(TextFiles, ItemsOfEveryKindReachTheFileInOrder) {
  openForWriting(2, "items.txt");
  fileWriteText(2, std::string(5000, 'x'));
  fileWriteNumber(2, 7);
  fileWriteField4(2, 12);
  fileEndLine(2);
  fileWriteText(2, "");
  fileEndLine(2);
  closeAll();
  EXPECT_EQ(fileBytes("ITEMS.TXT.PART"), std::string(5000, 'x') + " 7   12\r\n\r\n");
}

}  // namespace
