#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tarvix {

/// A fresh Windows directory for one test: $WINDIR points at it while the test runs.
class ProfileFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvix-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    // Others may enter, so that tests can drop root and still reach the folder.
    std::filesystem::permissions(
        folder_, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                     std::filesystem::perms::others_exec | std::filesystem::perms::group_read |
                     std::filesystem::perms::others_read);
    setenv("WINDIR", folder_.c_str(), 1);
  }

  void TearDown() override {
    unsetenv("WINDIR");
    std::error_code ignored;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }

  std::filesystem::path Path(const std::string& name = "VB.INI") const { return folder_ / name; }

  void Put(const std::string& content, const std::string& name = "VB.INI") const {
    std::ofstream(Path(name), std::ios::binary) << content;
  }

  std::optional<std::string> ContentOf(const std::string& name = "VB.INI") const {
    std::ifstream in(Path(name), std::ios::binary);
    if (!in) {
      return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  /// The names in the folder, to catch stray temporary files.
  std::vector<std::string> Names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  /// Checks that the folder holds VB.INI with `content` (none: no VB.INI) and nothing else.
  void ExpectFolderHolds(const std::optional<std::string>& content,
                         const std::string& context) const {
    EXPECT_EQ(ContentOf(), content) << context;
    EXPECT_EQ(Names(), content ? std::vector<std::string>{"VB.INI"} : std::vector<std::string>{})
        << context << ": stray files";
  }

  std::filesystem::path folder_;
};

constexpr uid_t kNobody = 65534;

// Runs `job` in a child process and gives its result; nothing when the child could not do what
// `prepare` asks of it.
inline std::optional<bool> InChild(const std::function<bool()>& prepare,
                                   const std::function<bool()>& job) {
  const pid_t child = fork();
  if (child == 0) {
    _exit(!prepare() ? 2 : job() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 2) {
    return std::nullopt;
  }
  return WEXITSTATUS(status) == 1;
}

inline bool BecomeNobody() {
  return geteuid() != 0 ||
         (setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0);
}

/// Whether process `pid` waits for a folder lock: the kernel lists a waiter with "->".
inline bool WaitsForALock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, arrow, kind, advisory, access, owner;
    fields >> number >> arrow >> kind >> advisory >> access >> owner;
    if (arrow == "->" && kind == "FLOCK" && owner == std::to_string(pid)) {
      return true;
    }
  }
  return false;
}

/// Runs `job(i)` in `count` child processes that all start at the same moment; how many of them
/// succeeded.
inline int RunAtOnce(int count, const std::function<bool(int)>& job) {
  int gate[2];
  if (pipe(gate) != 0) {
    return 0;
  }
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      close(gate[1]);
      char ignored;
      // Every child waits here until the gate closes.
      while (read(gate[0], &ignored, 1) > 0) {
      }
      _exit(job(i) ? 0 : 1);
    }
    children.push_back(child);
  }
  close(gate[0]);
  close(gate[1]);
  int succeeded = 0;
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    succeeded += WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return succeeded;
}

/// ASCII text as UTF-16LE with its byte-order mark.
inline std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (const char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

}  // namespace tarvix
