// The stream floor of bench/full_run.sh: files of the given sizes written
// into a folder the fastest sound way this machine allows, one after the
// other, as the program writes its results files. For each file: created
// under a temporary name, written in 1 MiB writes with the write-back of
// each MiB started at once behind the writer (sync_file_range), brought to
// disk with one fsync, renamed to its own name, and the folder synced.
//
// Usage: stream_floor FOLDER SIZE...   (sizes in bytes; files floor_0, ...)

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t chunkSize = 1 << 20;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "stream_floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

void writeAll(int handle, const char* bytes, std::size_t count, const std::string& name) {
  while (count > 0) {
    const ssize_t written = write(handle, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("write " + name);
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

void syncFolder(const std::string& folder) {
  const int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) fail("open " + folder);
  if (fsync(handle) != 0) fail("fsync " + folder);
  close(handle);
}

void writeFile(const std::string& folder, int index, unsigned long long size,
               const std::vector<char>& chunk) {
  const std::string name = folder + "/floor_" + std::to_string(index);
  const std::string temporary = name + ".PART";
  const int handle = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (handle < 0) fail("open " + temporary);
  for (unsigned long long at = 0; at < size;) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<unsigned long long>(chunkSize, size - at));
    writeAll(handle, chunk.data(), count, temporary);
    sync_file_range(handle, static_cast<off_t>(at), static_cast<off_t>(count),
                    SYNC_FILE_RANGE_WRITE);
    at += count;
  }
  if (fsync(handle) != 0) fail("fsync " + temporary);
  if (close(handle) != 0) fail("close " + temporary);
  if (rename(temporary.c_str(), name.c_str()) != 0) fail("rename " + temporary);
  syncFolder(folder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: stream_floor FOLDER SIZE...\n");
    return 2;
  }
  const std::string folder = argv[1];
  // Text-like bytes: lines of digits, as a results file has.
  std::vector<char> chunk(chunkSize);
  for (std::size_t at = 0; at < chunk.size(); ++at)
    chunk[at] = at % 64 == 63 ? '\n' : static_cast<char>('0' + at % 10);
  for (int index = 0; index + 2 < argc; ++index) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long size = std::strtoull(argv[index + 2], &end, 10);
    if (errno != 0 || end == argv[index + 2] || *end != '\0') {
      std::fprintf(stderr, "stream_floor: not a size: %s\n", argv[index + 2]);
      return 2;
    }
    writeFile(folder, index, size, chunk);
  }
  return 0;
}
