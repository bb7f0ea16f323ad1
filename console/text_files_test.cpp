#include "console/text_files.h"

#include "platform/files/files_fake.h"
#include "tests/support/errors.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
  // The pairs sit on the edges of the rules: the bytes just before a and just after z, bytes from
  // 80h up, and lengths on both sides of the cut. A name of 300 letters loses 45, one of exactly
  // 255 loses none.
  const Case cases[] = {
      {"0941_07.txt", "0941_07.TXT"},
      {"`az{AZ@[", "`AZ{AZ@["},  // only a-z change: not the bytes beside them
      {"\x80\xa0\xe0q.TXT", "\x80\xa0\xe0Q.TXT"},
      {std::string(300, 'k'), std::string(255, 'K')},
      {std::string(255, 'b'), std::string(255, 'B')},
  };
  for (const Case& c : cases) EXPECT_EQ(preparedFileName(c.name), c.prepared) << c.name;
}

// The first open reports that the name is absent, and openProbe then creates it. The last check
// needs a file system that tells small letters from capitals, or the raised name would be found
// under the small one too.
TEST_F(TextFiles, ProbeCreatesAnAbsentFileEmptyUnderItsPreparedName) {
  openProbe(2, "0941_07.txt");
  EXPECT_EQ(fileLength(2), 0);
  closeAll();
  ASSERT_TRUE(fs::is_regular_file("0941_07.TXT"));
  EXPECT_EQ(fs::file_size("0941_07.TXT"), 0u);
  EXPECT_FALSE(fs::exists("0941_07.txt"));
}

TEST_F(TextFiles, ProbeGivesTheLengthAndLeavesTheContentsAlone) {
  // The byte 1Ah counts like any other and does not end the file: "ab", CR, LF and 1Ah give a
  // length of 5. The explicit 5 in the constructor states that length.
  for (std::string contents : {std::string(), std::string("\x1a"), std::string("ab\r\n\x1a", 5),
                               std::string(70000, '7')}) {
    support::writeFile("OLD.TXT", contents);
    openProbe(2, "old.txt");
    EXPECT_EQ(fileLength(2), std::int64_t(contents.size()));
    // Asked a second time because taking the length must not change what the next call reports.
    EXPECT_EQ(fileLength(2), std::int64_t(contents.size()));
    closeAll();
    EXPECT_EQ(fileBytes("OLD.TXT"), contents);
  }
}

