#include "console/text_files.h"

#include "console/file_names.h"
#include "console/number_forms.h"
#include "console/run_errors.h"
#include "platform/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace {

using namespace error_number;
using namespace file_names;

enum class FileMode { probe, writing };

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

OpenFile* findFile(Integer number) {
  for (OpenFile& file : openFiles)
    if (file.number == number) return &file;
  return nullptr;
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

/// Enters an open file in the table, in the room prepareOpen made.
void enterFile(OpenFile file) {
  openFiles.push_back(std::move(file));
}

/// What an operation asks of the file it names.
enum class Use {
  any,     ///< open, whichever way (52 when not)
  writing  ///< open for writing (52 when not open, 54 when only probed)
};

/// The open file of that number: the one look-up of the operations and of
/// the hand-over of their gathered items.
OpenFile& fileOf(Integer number, Use use, std::source_location where) {
  OpenFile* file = findFile(number);
  if (file == nullptr) raiseRunTimeError(badFileNumber, where);
  if (use == Use::writing && file->mode == FileMode::probe) raiseRunTimeError(probeWritten, where);
  return *file;
}

/// How many written bytes gather before they are handed to the disk, and the
/// page size they are handed over in.
constexpr std::uint32_t writebackStep = 1u << 20;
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

/// One item gathered for a file: where its bytes end in the gathered run of
/// bytes, and the place in the program that wrote it.
struct GatheredItem {
  std::size_t end;
  std::source_location where;
};

/// How long the gathered run grows before it is handed over: the items of
/// a long listing go over in write requests of about 2 MiB, each of a few
/// hundred pieces (half as many requests as 1 MiB takes, and faster).
constexpr std::size_t handOverLength = std::size_t{2} << 20;

/// The room for the bytes of the items that are copied: most of a long
/// listing's run is its digits, kept in place.
constexpr std::size_t gatheredBytes = std::size_t{1} << 20;

/// How long a text kept in place (FileItem::joinedKept) must be to be taken
/// from where it lies; a shorter one is copied, which costs less than a
/// piece of its own.
constexpr std::size_t keptAtLeast = 512;

/// The items written to a file and not yet handed to the file system, in
/// call order, all for one file. The rule: the file is never behind what can
/// be seen. They are handed over (handOverFileItems) by the console before
/// anything the host shows, waits for or sounds, before any other operation
/// on files, and when their run of bytes reaches handOverLength or the room
/// for copied bytes, items or pieces runs out. Their bytes
/// are one run in `pieces`: pieces of `bytes`, where most items are copied,
/// and the long texts kept where they lie, whose keepers are held here until
/// the hand-over, so that the file system takes those bytes straight from
/// the program's own. A results file's items average about 16 bytes, so the
/// room for items matches the room for bytes.
struct GatheredItems {
  Integer number = 0;
  /// The length of the run, and of its part in `bytes`.
  std::size_t length = 0;
  std::size_t size = 0;
  /// Where in `bytes` the piece being copied into began.
  std::size_t copiedFrom = 0;
  std::size_t count = 0;
  std::size_t pieceCount = 0;
  std::array<char, gatheredBytes> bytes;
  std::array<GatheredItem, std::size_t{1} << 16> items;
  /// The pieces before the one being copied into: one write request holds
  /// them all, with that last one.
  std::array<files::Piece, files::piecesPerWrite> pieces;
  std::vector<std::shared_ptr<const void>> keepers;
};

GatheredItems gathered;

/// The pieces of a write request: one request is made and answered before
/// the next is put together.
std::array<files::Piece, files::piecesPerWrite> request;

/// Puts into `request` the bytes of the run that `pieces` make from `from`
/// to `to` (offsets in the run); the count of pieces.
std::size_t requestOf(std::span<const files::Piece> pieces, std::size_t from, std::size_t to) {
  std::size_t count = 0;
  std::size_t start = 0;
  for (const files::Piece& piece : pieces) {
    const std::size_t end = start + piece.size;
    if (end > from) {
      const std::size_t first = std::max(start, from);
      const std::size_t last = std::min(end, to);
      request[count++] = files::Piece{piece.bytes + (first - start), last - first};
    }
    if (end >= to) break;
    start = end;
  }
  return count;
}

/// Appends the bytes of the run that `pieces` make, from `from` to the end
/// of `items` (the items that end there, as offsets in the run), at the
/// file's position: one write request, retried when a signal cuts it off
/// before any byte and continued while the file system takes part of it.
/// When the file takes no more, the run-time error is raised for the item
/// that did not fit, as its own write request would have raised it: error
/// 61 when part of the item was taken (cut short) or the file took nothing
/// and reported no failure; the failure's own error when it took not a byte
/// of the item. A request that fails without taking a byte is made again one
/// item at a time, so the items before the failing one reach the file as
/// their own requests would have; when they all fit, the failure is the
/// last item's, which is not made again. Bytes that reached the file stay.
void writeItems(OpenFile& file, std::span<const files::Piece> pieces, std::size_t from,
                std::span<const GatheredItem> items) {
  const std::size_t to = items.back().end;
  std::size_t written = from;
  while (written < to) {
    const std::size_t count = requestOf(pieces, written, to);
    const files::Outcome outcome = files::writeFile(file.descriptor, request.data(), count);
    if (outcome.error == EINTR) continue;
    if (!outcome.failed() && outcome.value > 0) {
      written += static_cast<std::size_t>(outcome.value);
      file.position += static_cast<std::uint32_t>(outcome.value);
      continue;
    }
    // The file took no byte of this request: the item it stopped in.
    std::size_t first = 0;
    std::size_t start = from;
    while (items[first].end <= written) start = items[first++].end;
    if (written > start || !outcome.failed()) raiseRunTimeError(mediumFull, items[first].where);
    for (const GatheredItem& item : items.subspan(first, items.size() - first - 1)) {
      writeItems(file, pieces, start, std::span(&item, 1));
      start = item.end;
    }
    raiseFileError(outcome.error, items.back().where);
  }
  handToDisk(file);
}

/// Appends `bytes` as one item, at once.
void writeAtOnce(OpenFile& file, std::string_view bytes, std::source_location where) {
  const files::Piece whole{bytes.data(), bytes.size()};
  const GatheredItem item{bytes.size(), where};
  writeItems(file, std::span(&whole, 1), 0, std::span(&item, 1));
}

/// Ends the piece being copied into, when it holds any bytes.
void endCopiedPiece() {
  if (gathered.size == gathered.copiedFrom) return;
  gathered.pieces[gathered.pieceCount++] = files::Piece{gathered.bytes.data() + gathered.copiedFrom,
                                                        gathered.size - gathered.copiedFrom};
  gathered.copiedFrom = gathered.size;
}

/// Lets the gathered items go, with their keepers, when it goes.
struct GatheredLetGo {
  ~GatheredLetGo() {
    gathered.length = gathered.size = gathered.copiedFrom = 0;
    gathered.count = gathered.pieceCount = 0;
    gathered.keepers.clear();
  }
};

/// The failure of the last hand-over made by the file operations on their
/// own (the gathered items filling, a sync, a rename, an open, a close), not
/// by the console before it shows anything.
std::optional<RunTimeError> unshownFailure;

/// Hands the gathered items to the file system; they are gone after,
/// whether they fitted or not.
void handOver() {
  if (gathered.length == 0) return;
  endCopiedPiece();
  const GatheredLetGo letGo;
  const std::span<const GatheredItem> items(gathered.items.data(), gathered.count);
  writeItems(fileOf(gathered.number, Use::writing, items.back().where),
             std::span(gathered.pieces.data(), gathered.pieceCount), 0, items);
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

/// Room at the end of the gathered bytes for an item of `copied` bytes of
/// `file`, followed by `kept` bytes kept in place; the items gathered before
/// it are handed over first when they are another file's or leave too
/// little room. Null when the copied bytes are more than the gathered bytes
/// can ever hold.
char* gatheredRoom(const OpenFile& file, std::size_t copied, std::size_t kept = 0) {
  if (gathered.number != file.number || gathered.count == gathered.items.size() ||
      gathered.length + copied + kept > handOverLength ||
      copied > gathered.bytes.size() - gathered.size ||
      (kept > 0 && gathered.pieceCount + 2 >= gathered.pieces.size())) {
    handOverOnItsOwn();
    if (copied > gathered.bytes.size()) return nullptr;
    gathered.number = file.number;
  }
  return gathered.bytes.data() + gathered.size;
}

/// Notes `size` bytes just copied into the gathered bytes' room.
void noteCopied(std::size_t size) {
  gathered.size += size;
  gathered.length += size;
}

/// Notes the end of an item, at the end of the run so far.
void noteItem(std::source_location where) {
  gathered.items[gathered.count++] = GatheredItem{gathered.length, where};
}

/// Holds `keeper` with the gathered items, unless they hold it already.
[[gnu::noinline]] void holdKeeper(const std::shared_ptr<const void>& keeper,
                                  std::source_location where) {
  try {
    gathered.keepers.push_back(keeper);
  } catch (const std::bad_alloc&) {
    raiseRunTimeError(noRoom, where);
  }
}

/// Adds `bytes`, kept by `keeper`, to the run as a piece of their own.
void gatherKept(std::string_view bytes, const std::shared_ptr<const void>& keeper,
                std::source_location where) {
  if (gathered.keepers.empty() || gathered.keepers.back() != keeper) holdKeeper(keeper, where);
  endCopiedPiece();
  gathered.pieces[gathered.pieceCount++] = files::Piece{bytes.data(), bytes.size()};
  gathered.length += bytes.size();
}

/// Appends `bytes` to the file as one item, gathered with the items before
/// it, or at once when they are more than the gathered bytes can hold.
void writeItem(OpenFile& file, std::string_view bytes, std::source_location where) {
  if (bytes.empty()) return;
  char* room = gatheredRoom(file, bytes.size());
  if (room == nullptr) return writeAtOnce(file, bytes, where);
  std::memcpy(room, bytes.data(), bytes.size());
  noteCopied(bytes.size());
  noteItem(where);
}

/// The same for the bytes of `pieces`, one after the other: copied once,
/// into the gathered bytes.
void writeJoinedItem(OpenFile& file, std::initializer_list<std::string_view> pieces,
                     std::source_location where) {
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  if (size == 0) return;
  char* room = gatheredRoom(file, size);
  if (room == nullptr) {
    Text bytes;
    bytes.reserve(size);
    for (std::string_view piece : pieces) bytes.append(piece);
    return writeAtOnce(file, bytes, where);
  }
  for (std::string_view piece : pieces) {
    if (piece.empty()) continue;
    std::memcpy(room, piece.data(), piece.size());
    room += piece.size();
  }
  noteCopied(size);
  noteItem(where);
}

/// One item of fileWriteItems, as writeJoinedItem writes it but with its
/// two pieces; a long second piece with a keeper is taken from where it
/// lies.
void writeFileItem(OpenFile& file, const FileItem& item) {
  const std::string_view first = item.first();
  const std::string_view second = item.second();
  const std::size_t size = first.size() + second.size();
  if (size == 0) return;
  const bool keepSecond = item.keeper() != nullptr && second.size() >= keptAtLeast;
  const std::size_t copied = keepSecond ? first.size() : size;
  char* room = gatheredRoom(file, copied, size - copied);
  if (room == nullptr) return writeJoinedItem(file, {first, second}, item.where());
  std::memcpy(room, first.data(), first.size());
  if (keepSecond) {
    noteCopied(first.size());
    gatherKept(second, *item.keeper(), item.where());
  } else {
    if (!second.empty()) std::memcpy(room + first.size(), second.data(), second.size());
    noteCopied(size);
  }
  noteItem(item.where());
}

}  // namespace

void fileWriteItems(Integer number, std::initializer_list<FileItem> items) {
  if (items.size() == 0) return;
  OpenFile& file = fileOf(number, Use::writing, items.begin()->where());
  for (const FileItem& item : items) writeFileItem(file, item);
}

void handOverFileItems() {
  if (unshownFailure) {
    const RunTimeError failure = *unshownFailure;
    unshownFailure.reset();
    throw failure;
  }
  handOver();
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
  if (opened.failed()) raiseOpenError(opened.error, prepared, where);
  enterFile(OpenFile{number, FileMode::probe, opened.descriptor, opened.identity(), prepared,
                     Text(), -1, 0, 0});
}

std::int64_t fileLength(Integer number, std::source_location where) {
  handOverOnItsOwn();
  const OpenFile& file = fileOf(number, Use::any, where);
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
  if (opened.failed()) raiseOpenError(opened.error, temporary, where);
  refuseOthersFile(opened, temporary, madeNow, asideNameOf(prepared), where);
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
  writeItem(fileOf(number, Use::writing, where), text, where);
}

void fileWriteJoined(Integer number, std::initializer_list<std::string_view> texts,
                     std::source_location where) {
  writeJoinedItem(fileOf(number, Use::writing, where), texts, where);
}

void fileWriteNumber(Integer number, Working value, std::source_location where) {
  OpenFile& file = fileOf(number, Use::writing, where);
  writeItem(file, printForm(value, where), where);
}

void fileWriteField4(Integer number, Working value, std::source_location where) {
  OpenFile& file = fileOf(number, Use::writing, where);
  writeItem(file, fieldForm4(value, where), where);
}

void fileEndLine(Integer number, std::source_location where) {
  char* room = gatheredRoom(fileOf(number, Use::writing, where), 2);
  room[0] = '\r';
  room[1] = '\n';
  noteCopied(2);
  noteItem(where);
}

void fileSync(Integer number, std::source_location where) {
  handOverOnItsOwn();
  const OpenFile& file = fileOf(number, Use::any, where);
  const files::Outcome synced = retriedOnSignal([&] { return files::syncFile(file.descriptor); });
  if (synced.failed()) raiseFileError(synced.error, where);
}

void renameFile(Integer number, std::source_location where) {
  handOverOnItsOwn();
  const OpenFile& file = fileOf(number, Use::writing, where);
  file_names::giveName(file.temporaryName, file.identity, file.name, file.replaceable, where);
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
