#include "dialogue/end_note.h"

#include "console/error_meanings.h"
#include "dialogue/echoed_text.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

/// A line in each language on the file that held a name the run had to
/// take, and what to do next.
struct BlockingLines {
  std::string greek;
  std::string english;
};

BlockingLines blockingLines(const BlockingFile& file, const std::optional<std::string>& ownerName) {
  const std::string name = echoedText(file.name);
  switch (file.blocking) {
    case Blocking::othersFile: {
      const std::string number = std::to_string(file.owner);
      const std::string greekOwner = ownerName ? echoedText(*ownerName) : "με αριθμό " + number;
      const std::string englishOwner = ownerName ? echoedText(*ownerName) : "number " + number;
      return {"klasmata: το αρχείο " + name + " ανήκει στον χρήστη " + greekOwner +
                  ": διάλεξε άλλο Β, ή ζήτησε από τον χρήστη " + greekOwner +
                  " ή από τον καθηγητή να το σβήσει",
              "klasmata: the file " + name + " belongs to the user " + englishOwner +
                  ": choose another B, or ask " + (ownerName ? "" : "the user ") + englishOwner +
                  " or the teacher to remove it"};
    }
    case Blocking::inUse:
      return {"klasmata: το αρχείο " + name +
                  " το γράφει τώρα άλλο τρέξιμο του προγράμματος: περίμενε να τελειώσει, "
                  "ή διάλεξε άλλο Β",
              "klasmata: the file " + name +
                  " is being written by another run of the program: wait for it to end, or "
                  "choose another B"};
    case Blocking::ownFile:
      break;
  }
  return {"klasmata: το αρχείο " + name +
              " είναι δικό σου, αλλά δεν επιτρέπει εγγραφή: διάλεξε άλλο Β, ή σβήσε το "
              "(ή ζήτησε από τον καθηγητή να το σβήσει)",
          "klasmata: the file " + name +
              " is yours, but may not be written: choose another B, or remove it (or ask "
              "the teacher to remove it)"};
}

}  // namespace

std::string endNote(const RunEnd& end, std::string_view folder,
                    const std::optional<std::string>& ownerName) {
  // A folder name can hold any byte: shown as every echoed text is.
  const std::string where = echoedText(folder);
  if (end.reportedError) {
    const std::string number = std::to_string(*end.reportedError);
    const ErrorMeaning meaning = errorMeaning(*end.reportedError);
    BlockingLines blocking;
    if (end.blockingFile) {
      blocking = blockingLines(*end.blockingFile, ownerName);
      blocking.greek += "\n";
      blocking.english += "\n";
    }
    return "\nklasmata: σφάλμα " + number + ": " + std::string(meaning.greek) +
           " (φάκελος: " + where + ")\n" + blocking.greek + "klasmata: error " + number + ": " +
           std::string(meaning.english) + " (folder: " + where + ")\n" + blocking.english;
  }
  if (end.finished)
    return "klasmata: τα αρχεία είναι στον φάκελο / the files are in " + where + "\n";
  return "";
}

std::string endNoteNow(const RunEnd& end) {
  std::optional<std::string> ownerName;
  if (end.blockingFile && end.blockingFile->blocking == Blocking::othersFile)
    ownerName = userName(end.blockingFile->owner);
  return endNote(end, currentFolder(), ownerName);
}

std::string currentFolder() {
  std::error_code failed;
  std::filesystem::path folder = std::filesystem::current_path(failed);
  return failed ? "?" : folder.string();
}

std::optional<std::string> userName(std::uint32_t user) {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> room(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int failed = getpwuid_r(user, &entry, room.data(), room.size(), &found);
    if (failed == ERANGE && room.size() < (std::size_t{1} << 20)) {
      room.resize(room.size() * 2);
      continue;
    }
    if (failed != 0 || found == nullptr || found->pw_name == nullptr) return std::nullopt;
    return std::string(found->pw_name);
  }
}
