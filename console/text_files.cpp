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

/// Which file a name stood for: its device and inode. A file's identity is
/// only compared while the file is held open: a file system may give a file
/// no one holds another inode number the next time it is looked up.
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
  /// The file open as `descriptor`, as it was opened.
  FileIdentity identity;
  Text name;
  Text temporaryName;
  /// For a file open for writing: the empty file that stood at its name
  /// when writing began (the probe's, made or found a moment before), held
  /// open until renameFile, the only file renameFile may take the place of;
  /// -1 when none stood there.
  int replaceable;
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

/// The outcome of a file call, made again while a signal cuts it off before
/// it has done anything.
template <typename Call>
files::Outcome retriedOnSignal(Call call) {
  files::Outcome outcome;
  do {
    outcome = call();
  } while (outcome.error == EINTR);
  return outcome;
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

/// A file opened by name: the errno of a failed open, or its descriptor and
/// what the file system said of it just after the open.
struct OpenedFile {
  int error = 0;
  int descriptor = -1;
  files::Status status;
  bool failed() const { return error != 0; }
  FileIdentity identity() const { return FileIdentity{status.device, status.inode}; }
};

/// Opens `name` (never through a symbolic link, never waiting: a FIFO would
/// block an open for writing). Only a regular file is kept: anything else is
/// closed again and refused (75); a failure to learn what was opened is the
/// failure's own error.
OpenedFile openRegularFile(const Text& name, files::OpenMode mode, std::source_location where) {
  const files::Outcome opened =
      retriedOnSignal([&] { return files::openFile(name.c_str(), mode); });
  if (opened.failed()) {
    // A FIFO with no reader, or a socket, cannot even be opened.
    if (opened.error == ENXIO) raiseRunTimeError(accessRefused, where);
    return OpenedFile{opened.error, -1, {}};
  }
  OpenedFile file{0, static_cast<int>(opened.value), {}};
  const files::Outcome found = files::statusOf(file.descriptor, file.status);
  if (found.failed() || !file.status.regular) {
    files::closeFile(file.descriptor);
    if (found.failed()) raiseFileError(found.error, where);
    raiseRunTimeError(accessRefused, where);
  }
  return file;
}

/// What `name` itself stands for now (a link is not followed): the status,
/// or the errno of the look-up.
files::Outcome lookAt(const Text& name, files::Status& status) {
  return files::statusOfName(name.c_str(), status);
}

/// True when what stands at `name` now is the file of that identity.
bool names(const files::Status& named, const FileIdentity& identity) {
  return named.device == identity.device && named.inode == identity.inode;
}

/// True when the current folder has been removed (with this run in it).
bool folderRemoved() {
  files::Status folder;
  return !lookAt(".", folder).failed() && folder.links == 0;
}

/// Raises the error for a name that no longer names the file this run holds:
/// the folder's removal is a missing folder (76), as it is before an open;
/// a look-up that fails otherwise is its own failure; a name someone else
/// has taken or moved is refused (75).
[[noreturn]] void raiseNameLost(const files::Outcome& found, std::source_location where) {
  if (folderRemoved()) raiseRunTimeError(pathNotFound, where);
  if (found.failed() && found.error != ENOENT) raiseFileError(found.error, where);
  raiseRunTimeError(accessRefused, where);
}

/// An empty regular file with no other name: the only kind a results file
/// may take the place of, or that this run may take back.
bool emptyWithOneName(const files::Status& status) {
  return status.regular && status.size == 0 && status.links == 1;
}

/// Removes `name`, which must go; a failure other than its being gone
/// already is raised.
void removeName(const Text& name, std::source_location where) {
  const files::Outcome removed = files::removeFile(name.c_str());
  if (removed.failed() && removed.error != ENOENT) raiseFileError(removed.error, where);
}

/// Removes what stands at `aside` when it is an empty regular file with one
/// name: the probe's empty file left there by a run that ended between its
/// two renames. Anything else there (data, a link, a folder) is someone
/// else's and stays. True when the name is free now.
bool takeBackLeftProbe(const Text& aside, std::source_location where) {
  files::Status status;
  if (lookAt(aside, status).failed() || !emptyWithOneName(status)) return false;
  removeName(aside, where);
  return true;
}

/// The owner a file this run creates in the current folder gets there: this
/// user where files have real owners, the volume's one owner where the
/// file system gives every file the same (a USB stick mounted with uid=). It
/// is learnt from a new empty file made, and removed, at `scratch` (one of
/// this run's own names); nothing when none can be made there.
std::optional<std::uint32_t> ownerOfNewFiles(const Text& scratch, std::source_location where) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const files::Outcome made = retriedOnSignal(
        [&] { return files::openFile(scratch.c_str(), files::OpenMode::createNew); });
    if (made.failed()) {
      if (made.error == EEXIST && takeBackLeftProbe(scratch, where)) continue;
      return std::nullopt;
    }
    const int descriptor = static_cast<int>(made.value);
    files::Status status;
    const files::Outcome found = files::statusOf(descriptor, status);
    files::closeFile(descriptor);
    removeName(scratch, where);
    if (found.failed()) return std::nullopt;
    return status.owner;
  }
  return std::nullopt;
}

