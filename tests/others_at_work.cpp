// Others at work in the program's folder, for tests/hostile_files_test.sh: a
// shim preloaded into the program (LD_PRELOAD) that acts at its renames and
// folder syncs, at the very moment a radix ends.
//
// SHIM_SAVE=write|replace, SHIM_SAVE_AT=N, SHIM_SAVE_NAME=NAME: just before
// the Nth rename that names NAME (as it is, or with a suffix), "TEACHER'S
// COPY" is saved at NAME: written into the file there (write, as a shell's
// > does) or as a new file renamed over it (replace, as an editor does).
// SHIM_FOLDER_SYNC=1: every fsync of a folder fails with EIO.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char teacher[] = "TEACHER'S COPY\n";
int renames = 0;

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool names(const char* name, const char* saved) {
  return name != nullptr && std::strstr(name, saved) != nullptr;
}

/// Before a rename: the teacher's save, at the rename asked for.
void maybeSave(const char* from, const char* to) {
  const char* mode = std::getenv("SHIM_SAVE");
  const char* saved = std::getenv("SHIM_SAVE_NAME");
  const char* at = std::getenv("SHIM_SAVE_AT");
  if (mode == nullptr || saved == nullptr || at == nullptr) return;
  if (!names(from, saved) && !names(to, saved)) return;
  if (++renames != std::atoi(at)) return;
  const bool replace = std::strcmp(mode, "replace") == 0;
  const char* written = replace ? "teacher.tmp" : saved;
  const int file = open(written, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0 || write(file, teacher, sizeof teacher - 1) != sizeof teacher - 1) std::abort();
  close(file);
  using Rename = int (*)(const char*, const char*);
  if (replace && next<Rename>("rename")(written, saved) != 0) std::abort();
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  maybeSave(from, to);
  using Rename = int (*)(const char*, const char*);
  return next<Rename>("rename")(from, to);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  maybeSave(from, to);
  using Renameat = int (*)(int, const char*, int, const char*);
  return next<Renameat>("renameat")(fromFolder, from, toFolder, to);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned flags) {
  maybeSave(from, to);
  using Renameat2 = int (*)(int, const char*, int, const char*, unsigned);
  return next<Renameat2>("renameat2")(fromFolder, from, toFolder, to, flags);
}

extern "C" int fsync(int file) {
  struct stat status {};
  if (std::getenv("SHIM_FOLDER_SYNC") != nullptr && fstat(file, &status) == 0 &&
      S_ISDIR(status.st_mode)) {
    errno = EIO;
    return -1;
  }
  using Fsync = int (*)(int);
  return next<Fsync>("fsync")(file);
}
