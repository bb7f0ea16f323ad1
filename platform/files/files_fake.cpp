// The tests' file system: every call of files.h goes to the system's own,
// unless a failure, a short count or an action of someone else in the
// folder was planted for it (files_fake.h).

#include "platform/files/files_fake.h"

#include "platform/files.h"
#include "platform/files/posix_files.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace {

using fake_files::Call;
using files::Outcome;

constexpr std::size_t callKinds = std::size(fake_files::everyCall);

/// A failure planted for one call: its kind, and which call it is since reset.
struct PlantedFailure {
  Call call;
  std::size_t index;
  int error;
};

/// Something done in the folder just before one call.
struct PlantedAction {
  Call call;
  std::size_t index;
  std::function<void()> action;
};

/// A short count planted for one write.
struct PlantedShortWrite {
  std::size_t index;
  std::size_t count;
};

/// A byte no write may reach.
struct FailingByte {
  std::int64_t offset;
  int error;
  bool partial;
};

/// A file by its device and inode.
struct Identity {
  std::uint64_t device;
  std::uint64_t inode;
  bool operator==(const Identity&) const = default;
};

/// An open descriptor and the file it holds.
struct HeldFile {
  int descriptor;
  Identity file;
};

std::array<std::size_t, callKinds> calls{};
std::vector<PlantedFailure> failures;
std::vector<PlantedAction> actions;
std::optional<std::uint32_t> user;
std::vector<PlantedShortWrite> shortWrites;
std::optional<FailingByte> failingByte;
/// The files the program made since runAs.
std::vector<Identity> madeByProgram;
std::optional<std::uint32_t> everyFilesOwner;
bool noReplaceFails = false;
bool unheldInodesForgotten = false;
/// The descriptors the program holds open, and how many look-ups by name
/// have handed out a new inode number.
std::vector<HeldFile> held;
std::uint64_t lookUps = 0;

std::size_t& callCount(Call call) {
  return calls[static_cast<std::size_t>(call)];
}

/// Counts one call of that kind, runs the action planted before it, and
/// gives the failure planted for it, if any.
std::optional<Outcome> planned(Call call) {
  const std::size_t index = ++callCount(call);
  for (auto planted = actions.begin(); planted != actions.end(); ++planted) {
    if (planted->call == call && planted->index == index) {
      const std::function<void()> action = std::move(planted->action);
      actions.erase(planted);
      action();
      break;
    }
  }
  for (auto failure = failures.begin(); failure != failures.end(); ++failure) {
    if (failure->call == call && failure->index == index) {
      const int error = failure->error;
      failures.erase(failure);
      return Outcome{-1, error};
    }
  }
  return std::nullopt;
}

/// How many of `count` bytes a write may take, or its failure.
std::optional<Outcome> limitWrite(int descriptor, std::size_t& count) {
  for (auto planted = shortWrites.begin(); planted != shortWrites.end(); ++planted) {
    if (planted->index == callCount(Call::write)) {
      if (planted->count < count) count = planted->count;
      shortWrites.erase(planted);
      break;
    }
  }
  if (!failingByte) return std::nullopt;
  const std::int64_t position = lseek(descriptor, 0, SEEK_CUR);
  if (position < 0) return std::nullopt;
  const std::int64_t end = position + static_cast<std::int64_t>(count);
  if (end <= failingByte->offset) return std::nullopt;
  if (!failingByte->partial || position >= failingByte->offset)
    return Outcome{-1, failingByte->error};
  count = static_cast<std::size_t>(failingByte->offset - position);
  return std::nullopt;
}

Identity identityOf(const files::Status& status) {
  return Identity{status.device, status.inode};
}

bool contains(const std::vector<Identity>& list, const Identity& file) {
  for (const Identity& listed : list)
    if (listed == file) return true;
  return false;
}

/// The status as the test's file system shows it: the owner of every file,
/// or the program's user for the program's own files.
void showOwner(files::Status& status) {
  if (everyFilesOwner) {
    status.owner = *everyFilesOwner;
  } else if (user && contains(madeByProgram, identityOf(status))) {
    status.owner = *user;
  }
}

}  // namespace