/// Refuses, closing it untouched, a temporary file that is not this run's
/// alone to write: one with another name besides this one (a hard link,
/// which writing would change too), or, unless this run has just made it,
/// one whose owner is not the owner this run's new files get here (another
/// user's). The probe's name lends its aside name to learn that owner.
void refuseOthersFile(const OpenedFile& file, bool madeNow, const Text& prepared,
                      std::source_location where) {
  const std::uint32_t owner = file.status.owner;
  if (file.status.links <= 1 && (madeNow || owner == files::thisUser() ||
                                 owner == ownerOfNewFiles(asideNameOf(prepared), where)))
    return;
  files::closeFile(file.descriptor);
  raiseRunTimeError(accessRefused, where);
}

/// Renames `from` to `to` only while no file stands at `to` (EEXIST then).
/// Where the file system cannot do that in one step, it looks at `to` and
/// then renames: a file made at `to` between the two would be replaced.
files::Outcome renameToFreeName(const Text& from, const Text& to) {
  files::Outcome renamed = retriedOnSignal(
      [&] { return files::renameFile(from.c_str(), to.c_str(), files::RenameMode::noReplace); });
  if (renamed.error != EINVAL && renamed.error != ENOSYS) return renamed;
  files::Status status;
  const files::Outcome found = lookAt(to, status);
  if (!found.failed()) return files::Outcome{-1, EEXIST};
  if (found.error != ENOENT) return found;
  return retriedOnSignal(
      [&] { return files::renameFile(from.c_str(), to.c_str(), files::RenameMode::replace); });
}

/// The error for a rename that failed: a name taken by someone else is
/// refused access.
[[noreturn]] void raiseRenameError(int error, std::source_location where) {
  if (error == EEXIST) raiseRunTimeError(accessRefused, where);
  raiseFileError(error, where);
}

/// Takes the file opened from `name` for this run alone. A file another run
/// holds, or one that has left its name while it was being taken (a run
/// that has just finished it), is refused, closed, and touched no further.
void lockForThisRun(const OpenedFile& file, const Text& name, std::source_location where) {
  const files::Outcome locked = retriedOnSignal([&] { return files::lockFile(file.descriptor); });
  if (locked.failed()) {
    files::closeFile(file.descriptor);
    if (locked.error == EWOULDBLOCK) raiseRunTimeError(accessRefused, where);
    raiseFileError(locked.error, where);
  }
  files::Status named;
  const files::Outcome found = lookAt(name, named);
  if (found.failed() || !names(named, file.identity())) {
    files::closeFile(file.descriptor);
    raiseNameLost(found, where);
  }
}

/// The empty regular file with one name at `name` now, held open so that
/// its identity stays what it is until the rename; -1 when nothing, or
/// something else, stands there (data, a link, a folder, a FIFO, a file
/// this user may not write: the rename refuses it). It is never written.
/// Any other failure is raised, and `writing`, open already, is closed.
int holdEmptyFile(const Text& name, int writing, std::source_location where) {
  const files::Outcome opened =
      retriedOnSignal([&] { return files::openFile(name.c_str(), files::OpenMode::readWrite); });
  for (int nothingToHold : {ENOENT, ELOOP, EISDIR, ENXIO, EACCES, EPERM})
    if (opened.error == nothingToHold) return -1;
  files::Status status;
  const files::Outcome found =
      opened.failed() ? opened : files::statusOf(static_cast<int>(opened.value), status);
  if (found.failed()) {
    if (!opened.failed()) files::closeFile(static_cast<int>(opened.value));
    files::closeFile(writing);
    raiseFileError(found.error, where);
  }
  const int descriptor = static_cast<int>(opened.value);
  if (emptyWithOneName(status)) return descriptor;
  files::closeFile(descriptor);
  return -1;
}

