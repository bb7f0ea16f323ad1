#include "dialogue/end_note.h"

#include "console/error_meanings.h"
#include "dialogue/echoed_text.h"

#include <filesystem>
#include <string>
#include <system_error>

std::string endNote(const RunEnd& end, std::string_view folder) {
  // A folder name can hold any byte: shown as every echoed text is.
  const std::string where = echoedText(folder);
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
