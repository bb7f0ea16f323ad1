// The page's contract against the file layer: what the page reads of a
// results file's name is what the program writes.
#include "console/text_files.h"
#include "platform/page/page_layout.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The page tells a results file being written by its name's suffix: the
// one the file layer writes under.
using PageLayoutFiles = support::ScratchFolder;
TEST_F(PageLayoutFiles, TheSuffixThePageKnowsIsTheOneFilesAreWrittenUnder) {
  openForWriting(2, "0007_02.txt");
  EXPECT_TRUE(std::filesystem::exists(std::string("0007_02.TXT") + page_layout::partSuffix));
}

}  // namespace
