#include "console/text_files.h"

#include "console/number_forms.h"
#include "console/run_errors.h"
#include "platform/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace {

enum class FileMode { probe, writing };

/// Which file a name stood for: its device and inode.
struct FileIdentity {
  std::uint64_t device;
  std::uint64_t inode;
};

/// One open file: its number in the program, its descriptor, the name it
/// was opened under and, for one open for writing, the temporary name its
/// bytes go to until renameFile gives it that name.
struct OpenFile {
  Integer number;
  FileMode mode;
  int descriptor;
  Text name;
  Text temporaryName;
  /// For a file open for writing: the empty file that stood at its name
  /// when writing began (the probe's, made or found a moment before), the
  /// only file renameFile may take the place of.
  std::optional<FileIdentity> replaceable;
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
Text temporaryNameOf(const Text& prepared) {
  return prepared + ".PART";
}

/// The name the probe's empty file is moved to while renameFile checks it.
Text asideNameOf(const Text& prepared) {
  return prepared + ".PROBE";
}

/// Enters an open file in the table, in the room prepareOpen made.
void enterFile(OpenFile file) {
  openFiles.push_back(std::move(file));
}

/// Opens `name` (never through a symbolic link, never waiting: a FIFO would
/// block an open for writing); the outcome of the open. Only a regular file
/// is kept; anything else is closed again and refused.
files::Outcome openRegularFile(const Text& name, files::OpenMode mode, std::source_location where) {
  files::Outcome opened;
  do {
    opened = files::openFile(name.c_str(), mode);
  } while (opened.error == EINTR);
  if (opened.failed()) {
    // A FIFO with no reader, or a socket, cannot even be opened.
    if (opened.error == ENXIO) raiseRunTimeError(accessRefused, where);
    return opened;
  }
  const int descriptor = static_cast<int>(opened.value);
  files::Status status;
  if (files::statusOf(descriptor, status).failed() || !status.regular) {
    files::closeFile(descriptor);
    raiseRunTimeError(accessRefused, where);
  }
  return opened;
}

/// True when `name` names, now, the open file `descriptor`.
bool namesOpenFile(const Text& name, int descriptor) {
  files::Status named;
  files::Status opened;
  return !files::statusOfName(name.c_str(), named).failed() &&
         !files::statusOf(descriptor, opened).failed() && named.device == opened.device &&
         named.inode == opened.inode;
}

/// The identity of the empty regular file at `name` now, if that is what
/// stands there.
std::optional<FileIdentity> emptyFileAt(const Text& name) {
  files::Status status;
  if (files::statusOfName(name.c_str(), status).failed() || !status.regular || status.size != 0)
    return std::nullopt;
  return FileIdentity{status.device, status.inode};
}

/// Refuses, closing it untouched, a file open as `descriptor` that is not
/// this run's alone to write: one with another name besides this one (a
/// hard link, which writing would change too), or another user's.
void refuseOthersFile(int descriptor, std::source_location where) {
  files::Status status;
  const files::Outcome found = files::statusOf(descriptor, status);
  if (!found.failed() && status.links <= 1 && status.owner == files::thisUser()) return;
  files::closeFile(descriptor);
  if (found.failed()) raiseFileError(found.error, where);
  raiseRunTimeError(accessRefused, where);
}

/// Renames `from` to `to` only while no file stands at `to` (EEXIST then).
/// Where the file system cannot do that in one step, it looks at `to` and
/// then renames: a file made at `to` between the two would be replaced.
files::Outcome renameToFreeName(const Text& from, const Text& to) {
  files::Outcome renamed;
  do {
    renamed = files::renameFile(from.c_str(), to.c_str(), files::RenameMode::noReplace);
  } while (renamed.error == EINTR);
  if (renamed.error != EINVAL && renamed.error != ENOSYS) return renamed;
  files::Status status;
  const files::Outcome found = files::statusOfName(to.c_str(), status);
  if (!found.failed()) return files::Outcome{-1, EEXIST};
  if (found.error != ENOENT) return found;
  do {
    renamed = files::renameFile(from.c_str(), to.c_str(), files::RenameMode::replace);
  } while (renamed.error == EINTR);
  return renamed;
}

/// The error for a rename that failed: a name taken by someone else is
/// refused access.
[[noreturn]] void raiseRenameError(int error, std::source_location where) {
  if (error == EEXIST) raiseRunTimeError(accessRefused, where);
  raiseFileError(error, where);
}

/// Takes the file open as `descriptor` for this run alone. A file another
/// run holds, or one that has left its name while it was being taken (a run
/// that has just finished it), is refused, closed, and touched no further.
void lockForThisRun(int descriptor, const Text& name, std::source_location where) {
  files::Outcome locked;
  do {
    locked = files::lockFile(descriptor);
  } while (locked.error == EINTR);
  if (locked.failed()) {
    files::closeFile(descriptor);
    if (locked.error == EWOULDBLOCK) raiseRunTimeError(accessRefused, where);
    raiseFileError(locked.error, where);
  }
  if (!namesOpenFile(name, descriptor)) {
    files::closeFile(descriptor);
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
  files::startWriteBack(file.descriptor, file.handedToDisk, wholePages - file.handedToDisk);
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
/// be seen. They are handed over (handOverFileItems) by the console before
/// anything the host shows, waits for or sounds, before any other operation
/// on files, and when this buffer is full.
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
/// that did not fit, as its own write request would have raised it: error
/// 61 when part of the item was taken (cut short) or the file took nothing
/// and reported no failure; the failure's own error when it took not a byte
/// of the item. A request that fails without taking a byte is made again one
/// item at a time, so the items before the failing one reach the file as
/// their own requests would have. Bytes that reached the file stay there.
void writeItems(OpenFile& file, std::string_view bytes, std::span<const GatheredItem> items) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const files::Outcome outcome =
        files::writeFile(file.descriptor, bytes.data() + written, bytes.size() - written);
    if (outcome.error == EINTR) continue;
    if (!outcome.failed() && outcome.value > 0) {
      written += static_cast<std::size_t>(outcome.value);
      file.position += static_cast<std::uint32_t>(outcome.value);
      continue;
    }
    // The file took no byte of this request: the item it stopped in.
    std::size_t first = 0;
    std::size_t start = 0;
    while (items[first].end <= written) start = items[first++].end;
    if (written > start || !outcome.failed()) raiseRunTimeError(mediumFull, items[first].where);
    if (items.size() - first == 1) raiseFileError(outcome.error, items[first].where);
    for (const GatheredItem& item : items.subspan(first)) {
      const GatheredItem alone{item.end - start, item.where};
      writeItems(file, bytes.substr(start, item.end - start), std::span(&alone, 1));
      start = item.end;
    }
    break;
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
  files::Outcome opened{-1, ENOENT};
  for (int attempt = 0; attempt < 3 && opened.failed(); ++attempt) {
    opened = openRegularFile(prepared, files::OpenMode::readWrite, where);
    if (opened.error != ENOENT) break;
    opened = openRegularFile(prepared, files::OpenMode::createNew, where);
    if (opened.failed() && opened.error != EEXIST) break;
  }
  if (opened.failed()) raiseFileError(opened.error, where);
  enterFile(OpenFile{number, FileMode::probe, static_cast<int>(opened.value), prepared, Text(),
                     std::nullopt, 0, 0});
}

std::int64_t fileLength(Integer number, std::source_location where) {
  handOverFileItems();
  const OpenFile& file = lookUp(number, where);
  files::Status status;
  const files::Outcome found = files::statusOf(file.descriptor, status);
  if (found.failed()) raiseFileError(found.error, where);
  return status.size;
}

void openForWriting(Integer number, std::string_view name, std::source_location where) {
  handOverFileItems();
  Text prepared = prepareOpen(number, name, where);
  Text temporary = temporaryNameOf(prepared);
  const files::Outcome opened = openRegularFile(temporary, files::OpenMode::writeOrCreate, where);
  if (opened.failed()) raiseFileError(opened.error, where);
  const int descriptor = static_cast<int>(opened.value);
  refuseOthersFile(descriptor, where);
  lockForThisRun(descriptor, temporary, where);
  const files::Outcome emptied = files::truncateFile(descriptor, 0);
  if (emptied.failed()) {
    files::closeFile(descriptor);
    raiseFileError(emptied.error, where);
  }
  std::optional<FileIdentity> replaceable = emptyFileAt(prepared);
  enterFile(OpenFile{number, FileMode::writing, descriptor, std::move(prepared),
                     std::move(temporary), replaceable, 0, 0});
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
  files::Outcome synced;
  do {
    synced = files::syncFile(file.descriptor);
  } while (synced.error == EINTR);
  if (synced.failed()) raiseFileError(synced.error, where);
}

void renameFile(Integer number, std::source_location where) {
  handOverFileItems();
  const OpenFile& file = writableFile(number, where);
  // Only the run that holds the file renames it, and only while its
  // temporary name still names it.
  if (!namesOpenFile(file.temporaryName, file.descriptor)) raiseRunTimeError(accessRefused, where);
  // What stands at the name is moved aside and looked at there, where no one
  // else changes it: only the empty file that stood there when writing began
  // may go. Anything else (a file saved there since, the same file with data
  // now, a link) is put back, untouched, and the results stay under the
  // temporary name.
  const Text aside = asideNameOf(file.name);
  const files::Outcome taken = renameToFreeName(file.name, aside);
  if (taken.failed() && taken.error != ENOENT) raiseRenameError(taken.error, where);
  const bool tookAside = !taken.failed();
  if (tookAside) {
    const std::optional<FileIdentity> found = emptyFileAt(aside);
    if (!found || !file.replaceable || found->device != file.replaceable->device ||
        found->inode != file.replaceable->inode) {
      static_cast<void>(renameToFreeName(aside, file.name));
      raiseRunTimeError(accessRefused, where);
    }
  }
  // The results take the name only while it is free: a file saved there
  // since the empty one was moved aside stays. The empty file then goes,
  // unless the results could not take the name and it can go back there.
  const files::Outcome given = renameToFreeName(file.temporaryName, file.name);
  if (tookAside && (!given.failed() || renameToFreeName(aside, file.name).failed()))
    static_cast<void>(files::removeFile(aside.c_str()));
  if (given.failed()) raiseRenameError(given.error, where);
  // The new name is brought to disk. A folder the user may write in but not
  // read cannot be opened to be synced: that is no failure, the rename has
  // been made and the file's bytes are on disk already.
  files::Outcome synced;
  do {
    synced = files::syncFolder();
  } while (synced.error == EINTR);
  if (synced.failed() && synced.error != EACCES) raiseFileError(synced.error, where);
}

void closeAll() {
  std::optional<RunTimeError> failure;
  try {
    handOverFileItems();
  } catch (const RunTimeError& error) {
    failure = error;
  }
  while (!openFiles.empty()) {
    OpenFile file = std::move(openFiles.front());
    openFiles.erase(openFiles.begin());
    // A file open for writing ends at its position: nothing lies beyond it.
    if (file.mode == FileMode::writing)
      static_cast<void>(files::truncateFile(file.descriptor, file.position));
    files::closeFile(file.descriptor);
  }
  if (failure) throw *failure;
}
