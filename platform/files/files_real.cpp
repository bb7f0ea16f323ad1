// The file system of the program: the system's own calls, as they are.

#include "platform/files.h"
#include "platform/files/posix_files.h"

namespace files {

Outcome openFile(const char* name, OpenMode mode) {
  return posix_files::openFile(name, mode);
}
Outcome closeFile(int descriptor) {
  return posix_files::closeFile(descriptor);
}
Outcome statusOf(int descriptor, Status& status) {
  return posix_files::statusOf(descriptor, status);
}
Outcome statusOfName(const char* name, Status& status) {
  return posix_files::statusOfName(name, status);
}
Outcome lockFile(int descriptor) {
  return posix_files::lockFile(descriptor);
}
Outcome writeFile(int descriptor, const char* bytes, std::size_t count) {
  return posix_files::writeFile(descriptor, bytes, count);
}
Outcome truncateFile(int descriptor, std::int64_t length) {
  return posix_files::truncateFile(descriptor, length);
}
Outcome syncFile(int descriptor) {
  return posix_files::syncFile(descriptor);
}
Outcome startWriteBack(int descriptor, std::int64_t offset, std::int64_t length) {
  return posix_files::startWriteBack(descriptor, offset, length);
}
Outcome renameFile(const char* from, const char* to, RenameMode mode) {
  return posix_files::renameFile(from, to, mode);
}
Outcome syncFolder() {
  return posix_files::syncFolder();
}
Outcome removeFile(const char* name) {
  return posix_files::removeFile(name);
}
std::uint32_t thisUser() {
  return posix_files::thisUser();
}

}  // namespace files