// A probe opens for reading and writing, so a file that may only be read fails with EACCES, which
// the errno table turns into 75.
TEST_F(TextFiles, ProbeOfAReadOnlyFileIsAccessRefused) {
  support::writeFile("LOCKED.TXT", "data");
  fs::permissions("LOCKED.TXT",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The user is changed in a child process because the change cannot be taken back, and the parent
  // still has to clean up as itself. The child leaves through _exit, so it never runs on into the
  // rest of the test program, and its exit status carries the error number, which fits as it is
  // below 256.
  pid_t child = fork();
  if (child == 0) {
    // Permissions do not stop the superuser: probe as an ordinary user.
    if (geteuid() == 0) {
      // The folder must be opened to others while the child is still the superuser; afterwards it
      // could no longer change the permissions, and the probe would fail on the folder instead of
      // on the file.
      fs::permissions(".", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
      // Groups go first and the user last, since giving up the superuser's id also gives up the
      // right to change the other two. Status 200 marks a failed switch, so it cannot be taken for
      // the expected 75 or for 0.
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

// syncFolder cannot open such a folder and reports EACCES, which renameFile must pass over: by
// then the name has been given. Any other failure of that sync is raised.
TEST_F(TextFiles, RenameWorksInAFolderThatCanBeWrittenButNotRead) {
  fs::create_directory("dropbox");
  // Only the superuser can, and needs to, give the folder away: the child will run as 65534 and
  // must own it for the owner permissions below to apply. An ordinary user owns the folder
  // already.
  if (geteuid() == 0 && chown("dropbox", 65534, 65534) != 0) FAIL() << "chown";
  // Write and execute let names be made and renamed inside; without read the folder itself cannot
  // be opened for reading.
  fs::permissions("dropbox", fs::perms::owner_write | fs::perms::owner_exec);
  pid_t child = fork();
  if (child == 0) {
    // Permissions do not stop the superuser: rename as an ordinary user.
    if (geteuid() == 0) {
      // The child only has to pass through the scratch folder to reach dropbox, so execute is
      // enough for others.
      fs::permissions(".", fs::perms::owner_all | fs::perms::others_exec);
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(200);
    }
    // Entered before the open because the files are named relative to the current directory, and
    // syncFolder takes no name. Status 201 tells a failure here from a failed change of user.
    if (chdir("dropbox") != 0) _exit(201);
    _exit(runTimeErrorOf([] {
            openForWriting(2, "0003_02.txt");
            fileWriteText(2, "data");
            renameFile(2);
            closeAll();
          }).value_or(0));
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Permissions are given back first; without them an ordinary user could not look into the folder
  // below, nor could it be cleared away.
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

// openRegularFile can refuse these in two ways: the open itself fails, or it succeeds and the
// status shows something other than a regular file. Both have to end in 75.
const Planted plantedThings[] = {
    {"a folder", [](const char* name) { fs::create_directory(name); }},
    {"a link to a file", [](const char* name) { fs::create_symlink("TARGET", name); }},
    {"a link to nothing", [](const char* name) { fs::create_symlink("NOTHING", name); }},
    {"a link to a folder", [](const char* name) { fs::create_symlink(".", name); }},
    {"a FIFO", [](const char* name) { ASSERT_EQ(mkfifo(name, 0600), 0); }},
    {"a socket",
     [](const char* name) {
       // Binding is what makes the socket's name in the folder; the name stays after the handle is
       // closed, so the open meets a socket nobody listens on.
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
    // The entry's own type is taken, not that of a link's target, so a link replaced by a copy of
    // its target would show as a change.
    fs::file_type type = entry.symlink_status().type();
    // Only regular files are read: opening a FIFO for reading would wait for a writer, and a
    // folder has no bytes to read.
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
  // The object is planted at the name each call really opens: a probe opens the prepared name,
  // writing opens the temporary one with .PART added.
  const Open opens[] = {
      {"probe", "0003_02.TXT", [] { openProbe(2, "0003_02.txt"); }},
      {"open for writing", "0003_02.TXT.PART", [] { openForWriting(2, "0003_02.txt"); }},
  };
  for (const Open& o : opens) {
    for (const Planted& p : plantedThings) {
      SCOPED_TRACE(std::string(o.what) + " of " + p.what);
      for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
      // This is the target of the planted link to a file. As it is part of the compared state, an
      // open that followed the link and emptied it would be noticed.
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

// ENOENT has two meanings for a probe. At first it only says that the file is absent, so creation
// is tried; when creation reports it too, the path itself is missing, and the loop stops with 76.
TEST_F(TextFiles, AMissingDirectoryOnThePathIsError76) {
  EXPECT_EQ(runTimeErrorOf([] { openProbe(2, "nowhere/a.txt"); }), 76);
  EXPECT_EQ(runTimeErrorOf([] { openForWriting(2, "nowhere/a.txt"); }), 76);
}

TEST_F(TextFiles, WritingEmptiesTheFileAndAppendsEveryItemAsGiven) {
  // A temporary file left by a run that ended early is taken over.
  support::writeFile("OUT.TXT.PART", "an earlier, longer content");
  openForWriting(2, "out.txt");
  // Zero at once, although the old file had content: openForWriting empties it as soon as it holds
  // the lock, before any item is written.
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
  // The number forms bring their own spaces. The text ends in one space and the field of 12 is two
  // spaces and 12, so three spaces follow the equals sign. 7 is written with a space on each side
  // and -5 with one after it. The empty text adds nothing, and the last three bytes go out
  // unchanged.
  EXPECT_EQ(fileBytes("OUT.TXT.PART"),
            "\x89\x8a\x80\x91\x8b\x80 =   12/9999\r\n\r\n 7 -5 \x1a\x80\xff");
}

// The 9998 digits and the line end make 10000 bytes, with no break put in at any line width. That
// is far below the one-mebibyte buffer, so both items are gathered and handed over at the close.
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
  // fileLength hands the gathered items over before it asks the file system; otherwise the three
  // bytes would still be in memory and the answer would be 0.
  EXPECT_EQ(fileLength(2), 3);
  // Bytes added behind the program's back count, yet the next item still
  // goes to the program's own position.
  int other = open("GROW.TXT.PART", O_WRONLY | O_APPEND);
  ASSERT_GE(other, 0);
  ASSERT_EQ(write(other, "XYZ", 3), 3);
  close(other);
  EXPECT_EQ(fileLength(2), 6);
  // The program's position is 3 while the file is 6 bytes long, so this byte lands on the X rather
  // than after the Z.
  fileWriteText(2, "d");
  // Still 6, as a byte was replaced and none added. This call also hands over the "d", which the
  // next check needs to see on disk.
  EXPECT_EQ(fileLength(2), 6);
  EXPECT_EQ(fileBytes("GROW.TXT.PART"), "abcdYZ");
  // The close makes the file end at the position.
  closeAll();
  // The position is 4, so closeAll cuts the file to 4 bytes and the Y and Z are dropped.
  EXPECT_EQ(fileBytes("GROW.TXT.PART"), "abcd");
}

TEST_F(TextFiles, TheCloseRaisesItsFirstFailure) {
  // Files made longer behind the program's back are cut at the close; when
  // the hand-over before fails, or an earlier file's cut, that failure is the
  // one raised, whatever fails after it.
  using fake_files::Call;
  struct Case {
    const char* what;
    std::function<void()> plant;
    int number;
  };
  const Case cases[] = {
      {"the hand-over fails, then the cut of a lengthened file",
       [] {
         fake_files::failWritesAt(0, EIO, false);
         fake_files::failCall(Call::truncate, 1, EROFS);
       },
       72},
      {"the hand-over fails, then the status before the cut",
       [] {
         fake_files::failWritesAt(0, ENOSPC, true);
         fake_files::failCall(Call::status, 1, EIO);
       },
       61},
      {"only the cut fails", [] { fake_files::failCall(Call::truncate, 1, EROFS); }, 70},
      {"the cuts of both files fail",
       [] {
         fake_files::failCall(Call::truncate, 1, EROFS);
         fake_files::failCall(Call::truncate, 2, EIO);
       },
       70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    fake_files::reset();
    openForWriting(2, "first.txt");
    openForWriting(3, "second.txt");
    fileWriteText(3, "3");
    handOverFileItems();
    fileWriteText(2, "items");
    // Someone else writes on at the end of both files.
    for (const char* name : {"FIRST.TXT.PART", "SECOND.TXT.PART"}) {
      const int other = open(name, O_WRONLY | O_APPEND);
      ASSERT_GE(other, 0);
      ASSERT_EQ(write(other, "XYZ", 3), 3);
      close(other);
    }
    c.plant();
    EXPECT_EQ(runTimeErrorOf([] { closeAll(); }), c.number);
    fake_files::reset();
    // The table is empty all the same.
    EXPECT_EQ(runTimeErrorOf([] { fileEndLine(2); }), 52);
    EXPECT_EQ(runTimeErrorOf([] { fileEndLine(3); }), 52);
    // The failed hand-over's error is kept for the console's next hand-over.
    closeAll();
  }
}

TEST_F(TextFiles, MisusedFileNumbersAndNamesAreRefused) {
  openProbe(2, "probe.txt");
  openForWriting(3, "written.txt");
  struct Case {
    const char* what;
    void (*action)();
    int number;
  };
  // Number 2 is a probe, 3 is open for writing and 4 is closed throughout. prepareOpen looks at
  // the name before the number, so an empty name gives 64 even when the number is taken.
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
  // The cases share the two open files, so each one also relies on the refusals before it having
  // left the table as it was.
  for (const Case& c : cases) EXPECT_EQ(runTimeErrorOf(c.action), c.number) << c.what;
  closeAll();
  // prepareOpen raises its errors before the file system is asked for anything, so a refused open
  // makes no file.
  EXPECT_FALSE(fs::exists("X.TXT"));
  EXPECT_EQ(fs::file_size("PROBE.TXT"), 0u);
  EXPECT_EQ(fs::file_size("WRITTEN.TXT.PART"), 0u);
}

TEST_F(TextFiles, CloseAllClosesEveryFileAndMayComeAgain) {
  // With nothing open and nothing gathered this must do nothing, as it must again when called
  // twice in a row below.
  closeAll();
  openProbe(2, "a.txt");
  openForWriting(5, "b.txt");
  fileWriteText(5, "kept");
  closeAll();
  closeAll();
  EXPECT_EQ(runTimeErrorOf([] { fileEndLine(5); }), 52);
  openProbe(2, "a.txt");
  // The name is raised to B.TXT.PART, so the probe opens the very file that number 5 wrote under
  // its temporary name.
  openProbe(5, "b.txt.part");
  EXPECT_EQ(fileLength(5), 4);
  closeAll();
  // A probe's position stays 0. closeAll cuts only files open for writing to their position;
  // cutting a probed one would have emptied this file.
  EXPECT_EQ(fileBytes("B.TXT.PART"), "kept");
}

TEST_F(TextFiles, FailuresOfOpensAreToldApartByKind) {
  // A folder on the path that is a file is a real failure; the others are
  // planted in the file system.
  support::writeFile("PLAIN", "");
  EXPECT_EQ(runTimeErrorOf([] { openForWriting(2, "plain/a.txt"); }), 76);
  using fake_files::Call;
  struct Case {
    const char* what;
    Call call;  ///< the open, or the status call just after it
    int error;
    int number;
  };
  const Case cases[] = {
      {"no descriptor left", Call::open, EMFILE, 67},
      {"no memory", Call::open, ENOMEM, 7},
      {"a device failure", Call::open, EIO, 72},
      {"a read-only file system", Call::open, EROFS, 70},
      {"a failure of no known kind", Call::open, EOVERFLOW, 51},
      {"the opened file's status: a device failure", Call::status, EIO, 72},
      {"the opened file's status: no memory", Call::status, ENOMEM, 7},
      {"the opened file's status: the device gone (a stick pulled out)", Call::status, ENXIO, 57},
  };
  for (const Case& c : cases) {
    fake_files::failCall(c.call, 1, c.error);
    EXPECT_EQ(runTimeErrorOf([] { openForWriting(2, "many.txt"); }), c.number) << c.what;
    // A file the open made stays empty; nothing else is made.
    if (c.call == Call::open) {
      EXPECT_FALSE(fs::exists("MANY.TXT.PART")) << c.what;
    } else {
      EXPECT_EQ(fs::file_size("MANY.TXT.PART"), 0u) << c.what;
    }
    // The failed open left the number closed.
    EXPECT_EQ(runTimeErrorOf([] { fileEndLine(2); }), 52) << c.what;
  }
  // A signal that cuts an open off is no failure: the open is made again.
  fake_files::failCall(fake_files::Call::open, 1, EINTR);
  openForWriting(2, "many.txt");
  closeAll();
  EXPECT_TRUE(fs::exists("MANY.TXT.PART"));
}

/// The places of the three items the hand-over cases write, one a line.
const std::source_location itemPlaces[] = {
    std::source_location::current(),
    std::source_location::current(),
    std::source_location::current(),
};

/// Which of itemPlaces `error` was raised at (1, 2, 3), or 0.
int itemOf(const RunTimeError& error) {
  // The error holds a position rather than a source location, so each place is converted the same
  // way before comparing. A result of 0 means that the error was raised somewhere else.
  for (int i = 0; i < 3; ++i)
    if (error.errorPosition == errorPosition(itemPlaces[i])) return i + 1;
  return 0;
}

TEST_F(TextFiles, AFailedHandOverIsRaisedAtItsItemWithTheBytesItsOwnWriteWouldKeep) {
  // Three items gathered and handed over together at the close: bytes 0-7,
  // 8-10 and 11-12 of the file.
  const std::string items = "12345678 7 \r\n";
  const std::size_t itemStarts[] = {0, 8, 11};
  struct Case {
    std::string what;
    std::function<void()> plant;
    int number;  ///< 0: no failure
    int item;
    std::string kept;
    int items = 3;  ///< how many of the three items are written
  };
  std::vector<Case> cases;
  struct Kind {
    const char* what;
    int error;
    bool partial;
    int number;
  };
  // A full disk and a size limit take what fits, then fail; a device fails
  // a write whole.
  const Kind kinds[] = {
      {"a full disk", ENOSPC, true, 61},
      {"a file-size limit", EFBIG, true, 61},
      {"a full quota", EDQUOT, true, 61},
      {"a device failure", EIO, false, 72},
      {"no memory", ENOMEM, false, 7},
      {"the device gone (a stick pulled out)", ENXIO, false, 57},
  };
  struct Place {
    const char* what;
    std::int64_t offset;
    int item;
  };
  const Place places[] = {
      {"before the first item", 0, 1},  {"in the first item", 4, 1},
      {"before the middle item", 8, 2}, {"in the middle item", 9, 2},
      {"before the last item", 11, 3},  {"in the last item", 12, 3},
  };
  for (const Kind& k : kinds) {
    for (const Place& p : places) {
      const std::size_t start = itemStarts[p.item - 1];
      cases.push_back({std::string(k.what) + " " + p.what,
                       [k, p] { fake_files::failWritesAt(p.offset, k.error, k.partial); }, k.number,
                       p.item,
                       items.substr(0, k.partial ? static_cast<std::size_t>(p.offset) : start)});
    }
  }
  cases.push_back({"a signal cuts the write off: it is made again",
                   [] { fake_files::failCall(fake_files::Call::write, 1, EINTR); }, 0, 0, items});
  cases.push_back({"a signal cuts the write of one item off: it is made again",
                   [] { fake_files::failCall(fake_files::Call::write, 1, EINTR); }, 0, 0,
                   items.substr(0, 8), 1});
  cases.push_back({"the file takes part of the write: the rest follows",
                   [] { fake_files::shortWrite(1, 5); }, 0, 0, items});
  cases.push_back({"the file takes nothing and reports no failure: it is full",
                   [] { fake_files::shortWrite(1, 0); }, 61, 1, ""});
  // The first item is one text, or two joined: a failure between its two
  // pieces is still the first item's, and keeps what its one write would.
  // The items written by one call of fileWriteItems fail as the same items
  // written one call each.
  enum class Way { separate, joined, together };
  for (const Way way : {Way::separate, Way::joined, Way::together}) {
    for (const Case& c : cases) {
      const std::string what = c.what + (way == Way::joined     ? ", the first item joined"
                                         : way == Way::together ? ", the items in one call"
                                                                : "");
      fake_files::reset();
      openForWriting(2, "full.txt");
      c.plant();
      std::optional<RunTimeError> raised;
      try {
        if (way == Way::together && c.items == 3) {
          fileWriteItems(2, {
                                FileItem::joined("1234", "5678", itemPlaces[0]),
                                FileItem::text(" 7 ", itemPlaces[1]),
                                FileItem::lineEnd(itemPlaces[2]),
                            });
        } else if (way == Way::together) {
          fileWriteItems(2, {FileItem::text("12345678", itemPlaces[0])});
        } else {
          if (way == Way::joined) {
            fileWriteJoined(2, {"1234", "5678"}, itemPlaces[0]);
          } else {
            fileWriteText(2, "12345678", itemPlaces[0]);
          }
          if (c.items == 3) {
            fileWriteNumber(2, 7, itemPlaces[1]);
            fileEndLine(2, itemPlaces[2]);
          }
        }
        closeAll();
      } catch (const RunTimeError& error) {
        raised = error;
      }
      fake_files::reset();
      closeAll();
      EXPECT_EQ(raised ? raised->number : 0, c.number) << what;
      EXPECT_EQ(raised ? itemOf(*raised) : 0, c.item) << what;
      EXPECT_EQ(fileBytes("FULL.TXT.PART"), c.kept) << what;
    }
  }
}

TEST_F(TextFiles, ItemsHandedOverWhileMoreAreGatheredFailAtTheirItemAndTakeNoLaterOne) {
  // Four megabytes of 100-byte items, far more than the gathered items hold:
  // they go to the file in parts, each written while the next is gathered.
  // A failure in the second part is raised for the item it struck, at the
  // latest by the hand-over before anything is shown, and no item gathered
  // after that one reaches the file.
  constexpr std::size_t itemSize = 100;
  constexpr std::size_t itemCount = 40000;
  constexpr std::size_t struck = 15000;
  constexpr std::size_t offset = struck * itemSize + 37;
  struct Case {
    const char* what;
    int error;
    bool partial;
    int number;
    std::size_t kept;
  };
  const Case cases[] = {
      {"every part written", 0, false, 0, itemCount * itemSize},
      {"a full disk in the second part", ENOSPC, true, 61, offset},
      {"a device failure in the second part", EIO, false, 72, struck * itemSize},
  };
  for (const Case& c : cases) {
    fake_files::reset();
    openForWriting(2, "long.txt");
    if (c.error != 0) fake_files::failWritesAt(offset, c.error, c.partial);
    std::string written;
    std::optional<RunTimeError> raised;
    try {
      for (std::size_t i = 0; i < itemCount; ++i) {
        std::string item = std::to_string(i);
        item.resize(itemSize, static_cast<char>('a' + i % 26));
        written += item;
        fileWriteText(2, item, itemPlaces[i < struck ? 0 : i == struck ? 1 : 2]);
      }
      handOverFileItems();
    } catch (const RunTimeError& error) {
      raised = error;
    }
    // The hand-over before the report, and the close.
    if (raised) {
      EXPECT_EQ(runTimeErrorOf(handOverFileItems).value_or(raised->number), c.number) << c.what;
    }
    fake_files::reset();
    closeAll();
    EXPECT_EQ(raised ? raised->number : 0, c.number) << c.what;
    EXPECT_EQ(raised ? itemOf(*raised) : 0, c.error != 0 ? 2 : 0) << c.what;
    EXPECT_EQ(fileBytes("LONG.TXT.PART"), written.substr(0, c.kept)) << c.what;
  }
}

TEST_F(TextFiles, ALongTextKeptInPlaceIsHeldUntilItsItemsAreHandedOver) {
  // The caller lets go of the digits before the hand-over, as a run-time
  // error passing through the listing does: the gathered items still hold
  // them, and the file gets them whole.
  auto digits = std::make_shared<const std::string>(4000, '7');
  const std::weak_ptr<const std::string> watched = digits;
  openForWriting(2, "kept.txt");
  {
    const std::shared_ptr<const void> keeper = digits;
    fileWriteItems(2, {FileItem::joinedKept("0.", *digits, keeper), FileItem::lineEnd()});
    // A short text with a keeper is copied like any other.
    fileWriteItems(2, {FileItem::joinedKept("1.", "23", keeper), FileItem::lineEnd()});
  }
  digits.reset();
  EXPECT_FALSE(watched.expired());
  handOverFileItems();
  EXPECT_TRUE(watched.expired());
  closeAll();
  EXPECT_EQ(fileBytes("KEPT.TXT.PART"), "0." + std::string(4000, '7') + "\r\n1.23\r\n");
}

TEST_F(TextFiles, AFailedHandOverOfATextKeptInPlaceIsRaisedAtItsItem) {
  // Three items: bytes 0-1, then 2 copied and 600 kept in place (2-602),
  // then the line end (603-604).
  const std::string kept(600, 'k');
  const std::string items = "ab" + ("x" + kept) + "\r\n";
  struct Case {
    const char* what;
    std::function<void()> plant;
    int number;
    int item;
    std::size_t kept;
  };
  const Case cases[] = {
      {"a full disk before the kept item", [] { fake_files::failWritesAt(2, ENOSPC, true); }, 61, 2,
       2},
      {"a full disk in the kept text", [] { fake_files::failWritesAt(300, ENOSPC, true); }, 61, 2,
       300},
      {"a full disk at the last item", [] { fake_files::failWritesAt(603, ENOSPC, true); }, 61, 3,
       603},
      {"a device failure in the kept text", [] { fake_files::failWritesAt(300, EIO, false); }, 72,
       2, 2},
      {"the file takes part of the kept text: the rest follows",
       [] { fake_files::shortWrite(1, 300); }, 0, 0, items.size()},
  };
  for (const Case& c : cases) {
    fake_files::reset();
    openForWriting(2, "full.txt");
    c.plant();
    const auto keeper = std::make_shared<const std::string>(kept);
    std::optional<RunTimeError> raised;
    try {
      fileWriteItems(2, {
                            FileItem::text("ab", itemPlaces[0]),
                            FileItem::joinedKept("x", *keeper, keeper, itemPlaces[1]),
                            FileItem::lineEnd(itemPlaces[2]),
                        });
      closeAll();
    } catch (const RunTimeError& error) {
      raised = error;
    }
    fake_files::reset();
    closeAll();
    EXPECT_EQ(raised ? raised->number : 0, c.number) << c.what;
    EXPECT_EQ(raised ? itemOf(*raised) : 0, c.item) << c.what;
    EXPECT_EQ(fileBytes("FULL.TXT.PART"), items.substr(0, c.kept)) << c.what;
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
  // Needed before reading from disk: the second item is still only gathered, and fileBytes does
  // not go through the numbered files.
  handOverFileItems();
  EXPECT_EQ(fileBytes("SHARED.TXT.PART"), "first run, whole");
  renameFile(2);
  closeAll();
  EXPECT_EQ(fileBytes("SHARED.TXT"), "first run, whole");
  EXPECT_FALSE(fs::exists("SHARED.TXT.PART"));

  // Once closed, the name is free again: the next writer starts afresh.
  openForWriting(2, "shared.txt");
  closeAll();
  // The last writer left an empty .PART behind. A file without a holder is taken over, whichever
  // number opens it.
  openForWriting(3, "shared.txt");
  fileWriteText(3, "next");
  closeAll();
  EXPECT_EQ(fileBytes("SHARED.TXT.PART"), "next");
}

TEST_F(TextFiles, OnlyTheFileUnderItsTemporaryNameIsRenamed) {
  // While the file is written, someone moves it aside and puts something
  // else at its temporary name.
  struct Case {
    const char* what;
    void (*plant)();
    const char* left;  ///< what the temporary name then holds
  };
  const Case cases[] = {
      {"another file", [] { support::writeFile("MOVED.TXT.PART", "planted"); }, "planted"},
      {"a link to the moved file", [] { fs::create_symlink("ASIDE", "MOVED.TXT.PART"); }, "mine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    openForWriting(2, "moved.txt");
    fileWriteText(2, "mine");
    handOverFileItems();
    fs::rename("MOVED.TXT.PART", "ASIDE");
    c.plant();
    EXPECT_EQ(runTimeErrorOf([] { renameFile(2); }), 75);
    closeAll();
    EXPECT_FALSE(fs::exists("MOVED.TXT"));
    EXPECT_EQ(fileBytes("MOVED.TXT.PART"), c.left);
    EXPECT_EQ(fileBytes("ASIDE"), "mine");
    EXPECT_EQ(runTimeErrorOf([] { renameFile(2); }), 52);
  }
}

/// How folderState shows a regular file with these bytes, and a link.
std::string regularFile(const std::string& bytes) {
  return std::to_string(static_cast<int>(fs::file_type::regular)) + ":" + bytes;
}
std::string symbolicLink() {
  return std::to_string(static_cast<int>(fs::file_type::symlink)) + ":";
}
std::string folder() {
  return std::to_string(static_cast<int>(fs::file_type::directory)) + ":";
}

/// Writes `bytes` into the file at `name`, as a shell's > does: the same
/// file, emptied first, when there is one.
void saveInto(const char* name, const std::string& bytes) {
  // The inode stays the same, so only the size can show renameFile that the probe's file now holds
  // data.
  support::writeFile(name, bytes);
}

/// Saves `bytes` at `name` as a new file renamed over what is there, as an
/// editor does.
void saveAsNewFile(const char* name, const std::string& bytes) {
  // The new file exists beside the old one before it takes the name, so the two cannot share an
  // inode. That makes even an empty replacement recognisable.
  support::writeFile("EDITOR.TMP", bytes);
  fs::rename("EDITOR.TMP", name);
}

TEST_F(TextFiles, OnlyThisUsersFileWithOneNameIsWritten) {
  struct Case {
    const char* what;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"a hard link to a file with content",
       [] {
         support::writeFile("ESSAY", "the user's essay");
         // The file now has two links. Emptying it through this name would empty ESSAY as well, so
         // refuseOthersFile has to act before the truncation.
         fs::create_hard_link("ESSAY", "W.TXT.PART");
       }},
      {"another user's file, which this user may write",
       [] {
         support::writeFile("W.TXT.PART", "theirs");
         fs::permissions("W.TXT.PART", fs::perms::all);
         // The file on disk keeps its real owner; only the user the program believes it runs as
         // changes. With all permissions granted the open succeeds, so the refusal must come from
         // the owner check.
         fake_files::runAs(geteuid() + 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    fake_files::reset();
    c.plant();
    const auto before = folderState();
    EXPECT_EQ(runTimeErrorOf([] { openForWriting(2, "w.txt"); }), 75);
    EXPECT_EQ(folderState(), before);
    // The failed open left the number closed.
    openProbe(2, "other.txt");
    closeAll();
  }
}

TEST_F(TextFiles, TheResultsTakeTheNameOnlyFromTheProbesEmptyFile) {
  struct Case {
    const char* what;
    std::function<void()> plant;  ///< before the rename: failures, others' doings
    int error;                    ///< 0: none
    std::map<std::string, std::string> after;
  };
  using fake_files::Call;
  const std::string results = regularFile("results");
  const Case cases[] = {
      {"no one else at work", [] {}, 0, {{"R.TXT", results}}},
      {"data saved into the probe's file",
       [] { fake_files::beforeCall(Call::rename, 1, [] { saveInto("R.TXT", "teacher's"); }); },
       75,
       {{"R.TXT", regularFile("teacher's")}, {"R.TXT.PART", results}}},
      {"a file saved in its place",
       [] { fake_files::beforeCall(Call::rename, 1, [] { saveAsNewFile("R.TXT", "teacher's"); }); },
       75,
       {{"R.TXT", regularFile("teacher's")}, {"R.TXT.PART", results}}},
      {"another empty file in its place",
       [] { fake_files::beforeCall(Call::rename, 1, [] { saveAsNewFile("R.TXT", ""); }); },
       75,
       {{"R.TXT", regularFile("")}, {"R.TXT.PART", results}}},
      {"a link in its place",
       [] {
         fake_files::beforeCall(Call::rename, 1, [] {
           fs::remove("R.TXT");
           fs::create_symlink("ELSEWHERE", "R.TXT");
         });
       },
       75,
       {{"R.TXT", symbolicLink()}, {"R.TXT.PART", results}}},
      {"the probe's file removed: the name is free",
       [] { fake_files::beforeCall(Call::rename, 1, [] { fs::remove("R.TXT"); }); },
       0,
       {{"R.TXT", results}}},
      {"a file saved while the name is free",
       [] { fake_files::beforeCall(Call::rename, 2, [] { saveInto("R.TXT", "teacher's"); }); },
       75,
       {{"R.TXT", regularFile("teacher's")}, {"R.TXT.PART", results}}},
      {"the name the probe's file goes aside to is taken",
       [] { support::writeFile("R.TXT.PROBE", "someone's"); },
       75,
       {{"R.TXT", regularFile("")},
        {"R.TXT.PROBE", regularFile("someone's")},
        {"R.TXT.PART", results}}},
      {"an empty file left at the aside name by a run that ended between its renames",
       [] { support::writeFile("R.TXT.PROBE", ""); },
       0,
       {{"R.TXT", results}}},
      {"a link left at the aside name",
       [] { fs::create_symlink("ELSEWHERE", "R.TXT.PROBE"); },
       75,
       {{"R.TXT", regularFile("")}, {"R.TXT.PROBE", symbolicLink()}, {"R.TXT.PART", results}}},
      {"a folder at the aside name",
       [] { fs::create_directory("R.TXT.PROBE"); },
       75,
       {{"R.TXT", regularFile("")}, {"R.TXT.PROBE", folder()}, {"R.TXT.PART", results}}},
      {"an empty file with a second name at the aside name",
       [] {
         support::writeFile("R.TXT.PROBE", "");
         fs::create_hard_link("R.TXT.PROBE", "KEPT");
       },
       75,
       {{"R.TXT", regularFile("")},
        {"R.TXT.PROBE", regularFile("")},
        {"KEPT", regularFile("")},
        {"R.TXT.PART", results}}},
      {"the probe's file gets another inode number while no one holds it",
       [] { fake_files::forgetUnheldInodes(); },
       0,
       {{"R.TXT", results}}},
      {"a link to the probe's file in its place",
       [] {
         fake_files::beforeCall(Call::rename, 1, [] {
           fs::rename("R.TXT", "MOVED");
           fs::create_symlink("MOVED", "R.TXT");
         });
       },
       75,
       {{"R.TXT", symbolicLink()}, {"MOVED", regularFile("")}, {"R.TXT.PART", results}}},
      {"a file system that renames only replacing",
       [] { fake_files::renameOnlyReplacing(); },
       0,
       {{"R.TXT", results}}},
      {"... where an empty file left at the aside name by a run that ended between its renames "
       "is taken back",
       [] {
         fake_files::renameOnlyReplacing();
         support::writeFile("R.TXT.PROBE", "");
       },
       0,
       {{"R.TXT", results}}},
      {"... where data left at the aside name stays",
       [] {
         fake_files::renameOnlyReplacing();
         support::writeFile("R.TXT.PROBE", "someone's");
       },
       75,
       {{"R.TXT", regularFile("")},
        {"R.TXT.PROBE", regularFile("someone's")},
        {"R.TXT.PART", results}}},
      {"... where a file saved while the name is free stays",
       [] {
         fake_files::renameOnlyReplacing();
         fake_files::beforeCall(Call::rename, 3, [] { saveAsNewFile("R.TXT", "teacher's"); });
       },
       75,
       {{"R.TXT", regularFile("teacher's")}, {"R.TXT.PART", results}}},
      {"the name cannot be given: the probe's file is put back",
       [] { fake_files::failCall(Call::rename, 2, EIO); },
       72,
       {{"R.TXT", regularFile("")}, {"R.TXT.PART", results}}},
      {"a file system that cannot rename to a free name only",
       [] {
         fake_files::failCall(Call::rename, 1, EINVAL);
         fake_files::failCall(Call::rename, 3, EINVAL);
       },
       0,
       {{"R.TXT", results}}},
      {"... where data saved into the probe's file is still seen",
       [] {
         fake_files::failCall(Call::rename, 1, ENOSYS);
         fake_files::beforeCall(Call::rename, 1, [] { saveInto("R.TXT", "teacher's"); });
       },
       75,
       {{"R.TXT", regularFile("teacher's")}, {"R.TXT.PART", results}}},
      {"the folder's sync fails: the name may not be on the disk yet",
       [] { fake_files::failCall(Call::syncFolder, 1, EIO); },
       72,
       {{"R.TXT", results}}},
      {"the folder cannot be read to be synced",
       [] { fake_files::failCall(Call::syncFolder, 1, EACCES); },
       0,
       {{"R.TXT", results}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    fake_files::reset();
    openProbe(2, "r.txt");
    ASSERT_EQ(fileLength(2), 0);
    closeAll();
    openForWriting(2, "r.txt");
    fileWriteText(2, "results");
    c.plant();
    EXPECT_EQ(runTimeErrorOf([] { renameFile(2); }).value_or(0), c.error);
    closeAll();
    EXPECT_EQ(folderState(), c.after);
  }
}

/// The error `action` raises, with the file it names as standing in the way.
std::optional<RunTimeError> raisedBy(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunTimeError& error) {
    return error;
  }
  return std::nullopt;
}

TEST_F(TextFiles, AccessRefusedNamesTheFileInTheWayWithItsOwner) {
  using fake_files::Call;
  const std::uint32_t me = geteuid();
  const std::uint32_t other = me + 1;
  struct Case {
    const char* what;
    std::function<void()> plant;   ///< before the file calls
    std::function<void()> action;  ///< what raises 75
    std::optional<BlockingFile> named;
  };
  const Case cases[] = {
      {"the probe of a file this user may not write",
       [] {
         support::writeFile("R.TXT", "results");
         fake_files::failCall(Call::open, 1, EACCES);
       },
       [] { openProbe(2, "r.txt"); }, BlockingFile{"R.TXT", me, Blocking::ownFile}},
      {"the probe of another user's file",
       [other] {
         support::writeFile("R.TXT", "");
         fake_files::runAs(other);
         fake_files::failCall(Call::open, 1, EACCES);
       },
       [] { openProbe(2, "r.txt"); }, BlockingFile{"R.TXT", me, Blocking::othersFile}},
      {"a folder at the name", [] { fs::create_directory("R.TXT"); }, [] { openProbe(2, "r.txt"); },
       BlockingFile{"R.TXT", me, Blocking::ownFile}},
      {"a folder that takes no new file: nothing in the way",
       [] { fake_files::failCall(Call::open, 2, EACCES); }, [] { openProbe(2, "r.txt"); },
       std::nullopt},
      {"another user's temporary file",
       [other] {
         support::writeFile("R.TXT.PART", "theirs");
         fake_files::runAs(other);
       },
       [] { openForWriting(2, "r.txt"); }, BlockingFile{"R.TXT.PART", me, Blocking::othersFile}},
      {"a temporary file another run is writing", [] { openForWriting(3, "r.txt"); },
       [] { openForWriting(2, "r.txt"); }, BlockingFile{"R.TXT.PART", me, Blocking::inUse}},
      {"another user's file saved at the name during the writing",
       [other] {
         fake_files::runAs(other);
         fake_files::beforeCall(Call::rename, 1, [] { saveAsNewFile("R.TXT", "theirs"); });
       },
       [] {
         openForWriting(2, "r.txt");
         renameFile(2);
       },
       BlockingFile{"R.TXT", me, Blocking::othersFile}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    fake_files::reset();
    c.plant();
    const std::optional<RunTimeError> raised = raisedBy(c.action);
    closeAll();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->number, 75);
    ASSERT_EQ(raised->blockingFile.has_value(), c.named.has_value());
    if (!c.named) continue;
    EXPECT_EQ(raised->blockingFile->name, c.named->name);
    EXPECT_EQ(raised->blockingFile->owner, c.named->owner);
    EXPECT_EQ(raised->blockingFile->blocking, c.named->blocking);
  }
  fake_files::reset();
}

TEST_F(TextFiles, AProbesFileThatCannotBeOpenedIsRefusedAtTheRenameNotBeforeWriting) {
  // The open that holds the probe's empty file from the start of the writing
  // is refused: the results are written all the same, and only the rename,
  // which may not replace a file it does not hold, is refused.
  struct Case {
    const char* what;
    int error;
  };
  const Case cases[] = {
      {"an immutable file, or a volume that refuses the open (EPERM)", EPERM},
      {"a file this user may not write (EACCES)", EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    fake_files::reset();
    openProbe(2, "r.txt");
    closeAll();
    // The first open makes the temporary file; the second is the hold's.
    const std::size_t opensBefore = fake_files::callsMade(fake_files::Call::open);
    fake_files::failCall(fake_files::Call::open, 2, c.error);
    EXPECT_EQ(runTimeErrorOf([] { openForWriting(2, "r.txt"); }), std::nullopt);
    EXPECT_EQ(fake_files::callsMade(fake_files::Call::open), opensBefore + 2);
    EXPECT_EQ(runTimeErrorOf([] {
                fileWriteText(2, "results");
                fileSync(2);
              }),
              std::nullopt);
    EXPECT_EQ(runTimeErrorOf([] { renameFile(2); }), 75);
    closeAll();
    EXPECT_EQ(folderState(),
              (std::map<std::string, std::string>{{"R.TXT", regularFile("")},
                                                  {"R.TXT.PART", regularFile("results")}}));
  }
}

TEST_F(TextFiles, AFolderRemovedIsError76BeforeTheProbeAndDuringTheRadix) {
  // The run's folder is removed with the run in it.
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const fs::path classFolder = folder_ / "class";
  const Case cases[] = {
      {"before the probe",
       [&] {
         fs::remove_all(classFolder);
         openProbe(2, "r.txt");
       }},
      {"during the radix",
       [&] {
         openProbe(2, "r.txt");
         closeAll();
         openForWriting(2, "r.txt");
         fileWriteText(2, "results");
         fs::remove_all(classFolder);
         renameFile(2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directory(classFolder);
    fs::current_path(classFolder);
    EXPECT_EQ(runTimeErrorOf(c.run), 76);
    closeAll();
    fs::current_path(folder_);
  }
}

TEST_F(TextFiles, AVolumeThatGivesEveryFileOneOwnerIsWrittenAsThisUsersOwn) {
  struct Case {
    const char* what;
    const char* left;  ///< a temporary file left by an earlier run, or nullptr
    /// The probe's empty file left at the aside name too, as by a run
    /// killed between its two renames.
    bool probeLeft = false;
  };
  const Case cases[] = {
      {"a new temporary file", nullptr},
      {"one left by a run that ended early", "the earlier run's part"},
      {"one left by a run killed between its renames, the probe's empty file aside",
       "the earlier run's part", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    fake_files::reset();
    // A stick mounted by root with uid=0: every file root's, this run another user's.
    fake_files::giveEveryFileTo(geteuid() + 1);
    if (c.left != nullptr) support::writeFile("U.TXT.PART", c.left);
    openProbe(2, "u.txt");
    closeAll();
    if (c.probeLeft) support::writeFile("U.TXT.PROBE", "");
    ASSERT_EQ(runTimeErrorOf([] { openForWriting(2, "u.txt"); }), std::nullopt);
    // Learning the owner touched nothing but the run's own aside name.
    EXPECT_EQ(folderState(), (std::map<std::string, std::string>{{"U.TXT", regularFile("")},
                                                                 {"U.TXT.PART", regularFile("")}}));
    fileWriteText(2, "results");
    renameFile(2);
    closeAll();
    EXPECT_EQ(folderState(),
              (std::map<std::string, std::string>{{"U.TXT", regularFile("results")}}));
  }
}

TEST_F(TextFiles, AFileMadeBetweenTheProbesTwoOpensIsOpenedAsItIs) {
  for (const std::string bytes : {"", "another run's results"}) {
    SCOPED_TRACE(bytes);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    fake_files::reset();
    // Another run makes the file after this one found none, before it creates one.
    fake_files::beforeCall(fake_files::Call::open, 2,
                           [bytes] { support::writeFile("P.TXT", bytes); });
    ASSERT_EQ(runTimeErrorOf([] { openProbe(2, "p.txt"); }), std::nullopt);
    EXPECT_EQ(fileLength(2), std::int64_t(bytes.size()));
    closeAll();
    EXPECT_EQ(fileBytes("P.TXT"), bytes);
  }
}

TEST_F(TextFiles, ItemsOfEveryKindReachTheFileInOrder) {
  openForWriting(2, "items.txt");
  fileWriteText(2, std::string(5000, 'x'));
  fileWriteNumber(2, 7);
  fileWriteField4(2, 12);
  fileEndLine(2);
  fileWriteText(2, "");
  fileEndLine(2);
  // Texts joined into one item, one of them longer than the gathered items
  // can hold.
  const std::string large((1 << 20) + 3, 'z');
  fileWriteJoined(2, {"", "ab", "", "c"});
  fileWriteJoined(2, {});
  fileWriteJoined(2, {"0", large, "9"});
  fileEndLine(2);
  // Several items in one call: every kind, an empty one, a field too wide
  // for its four columns, whole numbers in printForm, and a joined one too
  // large to gather.
  fileWriteItems(2, {
                        FileItem::text("k="),
                        FileItem::field4(9999),
                        FileItem::field4(-32768),
                        FileItem::number(12345),
                        FileItem::number(-32768),
                        FileItem::text(""),
                        FileItem::joined("", ""),
                        FileItem::lineEnd(),
                        FileItem::joined(large, "!"),
                    });
  closeAll();
  EXPECT_EQ(fileBytes("ITEMS.TXT.PART"), std::string(5000, 'x') + " 7   12\r\n\r\nabc0" + large +
                                             "9\r\nk=9999%-32768  12345 -32768 \r\n" + large + "!");
}

}  // namespace
