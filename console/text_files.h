// Numbered text files in the current directory, written item by item; lines
// end in CR LF. Items are gathered and handed to the file system together,
// but the file is never behind what can be seen: the console hands them over
// (handOverFileItems) before the host shows a frame, waits, sounds a tone or
// acts on a break, and every other file operation does so first. A failure
// is raised for the exact item that did not fit, with the bytes that did
// kept in the file. The file system is reached through platform/files.h
// alone.
//
// Names are opened safely (the rules are console/file_names.h), as in a
// folder others may write to: a symbolic link is never followed and only a
// regular file is taken (anything else is error 75). A file opened for
// writing is written under a temporary name (the prepared name and ".PART"),
// owned as this run's new files are there and with no other name, held by
// this run alone while it is open, and takes its own name at renameFile,
// where it never replaces anything but the probe's empty file, held open
// since the writing began.
//
// Every failure ends the run with a run-time error.
#pragma once

#include "console/number_forms.h"
#include "console/numeric_rules.h"
#include "platform/cp737.h"
#include "platform/source_location.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

/// The name handed to the file system: cut to 255 bytes, a-z raised to A-Z.
Text preparedFileName(std::string_view name);

/// Opens a file for reading and writing without truncating it; creates it
/// empty when it does not exist.
void openProbe(Integer number, std::string_view name,
               std::source_location where = std::source_location::current());

/// The file's length in bytes now, as the file system has it.
std::int64_t fileLength(Integer number,
                        std::source_location where = std::source_location::current());

/// Creates the file's temporary name, or empties the file there, for
/// sequential writing. A temporary file another run is writing, another
/// user's, or one with a second name (a hard link) is error 75, and neither
/// it nor anything else is touched; one left by a run of this user that
/// ended early is taken over. Where the file system gives every file one
/// owner (a USB stick mounted with uid=), a file of that owner counts as
/// this user's: it is the owner this run's own new files get there.
void openForWriting(Integer number, std::string_view name,
                    std::source_location where = std::source_location::current());

/// Appends the bytes of a text, as they are.
void fileWriteText(Integer number, std::string_view text,
                   std::source_location where = std::source_location::current());

/// Appends the bytes of the texts, one after the other, as one item.
void fileWriteJoined(Integer number, std::initializer_list<std::string_view> texts,
                     std::source_location where = std::source_location::current());

/// Appends printForm(value).
void fileWriteNumber(Integer number, Working value,
                     std::source_location where = std::source_location::current());

/// Appends fieldForm4(value).
void fileWriteField4(Integer number, Working value,
                     std::source_location where = std::source_location::current());

/// Appends the line end 0Dh 0Ah.
void fileEndLine(Integer number, std::source_location where = std::source_location::current());

/// One item of fileWriteItems, made where the program writes it: a text,
/// two texts joined, a number in fieldForm4 or in printForm, or a line end,
/// and that place.
/// Each is made by its own call, on a line of its own, so that each item
/// has its own place.
class FileItem {
 public:
  static FileItem text(std::string_view bytes,
                       std::source_location where = std::source_location::current()) {
    return FileItem(bytes, {}, where);
  }
  static FileItem joined(std::string_view first, std::string_view second,
                         std::source_location where = std::source_location::current()) {
    return FileItem(first, second, where);
  }
  /// Two texts joined, the second's bytes kept unchanged by `keeper` for
  /// as long as it lives: the file may take them from where they lie, the
  /// gathered items holding `keeper` until they are handed over, instead of
  /// copying them. Without a keeper, the same as joined.
  static FileItem joinedKept(std::string_view first, std::string_view second,
                             const std::shared_ptr<const void>& keeper,
                             std::source_location where = std::source_location::current()) {
    FileItem item(first, second, where);
    if (keeper != nullptr) item.secondKeeper = &keeper;
    return item;
  }
  static FileItem field4(Integer value,
                         std::source_location where = std::source_location::current()) {
    return formed(wholeField4(value), where);
  }
  /// A whole number in printForm, as fileWriteNumber appends it.
  static FileItem number(Integer value,
                         std::source_location where = std::source_location::current()) {
    return formed(wholePrintForm(value), where);
  }
  static FileItem lineEnd(std::source_location where = std::source_location::current()) {
    return FileItem("\r\n", {}, where);
  }

  /// The item's bytes: `first` then `second`, or the number's form.
  std::string_view first() const { return isNumber ? form.text() : firstBytes; }
  std::string_view second() const { return secondBytes; }
  /// What keeps second()'s bytes (joinedKept), or null.
  const std::shared_ptr<const void>* keeper() const { return secondKeeper; }
  std::source_location where() const { return place; }

 private:
  FileItem(std::string_view firstPart, std::string_view secondPart, std::source_location at)
      : firstBytes(firstPart), secondBytes(secondPart), place(at) {}
  /// A number's item: its form.
  static FileItem formed(const NumberForm& form, std::source_location where) {
    FileItem item({}, {}, where);
    item.form = form;
    item.isNumber = true;
    return item;
  }
  std::string_view firstBytes;
  std::string_view secondBytes;
  NumberForm form;
  bool isNumber = false;
  const std::shared_ptr<const void>* secondKeeper = nullptr;
  std::source_location place;
};

/// Appends the items one after the other, each as fileWriteText,
/// fileWriteJoined, fileWriteField4, fileWriteNumber or fileEndLine appends
/// it, with the file looked up once.
void fileWriteItems(Integer number, std::initializer_list<FileItem> items);

/// Brings the file's bytes written so far to the disk.
void fileSync(Integer number, std::source_location where = std::source_location::current());

/// Gives the file open for writing as `number` the name it was opened
/// under, and brings the folder's change to the disk; the file stays open.
/// The name is taken only when it is free or still holds the empty file
/// that stood there when writing began (the probe's), still empty, with one
/// name: anything else there is error 75, and it stays untouched, the file
/// under its temporary name. An empty file with one name left at the
/// probe's aside name (the name and ".PROBE") by a run that ended between
/// its two renames is removed; anything else there is error 75. A folder
/// removed while the file was written is error 76, as before an open. A
/// failed sync of the folder is the failure's error, the name given.
void renameFile(Integer number, std::source_location where = std::source_location::current());

/// Hands every item written so far to the file system; a failure is raised
/// for the item that did not fit, at the place that wrote it. The console
/// calls it before anything becomes visible (text_console.h). A failure of
/// a hand-over the file operations made on their own (the gathered items
/// filling, a sync, a rename, an open) is raised by them and once more by the
/// next call of this, so that the console, which sets its screen back to what
/// was last seen when the hand-over fails, shows the report below nothing
/// whose items did not reach the file.
void handOverFileItems();

/// Closes every open file, earliest opened first, once the items written
/// are handed over. Failures of the close itself are ignored; the table is
/// always left empty; a failure of the hand-over, or else the first failure
/// to end a file at its position, is raised after that.
void closeAll(std::source_location where = std::source_location::current());
