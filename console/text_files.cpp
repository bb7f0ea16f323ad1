#include "console/text_files.h"

#include "console/number_forms.h"
#include "console/run_errors.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace {

enum class FileMode { probe, writing };

/// One open file.
struct OpenFile {
  Integer number;
  FileMode mode;
  int handle;
  std::uint32_t position;
  /// The bytes before this position are on their way to the disk.
  std::uint32_t handedToDisk;
};

/// The open files, earliest opened first.
std::vector<OpenFile> openFiles;

/// How the file system's failures map onto the run-time errors.
struct ErrnoMapping {
  int error;
  int number;
};

using namespace error_number;

constexpr ErrnoMapping errnoMappings[] = {
    {ENOSPC, mediumFull},    {EFBIG, mediumFull},     {EDQUOT, mediumFull},
    {EACCES, accessRefused}, {EPERM, accessRefused},  {EISDIR, accessRefused},
    {ELOOP, accessRefused},  {EROFS, writeProtected}, {ENOENT, pathNotFound},
    {ENOTDIR, pathNotFound}, {EMFILE, tooManyFiles},  {ENFILE, tooManyFiles},
    {ENOMEM, outOfMemory},   {EIO, mediumError},      {ENXIO, deviceFailure},
    {ENODEV, deviceFailure},
};

constexpr mode_t newFileMode = 0666;

[[noreturn]] void raiseFileError(int error, std::source_location where) {
  raiseRunTimeError(fileErrorNumber(error), where);
}

OpenFile* findFile(Integer number) {
  for (OpenFile& file : openFiles)
    if (file.number == number) return &file;
  return nullptr;
}

OpenFile& lookUp(Integer number, std::source_location where) {
  OpenFile* file = findFile(number);
  if (file == nullptr) raiseRunTimeError(badFileNumber, where);
  return *file;
}

/// The checks before an open, and room for its entry; hands back the
/// prepared name.
Text prepareOpen(Integer number, std::string_view name, std::source_location where) {
  if (name.empty()) raiseRunTimeError(badFileName, where);
  Text prepared = preparedFileName(name);
  if (findFile(number) != nullptr) raiseRunTimeError(fileAlreadyOpen, where);
  try {
    openFiles.reserve(openFiles.size() + 1);
  } catch (const std::bad_alloc&) {
    raiseRunTimeError(noRoom, where);
  }
  return prepared;
}

/// The name a file opened for writing has until renameFile gives it its own.
Text temporaryName(const Text& prepared) {
  return prepared + ".PART";
}

/// Enters a file opened as `handle` in the table, in the room prepareOpen made.
void enterFile(Integer number, FileMode mode, int handle) {
  openFiles.push_back(OpenFile{number, mode, handle, 0, 0});
}

/// Opens `name` without following a symbolic link and without waiting (a
/// FIFO would block an open for writing): -1 with errno when the open fails.
/// Only a regular file is kept; anything else is closed again and refused.
int openRegularFile(const Text& name, int flags, std::source_location where) {
  int handle;
  do {
    handle =
        open(name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, newFileMode);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) {
    // A FIFO with no reader, or a socket, cannot even be opened.
    if (errno == ENXIO) raiseRunTimeError(accessRefused, where);
    return -1;
  }
  struct stat status {};
  if (fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(handle);
    raiseRunTimeError(accessRefused, where);
  }
  fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK);
  return handle;
}

