#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TemporaryFolder.h"

namespace tarvix {

/// A fresh Windows directory for one test: $WINDIR points at it while the test runs.
class ProfileFolder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path Path(const std::string& name = "VB.INI") const { return folder_ / name; }
  void Put(const std::string& content, const std::string& name = "VB.INI") const;
  std::optional<std::string> ContentOf(const std::string& name = "VB.INI") const;

  /// The names in the folder, to catch stray temporary files.
  std::vector<std::string> Names() const;

  /// Checks that the folder holds VB.INI with `content` (none: no VB.INI) and nothing else.
  void ExpectFolderHolds(const std::optional<std::string>& content,
                         const std::string& context) const;

  std::filesystem::path folder_;

 private:
  std::unique_ptr<TemporaryFolder> temporary_;
};

}  // namespace tarvix
