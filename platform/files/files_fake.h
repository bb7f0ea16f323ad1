// Controls of the tests' file system (files_fake.cpp): the system's own
// calls, except where a test plants a failure or a short count.
#pragma once

#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace fake_files {

/// The calls of platform/files.h, by kind.
enum class Call {
#define KLASMATA_CALL_KIND(kind, function, parameters, arguments) kind,
  KLASMATA_FILE_CALLS(KLASMATA_CALL_KIND)
#undef KLASMATA_CALL_KIND
};

/// Every kind of call, in the order of files.h.
inline constexpr Call everyCall[] = {
#define KLASMATA_CALL_KIND(kind, function, parameters, arguments) Call::kind,
    KLASMATA_FILE_CALLS(KLASMATA_CALL_KIND)
#undef KLASMATA_CALL_KIND
};

/// The kind's name, as files.h spells it ("open", "statusOfName").
constexpr std::string_view nameOf(Call call) {
  switch (call) {
#define KLASMATA_CALL_NAME(kind, function, parameters, arguments) \
  case Call::kind:                                                \
    return #kind;
    KLASMATA_FILE_CALLS(KLASMATA_CALL_NAME)
#undef KLASMATA_CALL_NAME
  }
  return "";
}

/// Forgets every planted failure and starts the call counts afresh.
void reset();
/// The `nth` call of that kind from now (1: the next) fails with `error`
/// and does nothing.
void failCall(Call call, int nth, int error);
/// The `nth` write from now (1: the next) takes only its first `count`
/// bytes, written for real.
void shortWrite(int nth, std::size_t count);
/// From now on a write that would put a byte at `offset` of its file or past
/// it fails with `error`. With `partial` it first takes the bytes before
/// `offset`, as a full disk or a file-size limit does, and the next write
/// fails; without, it takes none, as a failing device does.
void failWritesAt(std::int64_t offset, int error, bool partial);
/// Just before the `nth` call of that kind from now (1: the next), `action`
/// runs: what someone else does in the folder at that moment.
void beforeCall(Call call, int nth, std::function<void()> action);
/// From now on the program runs as `user`: thisUser() reports it, and the
/// files the program creates from now on are `user`'s, so every file the
/// test made is another user's to the program.
void runAs(std::uint32_t user);
/// From now on every file is `owner`'s, whoever made it, as on a volume
/// mounted with uid= (FAT, exFAT, a share).
void giveEveryFileTo(std::uint32_t owner);
/// From now on a rename that may not replace fails with EINVAL, as on a
/// file system that cannot rename without replacing (FAT through FUSE).
void renameOnlyReplacing();
/// From now on a file no one holds open gets a new inode number each time
/// it is looked up by name, as the inodes of FAT through FUSE do once the
/// kernel has dropped them.
void forgetUnheldInodes();
/// The calls of that kind made since reset.
std::size_t callsMade(Call call);

}  // namespace fake_files