/// True when `name` names, now, the open file `handle`.
bool namesOpenFile(const Text& name, int handle) {
  struct stat named {};
  struct stat opened {};
  return lstat(name.c_str(), &named) == 0 && fstat(handle, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

/// Takes the file open as `handle` for this run alone. A file another run
/// holds, or one that has left its name while it was being taken (a run
/// that has just finished it), is refused, closed, and touched no further.
void lockForThisRun(int handle, const Text& name, std::source_location where) {
  while (flock(handle, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int error = errno;
    close(handle);
    if (error == EWOULDBLOCK) raiseRunTimeError(accessRefused, where);
    raiseFileError(error, where);
  }
  if (!namesOpenFile(name, handle)) {
    close(handle);
    raiseRunTimeError(accessRefused, where);
  }
}

/// The file of that number, which must be open for writing.
OpenFile& writableFile(Integer number, std::source_location where) {
  OpenFile& file = lookUp(number, where);
  if (file.mode == FileMode::probe) raiseRunTimeError(probeWritten, where);
  return file;
}

/// How many written bytes gather before they are handed to the disk, and the
/// page size they are handed over in.
constexpr std::uint32_t writebackStep = 8u << 20;
constexpr std::uint32_t pageSize = 4096;

/// Starts the disk writing the whole pages the file has gathered, without
/// waiting for it: so the disk works while the program writes on, and the
/// final fileSync has little left to wait for. The page still being filled
/// is left alone, so the next write need not wait for it. Only a request; a
/// failure of the disk shows at fileSync.
void handToDisk(OpenFile& file) {
  std::uint32_t wholePages = file.position / pageSize * pageSize;
  if (wholePages - file.handedToDisk < writebackStep) return;
  sync_file_range(file.handle, file.handedToDisk, wholePages - file.handedToDisk,
                  SYNC_FILE_RANGE_WRITE);
  file.handedToDisk = wholePages;
}

/// One item gathered for a file: where its bytes end in the gathered bytes,
/// and the place in the program that wrote it.
struct GatheredItem {
  std::size_t end;
  std::source_location where;
};

/// The items written to a file and not yet handed to the file system, in
/// call order, all for one file. The rule: the file is never behind what can
/// be seen. They are handed over (handOverFileItems) before every console
/// operation, wait, report, break and end of the program, before any other
/// operation on files, and when this buffer is full.
struct GatheredItems {
  Integer number = 0;
  std::size_t size = 0;
  std::size_t count = 0;
  std::array<char, std::size_t{1} << 20> bytes;
  std::array<GatheredItem, 4096> items;
};

GatheredItems gathered;

/// Appends `bytes`, the items that end at `items` (offsets into `bytes`), at
/// the file's position: one write request, retried when a signal cuts it off
/// before any byte and continued while the file system takes part of it.
/// When the file takes no more, the run-time error is raised for the item
/// that did not fit, as its own write request would have raised it: the
/// failure's error when not a byte of the item was taken, error 61 (cut
/// short) when part of it was. Bytes that reached the file stay there.
void writeItems(OpenFile& file, std::string_view bytes, std::span<const GatheredItem> items) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t count = write(file.handle, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count > 0) {
      written += static_cast<std::size_t>(count);
      file.position += static_cast<std::uint32_t>(count);
      continue;
    }
    int error = count < 0 ? errno : 0;
    std::size_t start = 0;
    for (const GatheredItem& item : items) {
      if (item.end > written) {
        if (error != 0 && written == start) raiseFileError(error, item.where);
        raiseRunTimeError(mediumFull, item.where);
      }
      start = item.end;
    }
    raiseRunTimeError(mediumFull, items.back().where);
  }
  handToDisk(file);
}

/// Appends `bytes` to the file as one item, gathered with the items before it.
void writeItem(OpenFile& file, std::string_view bytes, std::source_location where) {
  if (bytes.empty()) return;
  if (gathered.number != file.number || gathered.count == gathered.items.size() ||
      bytes.size() > gathered.bytes.size() - gathered.size)
    handOverFileItems();
  if (bytes.size() > gathered.bytes.size()) {
    const GatheredItem whole{bytes.size(), where};
    writeItems(file, bytes, std::span(&whole, 1));
    return;
  }
  gathered.number = file.number;
  std::copy(bytes.begin(), bytes.end(), gathered.bytes.begin() + gathered.size);
  gathered.size += bytes.size();
  gathered.items[gathered.count++] = GatheredItem{gathered.size, where};
}

/// Makes the file end at its handle's position: nothing lies beyond it.
bool endAtPosition(int handle) {
  off_t position = lseek(handle, 0, SEEK_CUR);
  return position >= 0 && ftruncate(handle, position) == 0;
}

}  // namespace

void handOverFileItems() {
  // The buffer is empty after, whether the items fitted or not.
  if (gathered.size == 0) return;
  std::string_view bytes(gathered.bytes.data(), gathered.size);
  std::span<const GatheredItem> items(gathered.items.data(), gathered.count);
  gathered.size = 0;
  gathered.count = 0;
  writeItems(*findFile(gathered.number), bytes, items);
}

