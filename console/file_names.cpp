#include "console/file_names.h"

#include "console/run_errors.h"

#include <cerrno>
#include <optional>

using namespace error_number;
using namespace file_names;

namespace {

/// How the file system's failures map onto the run-time errors.
struct ErrnoMapping {
  int error;
  int number;
};

constexpr ErrnoMapping errnoMappings[] = {
    {ENOSPC, mediumFull},    {EFBIG, mediumFull},     {EDQUOT, mediumFull},
    {EACCES, accessRefused}, {EPERM, accessRefused},  {EISDIR, accessRefused},
    {ELOOP, accessRefused},  {EROFS, writeProtected}, {ENOENT, pathNotFound},
    {ENOTDIR, pathNotFound}, {EMFILE, tooManyFiles},  {ENFILE, tooManyFiles},
    {ENOMEM, outOfMemory},   {EIO, mediumError},      {ENXIO, deviceFailure},
    {ENODEV, deviceFailure},
};

/// What `name` itself stands for now (a link is not followed): the status,
/// or the errno of the look-up.
files::Outcome lookAt(const Text& name, files::Status& status) {
  return files::statusOfName(name.c_str(), status);
}

/// True when what stands at `name` now is the file of that identity.
bool names(const files::Status& named, const FileIdentity& identity) {
  return named.device == identity.device && named.inode == identity.inode;
}

/// The file of that status at `name`, as it stands in the run's way: another
/// user's, this user's own, or this user's and held by another run.
BlockingFile blockingFileAt(const Text& name, const files::Status& status, bool heldByAnotherRun) {
  const Blocking blocking = status.owner != files::thisUser() ? Blocking::othersFile
                            : heldByAnotherRun                ? Blocking::inUse
                                                              : Blocking::ownFile;
  return BlockingFile{name, status.owner, blocking};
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

/// The error for a rename that failed over what stands at `name`: a name
/// taken by someone else is refused access, and names that file.
[[noreturn]] void raiseRenameError(int error, const Text& name, std::source_location where) {
  if (error == EEXIST) raiseBlockedBy(accessRefused, name, where);
  raiseOpenError(error, name, where);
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

}  // namespace

int fileErrorNumber(int error) {
  for (const ErrnoMapping& mapping : errnoMappings)
    if (mapping.error == error) return mapping.number;
  return fileFailure;
}

[[noreturn]] void raiseFileError(int error, std::source_location where) {
  raiseRunTimeError(fileErrorNumber(error), where);
}

[[noreturn]] void raiseBlockedBy(int number, const Text& name, std::source_location where) {
  files::Status status;
  if (lookAt(name, status).failed()) raiseRunTimeError(number, where);
  throw RunTimeError{number, errorPosition(where), blockingFileAt(name, status, false)};
}

[[noreturn]] void raiseOpenError(int error, const Text& name, std::source_location where) {
  if (fileErrorNumber(error) == accessRefused) raiseBlockedBy(accessRefused, name, where);
  raiseFileError(error, where);
}

namespace file_names {

/// The name a file opened for writing has until renameFile gives it its own.
Text temporaryNameOf(const Text& prepared) {
  return prepared + ".PART";
}

/// The name the probe's empty file is moved to while renameFile checks it.
Text asideNameOf(const Text& prepared) {
  return prepared + ".PROBE";
}

/// Opens `name` (never through a symbolic link, never waiting: a FIFO would
/// block an open for writing). Only a regular file is kept: anything else is
/// closed again and refused (75); a failure to learn what was opened is the
/// failure's own error.
OpenedFile openRegularFile(const Text& name, files::OpenMode mode, std::source_location where) {
  const files::Outcome opened =
      retriedOnSignal([&] { return files::openFile(name.c_str(), mode); });
  if (opened.failed()) {
    // A FIFO with no reader, or a socket, cannot even be opened.
    if (opened.error == ENXIO) raiseBlockedBy(accessRefused, name, where);
    return OpenedFile{opened.error, -1, {}};
  }
  OpenedFile file{0, static_cast<int>(opened.value), {}};
  const files::Outcome found = files::statusOf(file.descriptor, file.status);
  if (found.failed() || !file.status.regular) {
    files::closeFile(file.descriptor);
    if (found.failed()) raiseFileError(found.error, where);
    throw RunTimeError{accessRefused, errorPosition(where),
                       blockingFileAt(name, file.status, false)};
  }
  return file;
}

/// Refuses, closing it untouched, a temporary file that is not this run's
/// alone to write: one with another name besides this one (a hard link,
/// which writing would change too), or, unless this run has just made it,
/// one whose owner is not the owner this run's new files get here (another
/// user's). That owner is learnt at `scratch`, one of this run's own names.
void refuseOthersFile(const OpenedFile& file, const Text& name, bool madeNow, const Text& scratch,
                      std::source_location where) {
  const std::uint32_t owner = file.status.owner;
  if (file.status.links <= 1 &&
      (madeNow || owner == files::thisUser() || owner == ownerOfNewFiles(scratch, where)))
    return;
  files::closeFile(file.descriptor);
  throw RunTimeError{accessRefused, errorPosition(where), blockingFileAt(name, file.status, false)};
}

/// Takes the file opened from `name` for this run alone. A file another run
/// holds, or one that has left its name while it was being taken (a run
/// that has just finished it), is refused, closed, and touched no further.
void lockForThisRun(const OpenedFile& file, const Text& name, std::source_location where) {
  const files::Outcome locked = retriedOnSignal([&] { return files::lockFile(file.descriptor); });
  if (locked.failed()) {
    files::closeFile(file.descriptor);
    if (locked.error == EWOULDBLOCK)
      throw RunTimeError{accessRefused, errorPosition(where),
                         blockingFileAt(name, file.status, true)};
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

void giveName(const Text& temporary, const FileIdentity& identity, const Text& name,
              int replaceable, std::source_location where) {
  // Only the run that holds the file renames it, and only while its
  // temporary name still names it.
  files::Status named;
  const files::Outcome found = lookAt(temporary, named);
  if (found.failed() || !names(named, identity)) raiseNameLost(found, where);
  // What stands at the name is moved aside and looked at there, where no one
  // else changes it: only the empty file held since writing began may go.
  // Anything else (a file saved there since, the same file with data now, a
  // link) is put back, untouched, and the results stay under the temporary
  // name. An empty file left at the aside name by a run that ended between
  // its renames is taken back first.
  const Text aside = asideNameOf(name);
  files::Outcome taken = renameToFreeName(name, aside);
  if (taken.error == EEXIST && takeBackLeftProbe(aside, where))
    taken = renameToFreeName(name, aside);
  if (taken.failed() && taken.error != ENOENT)
    raiseRenameError(taken.error, taken.error == EEXIST ? aside : name, where);
  const bool tookAside = !taken.failed();
  if (tookAside) {
    const int standing = heldEmptyFileAt(aside, replaceable);
    if (standing != 0) {
      static_cast<void>(renameToFreeName(aside, name));
      raiseRenameError(standing, name, where);
    }
  }
  // The results take the name only while it is free: a file saved there
  // since the empty one was moved aside stays. The empty file then goes,
  // unless the results could not take the name and it can go back there.
  const files::Outcome given = renameToFreeName(temporary, name);
  if (tookAside && (!given.failed() || renameToFreeName(aside, name).failed()))
    removeName(aside, where);
  if (given.failed()) raiseRenameError(given.error, name, where);
  // The new name is brought to disk. A folder the user may write in but not
  // read cannot be opened to be synced: that is no failure, the rename has
  // been made and the file's bytes are on disk already.
  const files::Outcome synced = retriedOnSignal([] { return files::syncFolder(); });
  if (synced.failed() && synced.error != EACCES) raiseFileError(synced.error, where);
}

}  // namespace file_names
