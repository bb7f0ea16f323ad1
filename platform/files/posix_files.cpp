#include "platform/files/posix_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>

namespace {

using files::Outcome;

/// The outcome of a call that gives -1 and errno on failure.
Outcome outcomeOf(std::int64_t result) {
  if (result < 0) return Outcome{-1, errno};
  return Outcome{result, 0};
}

int openFlags(files::OpenMode mode) {
  switch (mode) {
    case files::OpenMode::readWrite:
      return O_RDWR;
    case files::OpenMode::createNew:
      return O_RDWR | O_CREAT | O_EXCL;
    case files::OpenMode::writeOrCreate:
      return O_WRONLY | O_CREAT;
  }
  return O_RDONLY;
}

void copyStatus(const struct stat& from, files::Status& to) {
  to.regular = S_ISREG(from.st_mode);
  to.device = static_cast<std::uint64_t>(from.st_dev);
  to.inode = static_cast<std::uint64_t>(from.st_ino);
  to.links = static_cast<std::uint64_t>(from.st_nlink);
  to.owner = static_cast<std::uint32_t>(from.st_uid);
  to.size = static_cast<std::int64_t>(from.st_size);
}

}  // namespace

namespace posix_files {

Outcome openFile(const char* name, files::OpenMode mode) {
  const int descriptor =
      open(name, openFlags(mode) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (descriptor < 0) return Outcome{-1, errno};
  // Not waiting mattered only for the open (a FIFO); a file's writes wait.
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return Outcome{descriptor, 0};
}

Outcome closeFile(int descriptor) {
  return outcomeOf(close(descriptor));
}

Outcome statusOf(int descriptor, files::Status& status) {
  struct stat found {};
  if (fstat(descriptor, &found) != 0) return Outcome{-1, errno};
  copyStatus(found, status);
  return Outcome{};
}

Outcome statusOfName(const char* name, files::Status& status) {
  struct stat found {};
  if (lstat(name, &found) != 0) return Outcome{-1, errno};
  copyStatus(found, status);
  return Outcome{};
}

Outcome lockFile(int descriptor) {
  return outcomeOf(flock(descriptor, LOCK_EX | LOCK_NB));
}

Outcome writeFile(int descriptor, const files::Piece* pieces, std::size_t count) {
  // The system takes at most IOV_MAX pieces a request (1 024 on Linux).
  static_assert(files::piecesPerWrite <= IOV_MAX);
  std::array<iovec, files::piecesPerWrite> request;
  count = std::min(count, request.size());
  for (std::size_t i = 0; i < count; ++i)
    request[i] = iovec{const_cast<char*>(pieces[i].bytes), pieces[i].size};
  return outcomeOf(writev(descriptor, request.data(), static_cast<int>(count)));
}

Outcome truncateFile(int descriptor, std::int64_t length) {
  return outcomeOf(ftruncate(descriptor, static_cast<off_t>(length)));
}

Outcome syncFile(int descriptor) {
  return outcomeOf(fsync(descriptor));
}

Outcome startWriteBack(int descriptor, std::int64_t offset, std::int64_t length) {
  return outcomeOf(sync_file_range(descriptor, static_cast<off_t>(offset),
                                   static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE));
}

Outcome renameFile(const char* from, const char* to, files::RenameMode mode) {
  if (mode == files::RenameMode::replace) return outcomeOf(rename(from, to));
  return outcomeOf(renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
}

Outcome removeFile(const char* name) {
  return outcomeOf(unlink(name));
}

std::uint32_t thisUser() {
  return static_cast<std::uint32_t>(geteuid());
}

Outcome syncFolder() {
  const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return Outcome{-1, errno};
  const Outcome synced = outcomeOf(fsync(folder));
  close(folder);
  return synced;
}

}  // namespace posix_files
