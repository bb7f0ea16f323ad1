#include "console/text_files.h"

#include "console/scratch_directory.h"

#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using TextFiles = ScratchDirectory;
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
    writeWholeFile("OLD.TXT", contents);
    openProbe(2, "old.txt");
    EXPECT_EQ(fileLength(2), std::int64_t(contents.size()));
    EXPECT_EQ(fileLength(2), std::int64_t(contents.size()));
    closeAll();
    EXPECT_EQ(readWholeFile("OLD.TXT"), contents);
  }
}

TEST_F(TextFiles, ProbeOfAReadOnlyFileIsAccessRefused) {
  writeWholeFile("LOCKED.TXT", "data");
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
    _exit(runTimeErrorOf([] { openProbe(2, "locked.txt"); }));
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 75);
  EXPECT_EQ(readWholeFile("LOCKED.TXT"), "data");
}

TEST_F(TextFiles, RenameWorksInAFolderThatCanBeWrittenButNotRead) {
  fs::create_directory("dropbox");
  writeWholeFile("dropbox/0003_02.TXT.PART", "data");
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
    _exit(runTimeErrorOf([] { renameFile("0003_02.txt.part", "0003_02.txt"); }));
  }
  int status = 0;
  waitpid(child, &status, 0);
  fs::permissions("dropbox", fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readWholeFile("dropbox/0003_02.TXT"), "data");
  EXPECT_FALSE(fs::exists("dropbox/0003_02.TXT.PART"));
}

TEST_F(TextFiles, ADirectoryOfThatNameIsAccessRefusedForBothOpens) {
  fs::create_directory("0003_02.TXT");
  EXPECT_EQ(runTimeErrorOf([] { openProbe(2, "0003_02.txt"); }), 75);
  EXPECT_EQ(runTimeErrorOf([] { openForWriting(2, "0003_02.txt"); }), 75);
  EXPECT_TRUE(fs::is_directory("0003_02.TXT"));
  // The failed opens left the number closed.
  openProbe(2, "other.txt");
}

TEST_F(TextFiles, AMissingDirectoryOnThePathIsError76) {
  EXPECT_EQ(runTimeErrorOf([] { openProbe(2, "nowhere/a.txt"); }), 76);
  EXPECT_EQ(runTimeErrorOf([] { openForWriting(2, "nowhere/a.txt"); }), 76);
}

TEST_F(TextFiles, WritingEmptiesTheFileAndAppendsEveryItemAsGiven) {
  writeWholeFile("OUT.TXT", "an earlier, longer content");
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
  EXPECT_EQ(readWholeFile("OUT.TXT"),
            "\x89\x8a\x80\x91\x8b\x80 =   12/9999\r\n\r\n 7 -5 \x1a\x80\xff");
}

TEST_F(TextFiles, ALongItemIsWrittenWholeOnOneLine) {
  const std::string digits(9998, '1');
  openForWriting(2, "long.txt");
  fileWriteText(2, digits);
  fileEndLine(2);
  closeAll();
  EXPECT_EQ(readWholeFile("LONG.TXT"), digits + "\r\n");
}

TEST_F(TextFiles, LengthComesFromTheFileSystemAndLeavesThePosition) {
  openForWriting(2, "grow.txt");
  fileWriteText(2, "abc");
  EXPECT_EQ(fileLength(2), 3);
  // Bytes added behind the program's back count, yet the next item still
  // goes to the program's own position.
  int other = open("GROW.TXT", O_WRONLY | O_APPEND);
  ASSERT_GE(other, 0);
  ASSERT_EQ(write(other, "XYZ", 3), 3);
  close(other);
  EXPECT_EQ(fileLength(2), 6);
  fileWriteText(2, "d");
  EXPECT_EQ(fileLength(2), 6);
  EXPECT_EQ(readWholeFile("GROW.TXT"), "abcdYZ");
  // The close makes the file end at the position.
  closeAll();
  EXPECT_EQ(readWholeFile("GROW.TXT"), "abcd");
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
  EXPECT_EQ(fs::file_size("WRITTEN.TXT"), 0u);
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
  openProbe(5, "b.txt");
  EXPECT_EQ(fileLength(5), 4);
  closeAll();
  EXPECT_EQ(readWholeFile("B.TXT"), "kept");
}

