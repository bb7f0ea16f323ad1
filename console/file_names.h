// The rules for the names of the text files in a folder others may write
// to: a symbolic link is never followed and only a regular file is taken; a
// file is written under a temporary name, this run's own and held by it
// alone, and takes its own name only from the probe's empty file, held open
// from the start of the writing to the rename. Each rule raises the run-time
// error of its failure; the file system is reached through platform/files.h.
#pragma once

#include "platform/cp737.h"
#include "platform/files.h"
#include "platform/source_location.h"

#include <cerrno>
#include <cstdint>

/// The run-time error number of a failure the file system reports by errno.
int fileErrorNumber(int error);

/// Ends the run with the run-time error of a failure the file system reports.
[[noreturn]] void raiseFileError(int error, std::source_location where);

/// Ends the run with error `number`, naming in it the file that stands at
/// `name` (a link itself, not what it names) with its owner; with the error
/// alone when nothing stands there (a folder that takes no new file).
[[noreturn]] void raiseBlockedBy(int number, const Text& name, std::source_location where);

/// The error of an open of `name` that failed: when it is access refused,
/// naming the file that stands there (raiseBlockedBy).
[[noreturn]] void raiseOpenError(int error, const Text& name, std::source_location where);

namespace file_names {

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

/// Which file a name stood for: its device and inode. A file's identity is
/// only compared while the file is held open: a file system may give a file
/// no one holds another inode number the next time it is looked up.
struct FileIdentity {
  std::uint64_t device;
  std::uint64_t inode;
};

/// A file opened by name: the errno of a failed open, or its descriptor and
/// what the file system said of it just after the open.
struct OpenedFile {
  int error = 0;
  int descriptor = -1;
  files::Status status;
  bool failed() const { return error != 0; }
  FileIdentity identity() const { return FileIdentity{status.device, status.inode}; }
};

/// The name a file opened for writing has until it is given its own.
Text temporaryNameOf(const Text& prepared);

/// The name the probe's empty file is moved to while giveName looks at it.
Text asideNameOf(const Text& prepared);

/// Opens `name` (never through a symbolic link, never waiting: a FIFO would
/// block an open for writing). Only a regular file is kept: anything else is
/// closed again and refused (75); a failure to learn what was opened is the
/// failure's own error.
OpenedFile openRegularFile(const Text& name, files::OpenMode mode, std::source_location where);

/// Refuses, closing it untouched, a temporary file that is not this run's
/// alone to write: one with another name besides this one (a hard link,
/// which writing would change too), or, unless this run has just made it,
/// one whose owner is not the owner this run's new files get here (another
/// user's). That owner is learnt at `scratch`, one of this run's own names.
/// The error names the file, opened from `name`, and its owner.
void refuseOthersFile(const OpenedFile& file, const Text& name, bool madeNow, const Text& scratch,
                      std::source_location where);

/// Takes the file opened from `name` for this run alone. A file another run
/// holds, or one that has left its name while it was being taken (a run
/// that has just finished it), is refused, closed, and touched no further.
void lockForThisRun(const OpenedFile& file, const Text& name, std::source_location where);

/// The empty regular file with one name at `name` now, held open so that
/// its identity stays what it is until the rename; -1 when nothing, or
/// something else, stands there (data, a link, a folder, a FIFO, a file
/// this user may not write: the rename refuses it). It is never written.
/// Any other failure is raised, and `writing`, open already, is closed.
int holdEmptyFile(const Text& name, int writing, std::source_location where);

/// Gives the file held open as `identity` at `temporary` the name `name`:
/// only while `temporary` still names it, and only in place of nothing or
/// of `replaceable`, the probe's empty file held since the writing began,
/// still empty with one name. An empty file left at the aside name by a run
/// that ended between its renames is taken back; anything else there, or at
/// the name, is refused (75), and stays. The folder's change is brought to
/// the disk.
void giveName(const Text& temporary, const FileIdentity& identity, const Text& name,
              int replaceable, std::source_location where);

}  // namespace file_names
