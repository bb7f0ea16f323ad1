// The system's own file calls behind files.h, for the two implementations of
// that seam: files_real.cpp hands every call straight to them, files_fake.cpp
// does so unless a test planted a failure.
#pragma once

#include "platform/files.h"

namespace posix_files {

using files::OpenMode;
using files::Outcome;
using files::Piece;
using files::RenameMode;
using files::Status;

#define KLASMATA_DECLARE_POSIX_CALL(kind, function, parameters, arguments) \
  Outcome function parameters;
KLASMATA_FILE_CALLS(KLASMATA_DECLARE_POSIX_CALL)
#undef KLASMATA_DECLARE_POSIX_CALL

std::uint32_t thisUser();

}  // namespace posix_files
