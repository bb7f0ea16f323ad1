#include "dialogue/end_note.h"

#include "console/error_meanings.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

/// `folder` with every C0 and C1 control character and DEL as '?', so that
/// no name can send the terminal a control sequence.
std::string shownFolder(std::string_view folder) {
  std::string shown;
  for (std::size_t at = 0; at < folder.size(); ++at) {
    const auto byte = static_cast<unsigned char>(folder[at]);
    const bool c1 = byte == 0xC2 && at + 1 < folder.size() &&
                    static_cast<unsigned char>(folder[at + 1]) >= 0x80 &&
                    static_cast<unsigned char>(folder[at + 1]) <= 0x9F;
    if (byte < 0x20 || byte == 0x7F || c1) {
      shown += '?';
      if (c1) ++at;
    } else {
      shown += folder[at];
    }
  }
  return shown;
}

}  // namespace

std::string endNote(const RunEnd& end, std::string_view folder) {
  const std::string where = shownFolder(folder);
  if (end.reportedError) {
    const std::string number = std::to_string(*end.reportedError);
    const ErrorMeaning meaning = errorMeaning(*end.reportedError);
    return "\nklasmata: σφάλμα " + number + ": " + std::string(meaning.greek) +
           " (φάκελος: " + where + ")\n" + "klasmata: error " + number + ": " +
           std::string(meaning.english) + " (folder: " + where + ")\n";
  }
  if (end.finished)
    return "klasmata: τα αρχεία είναι στον φάκελο / the files are in " + where + "\n";
  return "";
}

std::string currentFolder() {
  std::error_code failed;
  std::filesystem::path folder = std::filesystem::current_path(failed);
  return failed ? "?" : folder.string();
}
