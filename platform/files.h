// The file system under the program's results files: a few plain calls on
// names in the current folder and on open descriptors. Each call is one
// request to the file system and hands back what it did; none retries,
// waits for a lock or raises anything. Three implementations, chosen at link
// time: files/files_real.cpp (the system's own calls, for the terminal),
// files/files_fake.cpp (tests: the same calls, with failures and short counts
// planted where a test asks; files_fake.h) and page/page_files.cpp (the web
// page's, on the store it keeps in the browser).
#pragma once

#include <cstddef>
#include <cstdint>

namespace files {

/// What a call did: its value (a descriptor, a count of bytes, 0) when it
/// succeeded, or the errno of its failure.
struct Outcome {
  std::int64_t value = 0;
  /// The errno of a failed call; 0 when it succeeded.
  int error = 0;
  bool failed() const { return error != 0; }
};

/// How a name is opened. Every open refuses to follow a symbolic link at the
/// name (ELOOP), never waits (a FIFO without a reader fails with ENXIO), never
/// takes a terminal over, and is closed on exec; a new file gets mode 0666
/// less the umask.
enum class OpenMode {
  readWrite,     ///< an existing file, for reading and writing, untouched
  createNew,     ///< a new file, for reading and writing; EEXIST if the name is taken
  writeOrCreate  ///< for writing, created when absent, not emptied
};

/// What the file system says of a file.
struct Status {
  bool regular = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t links = 0;
  std::uint32_t owner = 0;
  std::int64_t size = 0;
};

/// A run of bytes, one of the pieces a write request takes one after the
/// other.
struct Piece {
  const char* bytes;
  std::size_t size;
};

/// The most pieces one write request takes; a request of more writes the
/// bytes of the first of them only, as a short count.
inline constexpr std::size_t piecesPerWrite = 1024;

/// How a rename treats a file already at the new name.
enum class RenameMode {
  replace,    ///< it is replaced
  noReplace,  ///< the rename fails with EEXIST
};

/// Every file call, one line each, and the only list of them:
/// X(kind, function, parameters, arguments). It declares the calls below,
/// hands them on to the system's own (files/files_real.cpp), and gives the
/// tests' fake its kinds of call (files/files_fake.h); a host with a file
/// system of its own defines each `function` (page/page_files.cpp).
#define KLASMATA_FILE_CALLS(X)                                                                  \
  /* Opens `name`; the descriptor. */                                                           \
  X(open, openFile, (const char* name, OpenMode mode), (name, mode))                            \
  /* Closes a descriptor. */                                                                    \
  X(close, closeFile, (int descriptor), (descriptor))                                           \
  /* The status of an open file. */                                                             \
  X(status, statusOf, (int descriptor, Status& status), (descriptor, status))                   \
  /* The status of what stands at `name` itself (a link is not followed). */                    \
  X(statusOfName, statusOfName, (const char* name, Status& status), (name, status))             \
  /* Holds the open file for this descriptor alone, without waiting: EWOULDBLOCK when           \
     another holds it. Released by the close. */                                                \
  X(lock, lockFile, (int descriptor), (descriptor))                                             \
  /* Writes the bytes of `count` pieces, one after the other, at the descriptor's position, in  \
     one request; the count of bytes taken. */                                                  \
  X(write, writeFile, (int descriptor, const Piece* pieces, std::size_t count),                 \
    (descriptor, pieces, count))                                                                \
  /* Makes the file `length` bytes long. */                                                     \
  X(truncate, truncateFile, (int descriptor, std::int64_t length), (descriptor, length))        \
  /* Brings the file's bytes to the disk and waits until they are there. */                     \
  X(sync, syncFile, (int descriptor), (descriptor))                                             \
  /* Starts the disk writing `length` bytes from `offset`, without waiting. Only a request:     \
     where the system has no such request it does nothing. */                                   \
  X(startWriteBack, startWriteBack, (int descriptor, std::int64_t offset, std::int64_t length), \
    (descriptor, offset, length))                                                               \
  /* Gives the file at `from` the name `to`. */                                                 \
  X(rename, renameFile, (const char* from, const char* to, RenameMode mode), (from, to, mode))  \
  /* Brings the current folder's names to the disk. */                                          \
  X(syncFolder, syncFolder, (), ())                                                             \
  /* Removes the name `name` (the file goes with its last name). */                             \
  X(remove, removeFile, (const char* name), (name))

#define KLASMATA_DECLARE_FILE_CALL(kind, function, parameters, arguments) \
  Outcome function parameters;
KLASMATA_FILE_CALLS(KLASMATA_DECLARE_FILE_CALL)
#undef KLASMATA_DECLARE_FILE_CALL

/// The user the program's files belong to: the process's effective user.
std::uint32_t thisUser();

}  // namespace files
