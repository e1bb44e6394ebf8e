#pragma once
// A fresh root folder for one test: SAVERS_ROOT points into a new temporary folder, which is
// removed again afterwards. Nothing of a test touches the user's files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "layer/paths.h"
#include "layer/registry_testing.h"

class FreshRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "savers-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    savedCwd_ = std::filesystem::current_path();
    setenv("SAVERS_ROOT", (dir_ / "root").c_str(), 1);
    layer::ResetRootForTesting();
    layer::ResetRegistryForTesting();
  }
  void TearDown() override {
    layer::ResetRegistryForTesting();
    std::filesystem::current_path(savedCwd_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    layer::ResetRootForTesting();
  }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path root() const { return dir_ / "root"; }
  std::filesystem::path driveC() const { return dir_ / "root" / "drive_c"; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path savedCwd_;
};
