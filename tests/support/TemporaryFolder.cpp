/*
 * Makes a uniquely named folder with mkdtemp and removes it in the destructor; an empty path_
 * records failure and leaves nothing to remove.
 */
#include "TemporaryFolder.h"

#include <cstdlib>
#include <string>

namespace tarvix {

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarvix-XXXXXX").string();
  // On success mkdtemp has replaced the X's in place, so pattern then holds the real name.
  if (mkdtemp(pattern.data()) != nullptr) {
    path_ = pattern;
  }
}

TemporaryFolder::~TemporaryFolder() {
  if (path_.empty()) {
    return;
  }
  // A test may have taken the owner's rights away.
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tarvix