int fileErrorNumber(int error) {
  for (const ErrnoMapping& mapping : errnoMappings)
    if (mapping.error == error) return mapping.number;
  return fileFailure;
}

Text preparedFileName(std::string_view name) {
  Text prepared(name.substr(0, 255));
  for (char& byte : prepared)
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
  return prepared;
}

void openProbe(Integer number, std::string_view name, std::source_location where) {
  handOverFileItems();
  Text prepared = prepareOpen(number, name, where);
  // An absent file is created, never through a link; one made by someone
  // else between the two opens is opened as it is.
  int handle = -1;
  for (int attempt = 0; attempt < 3 && handle < 0; ++attempt) {
    handle = openRegularFile(prepared, O_RDWR, where);
    if (handle >= 0 || errno != ENOENT) break;
    handle = openRegularFile(prepared, O_RDWR | O_CREAT | O_EXCL, where);
    if (handle < 0 && errno != EEXIST) break;
  }
  if (handle < 0) raiseFileError(errno, where);
  enterFile(number, FileMode::probe, handle);
}

std::int64_t fileLength(Integer number, std::source_location where) {
  handOverFileItems();
  const OpenFile& file = lookUp(number, where);
  off_t position = lseek(file.handle, 0, SEEK_CUR);
  if (position < 0) raiseFileError(errno, where);
  off_t end = lseek(file.handle, 0, SEEK_END);
  if (end < 0) raiseFileError(errno, where);
  if (lseek(file.handle, position, SEEK_SET) < 0) raiseFileError(errno, where);
  return std::int64_t{end};
}

void openForWriting(Integer number, std::string_view name, std::source_location where) {
  handOverFileItems();
  Text temporary = temporaryName(prepareOpen(number, name, where));
  int handle = openRegularFile(temporary, O_WRONLY | O_CREAT, where);
  if (handle < 0) raiseFileError(errno, where);
  lockForThisRun(handle, temporary, where);
  if (ftruncate(handle, 0) != 0) {
    int error = errno;
    close(handle);
    raiseFileError(error, where);
  }
  enterFile(number, FileMode::writing, handle);
}

void fileWriteText(Integer number, std::string_view text, std::source_location where) {
  writeItem(writableFile(number, where), text, where);
}

void fileWriteNumber(Integer number, Working value, std::source_location where) {
  OpenFile& file = writableFile(number, where);
  writeItem(file, printForm(value, where), where);
}

void fileWriteField4(Integer number, Working value, std::source_location where) {
  OpenFile& file = writableFile(number, where);
  writeItem(file, fieldForm4(value, where), where);
}

void fileEndLine(Integer number, std::source_location where) {
  writeItem(writableFile(number, where), "\r\n", where);
}

void fileSync(Integer number, std::source_location where) {
  handOverFileItems();
  const OpenFile& file = lookUp(number, where);
  while (fsync(file.handle) < 0)
    if (errno != EINTR) raiseFileError(errno, where);
}

void renameFile(Integer number, std::string_view name, std::source_location where) {
  handOverFileItems();
  const OpenFile& file = writableFile(number, where);
  if (name.empty()) raiseRunTimeError(badFileName, where);
  Text target = preparedFileName(name);
  Text source = temporaryName(target);
  // Only the run that holds the file renames it, and only while its
  // temporary name still names it.
  if (!namesOpenFile(source, file.handle)) raiseRunTimeError(accessRefused, where);
  if (rename(source.c_str(), target.c_str()) < 0) raiseFileError(errno, where);
  // The new name is brought to disk as well where the folder can be opened;
  // a folder the user may write in but not read is no failure: the rename
  // has been made and the file's bytes are on disk already.
  int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return;
  while (fsync(directory) < 0 && errno == EINTR) {
  }
  close(directory);
}

void closeAll() {
  std::optional<RunTimeError> failure;
  try {
    handOverFileItems();
  } catch (const RunTimeError& error) {
    failure = error;
  }
  while (!openFiles.empty()) {
    OpenFile file = openFiles.front();
    openFiles.erase(openFiles.begin());
    if (file.mode == FileMode::writing) static_cast<void>(endAtPosition(file.handle));
    close(file.handle);
  }
  if (failure) throw *failure;
}