/// Whether what stands at `name` now is the file held open as `held`, still
/// empty with one name: 0 when it is, EEXIST when something else stands
/// there (or nothing), the errno of a look at it that failed.
int heldEmptyFileAt(const Text& name, int held) {
  if (held < 0) return EEXIST;
  files::Status named;
  const files::Outcome found = lookAt(name, named);
  if (found.failed() && found.error != ENOENT) return found.error;
  files::Status status;
  const files::Outcome looked = files::statusOf(held, status);
  if (looked.failed()) return looked.error;
  const bool same = !found.failed() && named.regular && emptyWithOneName(status) &&
                    names(named, FileIdentity{status.device, status.inode});
  return same ? 0 : EEXIST;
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
/// be seen. They are handed over (handOverFileItems) by the host before
/// anything it shows, waits for or sounds, before any other operation on
/// files, and when this buffer is full.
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
/// their own requests would have; when they all fit, the failure is the
/// last item's, which is not made again. Bytes that reached the file stay.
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
    for (const GatheredItem& item : items.subspan(first, items.size() - first - 1)) {
      const GatheredItem alone{item.end - start, item.where};
      writeItems(file, bytes.substr(start, item.end - start), std::span(&alone, 1));
      start = item.end;
    }
    raiseFileError(outcome.error, items.back().where);
  }
  handToDisk(file);
}

/// The failure of the last hand-over made by the file operations on their
/// own (the gathered items filling, a sync, a rename, an open, a close), not
/// by the console before it shows anything.
std::optional<RunTimeError> unshownFailure;

/// Hands the gathered items to the file system; they are gone from the
/// buffer after, whether they fitted or not.
void handOver() {
  if (gathered.size == 0) return;
  std::string_view bytes(gathered.bytes.data(), gathered.size);
  std::span<const GatheredItem> items(gathered.items.data(), gathered.count);
  gathered.size = 0;
  gathered.count = 0;
  writeItems(*findFile(gathered.number), bytes, items);
}

/// A hand-over the file operations make on their own. Its failure is raised
/// now and kept for the console's next hand-over (the one before the report
/// is shown), which raises it again so that the console sets its screen
/// back to what was last seen: the lines written since, whose items never
/// reached the file, are not shown.
void handOverOnItsOwn() {
  try {
    handOver();
  } catch (const RunTimeError& error) {
    unshownFailure = error;
    throw;
  }
}

/// Appends `bytes` to the file as one item, gathered with the items before it.
void writeItem(OpenFile& file, std::string_view bytes, std::source_location where) {
  if (bytes.empty()) return;
  if (gathered.number != file.number || gathered.count == gathered.items.size() ||
      bytes.size() > gathered.bytes.size() - gathered.size)
    handOverOnItsOwn();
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
  if (unshownFailure) {
    const RunTimeError failure = *unshownFailure;
    unshownFailure.reset();
    throw failure;
  }
  handOver();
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
  handOverOnItsOwn();
  Text prepared = prepareOpen(number, name, where);
  // An absent file is created, never through a link; one made by someone
  // else between the two opens is opened as it is.
  OpenedFile opened{ENOENT, -1, {}};
  for (int attempt = 0; attempt < 3 && opened.failed(); ++attempt) {
    opened = openRegularFile(prepared, files::OpenMode::readWrite, where);
    if (opened.error != ENOENT) break;
    opened = openRegularFile(prepared, files::OpenMode::createNew, where);
    if (opened.failed() && opened.error != EEXIST) break;
  }
  if (opened.failed()) raiseFileError(opened.error, where);
  enterFile(OpenFile{number, FileMode::probe, opened.descriptor, opened.identity(), prepared,
                     Text(), -1, 0, 0});
}

std::int64_t fileLength(Integer number, std::source_location where) {
  handOverOnItsOwn();
  const OpenFile& file = lookUp(number, where);
  files::Status status;
  const files::Outcome found = files::statusOf(file.descriptor, status);
  if (found.failed()) raiseFileError(found.error, where);
  return status.size;
}

