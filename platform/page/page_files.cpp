// The file system under the page's results files (platform/files.h): the
// page's store (store.js), which keeps the current folder in the
// browser's own storage through a worker. Each call here is one call to the
// store's model of the folder, which answers at once and sends the change on
// to the worker; only a file's sync and the folder's sync wait, until the
// worker says the bytes, or the names, are stored for good.
//
// A failure comes back as one of page_layout.h's store failures, negated,
// and leaves here as the errno the program's file layer reads.

#include "platform/files.h"

#include "platform/page/page_layout.h"

#include <emscripten.h>
#include <emscripten/em_js.h>

#include <cerrno>
#include <cstddef>

namespace {

EM_JS(int, storeOpen, (const char* name, int mode),
      { return Module.host.store.open(UTF8ToString(name), mode); });
EM_JS(int, storeClose, (int descriptor), { return Module.host.store.close(descriptor); });
/// Fills `status`, the status record of page_layout.h, for the open file.
EM_JS(int, storeStatus, (int descriptor, double* status),
      { return Module.host.store.status(descriptor, status); });
EM_JS(int, storeStatusOfName, (const char* name, double* status),
      { return Module.host.store.statusOfName(UTF8ToString(name), status); });
EM_JS(int, storeLock, (int descriptor), { return Module.host.store.lock(descriptor); });
/// Hands the store the `count` pieces of a write request (files::Piece: a
/// byte address and a count, 32 bits each), one after the other: the count
/// of bytes taken, or the failure's negative number when none was.
EM_JS(double, storeWrite, (int descriptor, const void* pieces, int count), {
  let taken = 0;
  for (let i = 0; i < count; i++) {
    const at = HEAPU32[(pieces >> 2) + 2 * i];
    const size = HEAPU32[(pieces >> 2) + 2 * i + 1];
    const written = Module.host.store.write(descriptor, HEAPU8.subarray(at, at + size));
    if (written < 0) return taken > 0 ? taken : written;
    taken += written;
    if (written < size) break;
  }
  return taken;
});
EM_JS(int, storeTruncate, (int descriptor, double length),
      { return Module.host.store.truncate(descriptor, length); });
EM_ASYNC_JS(int, storeSync, (int descriptor), { return await Module.host.store.sync(descriptor); });
EM_JS(int, storeRename, (const char* from, const char* to, int replace),
      { return Module.host.store.rename(UTF8ToString(from), UTF8ToString(to), replace != 0); });
EM_ASYNC_JS(int, storeSyncFolder, (), { return await Module.host.store.syncFolder(); });
EM_JS(int, storeRemove, (const char* name),
      { return Module.host.store.remove(UTF8ToString(name)); });

/// The errno of the store's failure `code` (page_layout.h).
int errnoOf(int code) {
  switch (code) {
    case page_layout::noSuchFile:
      return ENOENT;
    case page_layout::nameTaken:
      return EEXIST;
    case page_layout::heldByAnother:
      return EWOULDBLOCK;
    case page_layout::storeFull:
      return ENOSPC;
    case page_layout::badDescriptor:
      return EBADF;
    case page_layout::notSupported:
      return EINVAL;
    default:
      return EIO;
  }
}

/// The outcome of a store call that gives a value, or a failure negated.
files::Outcome outcomeOf(double result) {
  if (result < 0) return files::Outcome{-1, errnoOf(static_cast<int>(-result))};
  return files::Outcome{static_cast<std::int64_t>(result), 0};
}

/// The page's files all belong to the page: one user, one device.
constexpr std::uint32_t pageUser = 1;

/// The status record of page_layout.h, as the store fills it.
using StatusRecord = double[page_layout::statusNumbers];

files::Outcome statusFrom(int result, const StatusRecord& found, files::Status& status) {
  if (result < 0) return outcomeOf(result);
  status.regular = found[page_layout::statusRegular] != 0;
  status.device = 1;
  status.inode = static_cast<std::uint64_t>(found[page_layout::statusIdentity]);
  status.links = 1;
  status.owner = pageUser;
  status.size = static_cast<std::int64_t>(found[page_layout::statusSize]);
  return files::Outcome{};
}

}  // namespace

namespace files {

Outcome openFile(const char* name, OpenMode mode) {
  return outcomeOf(storeOpen(name, static_cast<int>(mode)));
}
Outcome closeFile(int descriptor) {
  return outcomeOf(storeClose(descriptor));
}
Outcome statusOf(int descriptor, Status& status) {
  StatusRecord found = {};
  return statusFrom(storeStatus(descriptor, found), found, status);
}
Outcome statusOfName(const char* name, Status& status) {
  StatusRecord found = {};
  return statusFrom(storeStatusOfName(name, found), found, status);
}
Outcome lockFile(int descriptor) {
  return outcomeOf(storeLock(descriptor));
}
Outcome writeFile(int descriptor, const Piece* pieces, std::size_t count) {
  static_assert(sizeof(Piece) == 8 && offsetof(Piece, size) == 4,
                "storeWrite reads a piece as two 32-bit words");
  return outcomeOf(storeWrite(descriptor, pieces, static_cast<int>(count)));
}
Outcome truncateFile(int descriptor, std::int64_t length) {
  return outcomeOf(storeTruncate(descriptor, static_cast<double>(length)));
}
Outcome syncFile(int descriptor) {
  return outcomeOf(storeSync(descriptor));
}
Outcome startWriteBack(int, std::int64_t, std::int64_t) {
  // The store sends every full buffer on at once.
  return Outcome{};
}
Outcome renameFile(const char* from, const char* to, RenameMode mode) {
  switch (mode) {
    case RenameMode::replace:
      return outcomeOf(storeRename(from, to, 1));
    case RenameMode::noReplace:
      return outcomeOf(storeRename(from, to, 0));
  }
  return Outcome{-1, EINVAL};
}
Outcome syncFolder() {
  return outcomeOf(storeSyncFolder());
}
Outcome removeFile(const char* name) {
  return outcomeOf(storeRemove(name));
}
std::uint32_t thisUser() {
  return pageUser;
}

}  // namespace files
