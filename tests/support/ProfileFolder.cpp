/*
 * Gives each test its own temporary folder and points WINDIR at it, then removes both afterwards.
 * The helpers write, read and list files there, so a test can compare the folder's exact contents
 * with what it expects.
 */
#include "ProfileFolder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tarvix {

void ProfileFolder::SetUp() {
  temporary_ = std::make_unique<TemporaryFolder>();
  // A failure here leaves SetUp at once, before WINDIR is set, and the test body does not run.
  ASSERT_FALSE(temporary_->Path().empty());
  folder_ = temporary_->Path();
  // Others may enter, so that tests can drop root and still reach the folder.
  std::filesystem::permissions(
      folder_, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                   std::filesystem::perms::others_exec | std::filesystem::perms::group_read |
                   std::filesystem::perms::others_read);
  setenv("WINDIR", folder_.c_str(), 1);
}

void ProfileFolder::TearDown() {
  unsetenv("WINDIR");
  temporary_.reset();
}

void ProfileFolder::Put(const std::string& content, const std::string& name) const {
  // Binary mode keeps line ends as given, and the temporary stream closes at the end of the
  // statement, so the file is complete on return.
  std::ofstream(Path(name), std::ios::binary) << content;
}

std::optional<std::string> ProfileFolder::ContentOf(const std::string& name) const {
  std::ifstream in(Path(name), std::ios::binary);
  if (!in) {
    // A file that cannot be opened gives nothing, while an empty one gives an empty string.
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> ProfileFolder::Names() const {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    found.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order, so sorting makes the comparisons repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

void ProfileFolder::ExpectFolderHolds(const std::optional<std::string>& content,
                                      const std::string& context) const {
  EXPECT_EQ(ContentOf(), content) << context;
  EXPECT_EQ(Names(), content ? std::vector<std::string>{"VB.INI"} : std::vector<std::string>{})
      << context << ": stray files";
}

}  // namespace tarvix