namespace fake_files {

void reset() {
  calls.fill(0);
  failures.clear();
  actions.clear();
  user.reset();
  shortWrites.clear();
  failingByte.reset();
  madeByProgram.clear();
  everyFilesOwner.reset();
  noReplaceFails = false;
  unheldInodesForgotten = false;
}

void giveEveryFileTo(std::uint32_t owner) {
  everyFilesOwner = owner;
}

void renameOnlyReplacing() {
  noReplaceFails = true;
}

void forgetUnheldInodes() {
  unheldInodesForgotten = true;
}

void failCall(Call call, int nth, int error) {
  failures.push_back(PlantedFailure{call, callCount(call) + static_cast<std::size_t>(nth), error});
}

void beforeCall(Call call, int nth, std::function<void()> action) {
  actions.push_back(
      PlantedAction{call, callCount(call) + static_cast<std::size_t>(nth), std::move(action)});
}

void runAs(std::uint32_t runningUser) {
  user = runningUser;
}

void shortWrite(int nth, std::size_t count) {
  shortWrites.push_back(
      PlantedShortWrite{callCount(Call::write) + static_cast<std::size_t>(nth), count});
}

void failWritesAt(std::int64_t offset, int error, bool partial) {
  failingByte = FailingByte{offset, error, partial};
}

std::size_t callsMade(Call call) {
  return callCount(call);
}

}  // namespace fake_files

namespace {

/// What each call does once no failure was planted for it: the system's own
/// call (posix_files), except where the test's file system shows something
/// of its own.
namespace unplanned {

using namespace posix_files;

Outcome openFile(const char* name, files::OpenMode mode) {
  files::Status before;
  const bool existed = !posix_files::statusOfName(name, before).failed();
  const Outcome opened = posix_files::openFile(name, mode);
  files::Status status;
  if (opened.failed() || posix_files::statusOf(static_cast<int>(opened.value), status).failed())
    return opened;
  held.push_back(HeldFile{static_cast<int>(opened.value), identityOf(status)});
  if (user && !existed) madeByProgram.push_back(identityOf(status));
  return opened;
}
Outcome closeFile(int descriptor) {
  std::erase_if(held, [descriptor](const HeldFile& file) { return file.descriptor == descriptor; });
  return posix_files::closeFile(descriptor);
}
Outcome statusOf(int descriptor, files::Status& status) {
  const Outcome found = posix_files::statusOf(descriptor, status);
  showOwner(status);
  return found;
}
Outcome statusOfName(const char* name, files::Status& status) {
  const Outcome found = posix_files::statusOfName(name, status);
  if (found.failed()) return found;
  const Identity file = identityOf(status);
  showOwner(status);
  const bool isHeld =
      std::any_of(held.begin(), held.end(), [&](const HeldFile& h) { return h.file == file; });
  // A number far above any real one, new at each look-up.
  if (unheldInodesForgotten && status.regular && !isHeld)
    status.inode = (++lookUps << 40) | status.inode;
  return found;
}
Outcome writeFile(int descriptor, const files::Piece* pieces, std::size_t count) {
  // The request's bytes, cut where a planted short count or failure cuts
  // them.
  std::vector<files::Piece> request(pieces, pieces + std::min(count, files::piecesPerWrite));
  std::size_t bytes = 0;
  for (const files::Piece& piece : request) bytes += piece.size;
  if (auto failure = limitWrite(descriptor, bytes)) return *failure;
  for (files::Piece& piece : request) {
    piece.size = std::min(piece.size, bytes);
    bytes -= piece.size;
  }
  return posix_files::writeFile(descriptor, request.data(), request.size());
}
Outcome renameFile(const char* from, const char* to, files::RenameMode mode) {
  if (noReplaceFails && mode != files::RenameMode::replace) return Outcome{-1, EINVAL};
  return posix_files::renameFile(from, to, mode);
}

}  // namespace unplanned

/// What a call planned to fail does all the same besides failing: a close
/// still frees the descriptor, as the system's does; any other does nothing.
template <Call kind, class... Arguments>
void doneEvenWhenFailed([[maybe_unused]] Arguments&... arguments) {
  if constexpr (kind == Call::close) unplanned::closeFile(arguments...);
}

}  // namespace

namespace files {

#define KLASMATA_FAKE_CALL(kind, function, parameters, arguments) \
  Outcome function parameters {                                   \
    if (auto failure = planned(Call::kind)) {                     \
      doneEvenWhenFailed<Call::kind> arguments;                   \
      return *failure;                                            \
    }                                                             \
    return unplanned::function arguments;                         \
  }
KLASMATA_FILE_CALLS(KLASMATA_FAKE_CALL)
#undef KLASMATA_FAKE_CALL

std::uint32_t thisUser() {
  return user.value_or(posix_files::thisUser());
}

}  // namespace files
