// The system's own file calls behind files.h, for the two implementations of
// that seam: files_real.cpp hands every call straight to them, files_fake.cpp
// does so unless a test planted a failure.
#pragma once

#include "platform/files.h"

namespace posix_files {

files::Outcome openFile(const char* name, files::OpenMode mode);
files::Outcome closeFile(int descriptor);
files::Outcome statusOf(int descriptor, files::Status& status);
files::Outcome statusOfName(const char* name, files::Status& status);
files::Outcome lockFile(int descriptor);
files::Outcome writeFile(int descriptor, const char* bytes, std::size_t count);
files::Outcome truncateFile(int descriptor, std::int64_t length);
files::Outcome syncFile(int descriptor);
files::Outcome startWriteBack(int descriptor, std::int64_t offset, std::int64_t length);
files::Outcome renameFile(const char* from, const char* to, files::RenameMode mode);
files::Outcome syncFolder();
files::Outcome removeFile(const char* name);
std::uint32_t thisUser();

}  // namespace posix_files
