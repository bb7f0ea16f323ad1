#include "dialogue/end_note.h"

#include "console/error_meanings.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

/// The length of the well-formed UTF-8 sequence at the start of `text` that
/// encodes a character other than a C1 control, or 0.
std::size_t printableSequence(std::string_view text) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const std::size_t length = byte(0) < 0xC2 ? 0 : byte(0) < 0xE0 ? 2 : byte(0) < 0xF0 ? 3 : 4;
  if (length == 0 || byte(0) > 0xF4 || text.size() < length) return 0;
  char32_t code = byte(0) & (0x7F >> length);
  for (std::size_t at = 1; at < length; ++at) {
    if ((byte(at) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at) & 0x3F);
  }
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (code < smallest[length] || code > 0x10FFFF || surrogate || code <= 0x9F) return 0;
  return length;
}

/// `folder` with every control character (C0, DEL, C1) and every byte that
/// is not part of well-formed UTF-8 as '?', so that no name can send the
/// terminal a control sequence.
std::string shownFolder(std::string_view folder) {
  std::string shown;
  for (std::size_t at = 0; at < folder.size();) {
    const auto byte = static_cast<unsigned char>(folder[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += folder[at++];
    } else if (std::size_t length = byte < 0x80 ? 0 : printableSequence(folder.substr(at))) {
      shown += folder.substr(at, length);
      at += length;
    } else {
      shown += '?';
      ++at;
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
