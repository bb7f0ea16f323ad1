/*
 * Writes the results of one denominator and radix as CP737 text, through one fixed file number.
 * The calls run in order: resultsExist, beginResultsFile, a heading and a body for each fraction,
 * then endResultsFile. The open file behind that number is the only state they share.
 */
#include "expansion/results_file.h"

#include "console/number_forms.h"
#include "console/text_files.h"

namespace {

/// The file number of the results file.
constexpr Integer resultsFile = 2;

constexpr std::string_view headerText = cp737Fixed<"ΒΑΣΗ ΑΡΙΘΜΗΣΗΣ:", 15>;
constexpr std::string_view fractionText = cp737Fixed<"ΚΛΑΣΜΑ = ", 9>;
constexpr std::string_view periodText = cp737Fixed<"Πλήθος ψηφίων περιόδου ", 23>;
constexpr std::string_view terminatingPeriodText = cp737Fixed<"Πλήθος ψηφίων περιόδου    1", 27>;
constexpr std::string_view digitsText =
    cp737Fixed<"ΑΚΟΛΟΥΘΟΥΝ ΤΑ ΜΕΤΑ ΤΗΝ ΥΠΟΔΙΑΣΤΟΛΗ ΨΗΦΙΑ :", 42>;
constexpr std::string_view rotationText =
    cp737Fixed<"Η περίοδος αυτού του κλάσματος αρχίζει από τη θέση", 50>;
constexpr std::string_view firstFractionText = cp737Fixed<"της περιόδου του 1ου κλάσματος", 30>;

/// The last `count` characters of signedForm(value).
Text lastDigits(Integer value, std::size_t count) {
  // The subtraction is unsigned, so the form must have at least `count` characters.
  Text form = signedForm(value);
  return form.substr(form.size() - count);
}

}  // namespace

Text resultsFileName(Denominator denominator, Radix radix) {
  // The added 10000 or 100 supplies leading zeros once its 1 is cut off: 941 gives 10941 and then
  // "0941", radix 7 gives 107 and then "07".
  return lastDigits(checkedAdd(denominator, 10000), 4) + "_" +
         lastDigits(checkedAdd(radix, 100), 2) + ".txt";
}

bool resultsExist(std::string_view name) {
  openProbe(resultsFile, name);
  // An empty file counts as no results, so a radix that was begun but not ended is written again.
  return fileLength(resultsFile) != 0;
}

void beginResultsFile(std::string_view name, Radix radix) {
  // resultsExist leaves its file open under this same number, which openForWriting needs free.
  closeAll();
  openForWriting(resultsFile, name);
  fileWriteText(resultsFile, headerText);
  fileWriteNumber(resultsFile, radix);
  fileEndLine(resultsFile);
}

void writeFractionHeading(Integer n, Denominator denominator) {
  fileWriteItems(resultsFile, {
                                  FileItem::lineEnd(),
                                  FileItem::text(fractionText),
                                  FileItem::field4(n),
                                  FileItem::text("/"),
                                  FileItem::field4(denominator),
                                  FileItem::lineEnd(),
                              });
}

void writeFractionBody(const FractionExpansion& expansion, const std::vector<Integer>& positions,
                       const std::shared_ptr<const void>& digitsKeeper) {
  // A terminating expansion prints a fixed count of 1, for its closing 0, instead of periodLength:
  // 1/4 in radix 10 has the digits 250.
  if (expansion.terminating) {
    fileWriteItems(resultsFile, {
                                    FileItem::text(terminatingPeriodText),
                                    FileItem::lineEnd(),
                                    FileItem::text(digitsText),
                                    FileItem::lineEnd(),
                                    FileItem::joinedKept(expansion.digits.lead,
                                                         expansion.digits.cycle, digitsKeeper),
                                    FileItem::lineEnd(),
                                });
  } else {
    fileWriteItems(resultsFile, {
                                    FileItem::text(periodText),
                                    FileItem::field4(expansion.periodLength),
                                    FileItem::lineEnd(),
                                    FileItem::text(digitsText),
                                    FileItem::lineEnd(),
                                    FileItem::joinedKept(expansion.digits.lead,
                                                         expansion.digits.cycle, digitsKeeper),
                                    FileItem::lineEnd(),
                                });
  }
  for (Integer position : positions) {
    fileWriteItems(resultsFile, {
                                    FileItem::text(rotationText),
                                    FileItem::number(position),
                                    FileItem::lineEnd(),
                                    FileItem::text(firstFractionText),
                                    FileItem::lineEnd(),
                                });
  }
}

void endResultsFile() {
  // The sync comes first so that the final name is not given to lines still on their way to disk.
  // The rename finds the file by its number, so it must precede closeAll.
  fileSync(resultsFile);
  renameFile(resultsFile);
  closeAll();
}
