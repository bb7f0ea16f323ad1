// For tests: a fresh temporary folder as the current folder, with a fresh key
// script on the scripted host and no failure planted in the file system.
#pragma once

#include "console/text_files.h"
#include "platform/files/files_fake.h"
#include "platform/scripted/scripted.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace support {

/// Makes a new temporary folder the current folder for one test and resets
/// the scripted host and the file system's planted failures; at the end closes every file, goes
/// back and removes the folder, even one the test made unreadable.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "klasmata-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::filesystem::current_path(folder_);
    scripted::reset();
    fake_files::reset();
  }
  void TearDown() override {
    fake_files::reset();
    closeAll();
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }

  std::filesystem::path folder_;

 private:
  std::filesystem::path previous_;
};

}  // namespace support