TEST(FileErrorNumber, MapsTheFileSystemsFailuresByKind) {
  const std::pair<int, int> cases[] = {
      {ENOSPC, 61}, {EFBIG, 61},  {EDQUOT, 61},  {EACCES, 75}, {EPERM, 75},  {EISDIR, 75},
      {EROFS, 70},  {ENOENT, 76}, {ENOTDIR, 76}, {EMFILE, 67}, {ENFILE, 67}, {ENOMEM, 7},
      {EIO, 72},    {ENXIO, 57},  {ENODEV, 57},  {EINVAL, 51}, {ELOOP, 51},  {0, 51},
  };
  for (auto [error, number] : cases) EXPECT_EQ(fileErrorNumber(error), number) << error;
}

/// Runs `action` in a child process whose files may grow to `limit` bytes,
/// with the signal of an oversized write ignored; hands back the run-time
/// error number the action ended with (0 for none).
template <typename Action>
int inChildWithFileLimit(rlim_t limit, Action action) {
  pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit bound{};
    getrlimit(RLIMIT_FSIZE, &bound);
    bound.rlim_cur = limit;
    if (setrlimit(RLIMIT_FSIZE, &bound) != 0) _exit(200);
    int number = runTimeErrorOf(action);
    closeAll();
    _exit(number);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TextFiles, AFullMediumIsError61AndKeepsWhatFitted) {
  struct Case {
    const char* what;
    rlim_t limit;
    std::string kept;
  };
  const Case cases[] = {
      {"the medium fills in the middle of an item", 10, "12345678 7"},
      {"the medium is full before an item", 8, "12345678"},
      {"the medium fills in the middle of a line end", 12, "12345678 7 \r"},
  };
  for (const Case& c : cases) {
    int number = inChildWithFileLimit(c.limit, [] {
      openForWriting(2, "full.txt");
      fileWriteText(2, "12345678");
      fileWriteNumber(2, 7);
      fileEndLine(2);
    });
    EXPECT_EQ(number, 61) << c.what;
    EXPECT_EQ(readWholeFile("FULL.TXT"), c.kept) << c.what;
  }
}

TEST_F(TextFiles, AnItemCutShortBySignalsIsCarriedOnToTheEnd) {
  ASSERT_EQ(mkfifo("PIPE", 0600), 0);
  std::string received;
  std::thread reader([&received] {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
    int handle = open("PIPE", O_RDONLY);
    char chunk[4096];
    for (ssize_t count; (count = read(handle, chunk, sizeof chunk)) > 0;) {
      received.append(chunk, static_cast<std::size_t>(count));
      usleep(50);
    }
    close(handle);
  });
  struct sigaction interrupting {};
  interrupting.sa_handler = [](int) {};
  struct sigaction previous {};
  sigaction(SIGALRM, &interrupting, &previous);
  itimerval often{{0, 500}, {0, 500}};
  setitimer(ITIMER_REAL, &often, nullptr);

  const std::string item(1 << 20, 'p');
  int number = runTimeErrorOf([&item] {
    openForWriting(2, "pipe");
    fileWriteText(2, item);
    fileEndLine(2);
  });
  itimerval stop{};
  setitimer(ITIMER_REAL, &stop, nullptr);
  sigaction(SIGALRM, &previous, nullptr);
  closeAll();
  reader.join();
  EXPECT_EQ(number, 0);
  EXPECT_EQ(received.size(), item.size() + 2);
  EXPECT_EQ(received, item + "\r\n");
}

/// The items whose write requests tests/file_writes_test.sh counts.
TEST_F(TextFiles, OneWriteRequestPerItem) {
  openForWriting(2, "items.txt");
  fileWriteText(2, std::string(5000, 'x'));
  fileWriteNumber(2, 7);
  fileWriteField4(2, 12);
  fileEndLine(2);
  fileWriteText(2, "");
  fileEndLine(2);
  closeAll();
  EXPECT_EQ(readWholeFile("ITEMS.TXT"), std::string(5000, 'x') + " 7   12\r\n\r\n");
}

}  // namespace