void openForWriting(Integer number, std::string_view name, std::source_location where) {
  handOverOnItsOwn();
  Text prepared = prepareOpen(number, name, where);
  Text temporary = temporaryNameOf(prepared);
  // A new temporary file is this run's own; one that is there already is
  // taken over only when it is this run's to take.
  OpenedFile opened = openRegularFile(temporary, files::OpenMode::createNew, where);
  const bool madeNow = !opened.failed();
  if (opened.error == EEXIST)
    opened = openRegularFile(temporary, files::OpenMode::writeOrCreate, where);
  if (opened.failed()) raiseFileError(opened.error, where);
  refuseOthersFile(opened, madeNow, prepared, where);
  lockForThisRun(opened, temporary, where);
  const files::Outcome emptied = files::truncateFile(opened.descriptor, 0);
  if (emptied.failed()) {
    files::closeFile(opened.descriptor);
    raiseFileError(emptied.error, where);
  }
  // The probe's empty file, held from now until the rename.
  const int replaceable = holdEmptyFile(prepared, opened.descriptor, where);
  enterFile(OpenFile{number, FileMode::writing, opened.descriptor, opened.identity(),
                     std::move(prepared), std::move(temporary), replaceable, 0, 0});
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
  handOverOnItsOwn();
  const OpenFile& file = lookUp(number, where);
  const files::Outcome synced = retriedOnSignal([&] { return files::syncFile(file.descriptor); });
  if (synced.failed()) raiseFileError(synced.error, where);
}

void renameFile(Integer number, std::source_location where) {
  handOverOnItsOwn();
  const OpenFile& file = writableFile(number, where);
  // Only the run that holds the file renames it, and only while its
  // temporary name still names it.
  files::Status named;
  const files::Outcome found = lookAt(file.temporaryName, named);
  if (found.failed() || !names(named, file.identity)) raiseNameLost(found, where);
  // What stands at the name is moved aside and looked at there, where no one
  // else changes it: only the empty file held since writing began may go.
  // Anything else (a file saved there since, the same file with data now, a
  // link) is put back, untouched, and the results stay under the temporary
  // name. An empty file left at the aside name by a run that ended between
  // its renames is taken back first.
  const Text aside = asideNameOf(file.name);
  files::Outcome taken = renameToFreeName(file.name, aside);
  if (taken.error == EEXIST && takeBackLeftProbe(aside, where))
    taken = renameToFreeName(file.name, aside);
  if (taken.failed() && taken.error != ENOENT) raiseRenameError(taken.error, where);
  const bool tookAside = !taken.failed();
  if (tookAside) {
    const int standing = heldEmptyFileAt(aside, file.replaceable);
    if (standing != 0) {
      static_cast<void>(renameToFreeName(aside, file.name));
      raiseRenameError(standing, where);
    }
  }
  // The results take the name only while it is free: a file saved there
  // since the empty one was moved aside stays. The empty file then goes,
  // unless the results could not take the name and it can go back there.
  const files::Outcome given = renameToFreeName(file.temporaryName, file.name);
  if (tookAside && (!given.failed() || renameToFreeName(aside, file.name).failed()))
    removeName(aside, where);
  if (given.failed()) raiseRenameError(given.error, where);
  // The new name is brought to disk. A folder the user may write in but not
  // read cannot be opened to be synced: that is no failure, the rename has
  // been made and the file's bytes are on disk already.
  const files::Outcome synced = retriedOnSignal([] { return files::syncFolder(); });
  if (synced.failed() && synced.error != EACCES) raiseFileError(synced.error, where);
}

void closeAll(std::source_location where) {
  // The items of a failure raised already go with the files.
  unshownFailure.reset();
  std::optional<RunTimeError> failure;
  try {
    handOverOnItsOwn();
  } catch (const RunTimeError& error) {
    failure = error;
  }
  while (!openFiles.empty()) {
    OpenFile file = std::move(openFiles.front());
    openFiles.erase(openFiles.begin());
    // A file open for writing ends at its position: nothing lies beyond it.
    // Only a file that someone else made longer is cut: some file systems
    // (FAT through FUSE) refuse to cut a file that has just been renamed.
    if (file.mode == FileMode::writing) {
      files::Status status;
      files::Outcome ended = files::statusOf(file.descriptor, status);
      if (!ended.failed() && status.size > file.position)
        ended = files::truncateFile(file.descriptor, file.position);
      if (ended.failed() && !failure)
        failure = RunTimeError{fileErrorNumber(ended.error), errorPosition(where)};
    }
    files::closeFile(file.descriptor);
    if (file.replaceable >= 0) files::closeFile(file.replaceable);
  }
  if (failure) throw *failure;
}
