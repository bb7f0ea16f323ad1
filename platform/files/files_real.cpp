// The file system of the program: the system's own calls, as they are.

#include "platform/files.h"
#include "platform/files/posix_files.h"

namespace files {

#define KLASMATA_HAND_ON(kind, function, parameters, arguments) \
  Outcome function parameters {                                 \
    return posix_files::function arguments;                     \
  }
KLASMATA_FILE_CALLS(KLASMATA_HAND_ON)
#undef KLASMATA_HAND_ON

std::uint32_t thisUser() {
  return posix_files::thisUser();
}

}  // namespace files
