#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>

#include "AtomicFile.h"
#include "ForkedJobs.h"
#include "PrivateProfile.h"
#include "ProfileFolder.h"
#include "ReplaceFixture.h"
#include "Utf16.h"

namespace tarvix {
namespace {

constexpr const char* kOld = "[A]\r\nx=1\r\n; a comment long enough to pass any small limit\r\n";

int FailingFsync(int) {
  errno = EIO;
  return -1;
}

int FailingRename(int, const char*, int, const char*) {
  errno = EIO;
  return -1;
}

class ProfileReplace : public ReplaceFixture {
 protected:
  // Writes the entry into VB.INI of `mode`, which is replaced by a file of the same mode.
  void ExpectReplacedKeepingTheMode(mode_t mode) const {
    Put(kOld);
    ASSERT_EQ(chmod(Path().c_str(), mode), 0);
    const auto inode = StatusOf().st_ino;
    EXPECT_TRUE(WriteEntry()) << std::oct << mode;
    EXPECT_NE(StatusOf().st_ino, inode) << std::oct << mode << ": not replaced";
    EXPECT_EQ(StatusOf().st_mode & 07777, mode) << std::oct << mode;
    std::filesystem::remove(Path());
  }
};

TEST_F(ProfileReplace, AFailingStepChangesNothing) {
  struct Case {
    const char* name;
    std::size_t budget;
    bool failSync, failRename;
  };
  const Case cases[] = {
      {"disk full from the first byte", 0, false, false},
      {"write fails halfway", 7, false, false},
      {"sync fails", SIZE_MAX, true, false},
      {"rename fails", SIZE_MAX, false, true},
  };
  for (const auto& c : cases) {
    for (const std::optional<std::string>& before :
         {std::optional<std::string>(kOld), std::optional<std::string>()}) {
      std::filesystem::remove(Path());
      if (before) {
        Put(*before);
      }
      writeBudget = c.budget;
      detail::ReplaceCalls().write = &FillingWrite;
      detail::ReplaceCalls().fsync = c.failSync ? &FailingFsync : saved_.fsync;
      detail::ReplaceCalls().renameat = c.failRename ? &FailingRename : saved_.renameat;
      EXPECT_FALSE(WriteEntry()) << c.name;
      ExpectFolderHolds(before, c.name);
    }
  }
}

TEST_F(ProfileReplace, AFileSizeLimitHitHalfwayChangesNothing) {
  Put(kOld);
  const auto written = ForkedJobs::InChild(
      [] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
      },
      &WriteEntry);
  ASSERT_TRUE(written.has_value());
  EXPECT_FALSE(*written);
  ExpectFolderHolds(kOld, "");
}

// Every folder and file is open to root: run as root, the child drops to nobody, in root's folder
// or in a folder of nobody's with root's file; an ordinary user writes in a folder of its own.
TEST_F(ProfileReplace, WhatTheUserMayNotDoChangesNothing) {
  struct Case {
    const char* name;
    std::filesystem::perms fileMode;
    bool folderOfTheUser;  // otherwise one that the user may not write
  };
  const Case cases[] = {
      {"read-only folder, writable file", std::filesystem::perms::all, false},
      {"writable folder, file that cannot be read", std::filesystem::perms::owner_write, true},
  };
  for (const auto& c : cases) {
    Put(kOld);
    std::filesystem::permissions(Path(), c.fileMode);
    if (geteuid() == 0) {
      ASSERT_EQ(chown(folder_.c_str(), c.folderOfTheUser ? ForkedJobs::kNobody : 0, -1), 0);
    } else if (!c.folderOfTheUser) {
      std::filesystem::permissions(folder_, std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::remove);
    }
    const auto written = ForkedJobs::InChild(&ForkedJobs::BecomeNobody, &WriteEntry);
    if (!written) {
      GTEST_SKIP() << "cannot drop root privileges here";
    }
    EXPECT_FALSE(*written) << c.name;
    // Read back with the read right that the file's owner may give itself.
    std::filesystem::permissions(Path(), std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::add);
    ExpectFolderHolds(kOld, c.name);
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
}

// The sanitizers reserve more address space than any limit that would still let a test run.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(ProfileReplace, AFileTooLargeForMemoryChangesNothing) {
  constexpr std::size_t kSize = std::size_t{64} << 20;
  const std::string before = "[A]\r\n" + std::string(kSize, ';');
  Put(before);
  const auto written = ForkedJobs::InChild(
      [] {
        // Room for reading the file once, not for making its new content as well.
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t room = pages * sysconf(_SC_PAGESIZE) + kSize + (kSize / 2);
        const rlimit limit{room, room};
        return setrlimit(RLIMIT_AS, &limit) == 0;
      },
      [] {
        char buffer[16];
        GetPrivateProfileStringA("A", "K", "d", buffer, sizeof buffer, "VB.INI");
        return WriteEntry() || std::string(buffer) != "d";
      });
  ASSERT_TRUE(written.has_value());
  EXPECT_FALSE(*written);
  ExpectFolderHolds(before, "");
}
#endif

// An editor that finds the file gone, or nothing to change, must be able to leave it so.
TEST_F(ProfileReplace, AnEditThatGivesNothingLeavesTheFileAsItIs) {
  for (const std::optional<std::string>& before :
       {std::optional<std::string>(kOld), std::optional<std::string>()}) {
    std::filesystem::remove(Path());
    if (before) {
      Put(*before);
    }
    const auto inode = StatusOf().st_ino;
    EXPECT_TRUE(ReplaceFileAtomically(Path().string(), [](std::optional<std::string_view>) {
      return std::optional<std::string>();
    }));
    ExpectFolderHolds(before, before ? "there" : "missing");
    EXPECT_EQ(StatusOf().st_ino, inode);
  }
}

// A caller tells the user why its write failed, so a read-only file must say so too.
TEST_F(ProfileReplace, AReadOnlyFileIsRefusedAsPermissionDenied) {
  Put(kOld);
  ASSERT_EQ(chmod(Path().c_str(), 0444), 0);
  errno = 0;
  EXPECT_FALSE(WriteEntry());
  EXPECT_EQ(errno, EACCES);
  ASSERT_EQ(chmod(Path().c_str(), 0644), 0);
  ExpectFolderHolds(kOld, "");
}

TEST_F(ProfileReplace, WhatIsNoRegularFileIsLeftAlone) {
  std::filesystem::create_directory(Path());
  EXPECT_FALSE(WriteEntry());
  EXPECT_TRUE(std::filesystem::is_directory(Path()));
  std::filesystem::remove(Path());
  ASSERT_EQ(mkfifo(Path().c_str(), 0600), 0);
  EXPECT_FALSE(WriteEntry());
  EXPECT_TRUE(S_ISFIFO(StatusOf().st_mode));
}

TEST_F(ProfileReplace, FollowsLinksAndKeepsThem) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, target
    std::optional<std::string> before;                       // of real/target.ini
    bool written;
  };
  const Case cases[] = {
      {"relative link", {{"VB.INI", "real/target.ini"}}, kOld, true},
      {"chain of links", {{"VB.INI", "middle.ini"}, {"middle.ini", "real/target.ini"}}, kOld, true},
      {"absolute link", {{"VB.INI", Path("real/target.ini").string()}}, kOld, true},
      {"dangling link", {{"VB.INI", "real/target.ini"}}, std::nullopt, true},
      {"link loop", {{"VB.INI", "loop.ini"}, {"loop.ini", "VB.INI"}}, std::nullopt, false},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(Path("real"));
    for (const auto& [link, target] : c.links) {
      std::filesystem::create_symlink(target, Path(link));
    }
    if (c.before) {
      Put(*c.before, "real/target.ini");
    }
    EXPECT_EQ(WriteEntry(), c.written) << c.name;
    for (const auto& [link, target] : c.links) {
      EXPECT_EQ(std::filesystem::read_symlink(Path(link)), target) << c.name;
    }
    const auto after = ContentOf("real/target.ini");
    if (c.written) {
      EXPECT_EQ(after, c.before.value_or("") + "[S]\r\nK=v\r\n") << c.name;
    } else {
      EXPECT_EQ(after, std::nullopt) << c.name;
    }
    EXPECT_EQ(
        std::filesystem::directory_iterator(Path("real")) == std::filesystem::directory_iterator(),
        !c.written)
        << c.name << ": stray files";
  }
}

// Each writer adds a key of its own; without the lock, or without reading under it, updates of
// writers that run side by side get lost.
TEST_F(ProfileReplace, WritersAtOnceLoseNoUpdate) {
  constexpr int kWriters = 64;
  EXPECT_EQ(ForkedJobs::RunAtOnce(kWriters,
                                  [](int i) {
                                    const std::string key = "K" + std::to_string(i);
                                    return WritePrivateProfileStringA("S", key.c_str(), "v",
                                                                      "VB.INI");
                                  }),
            kWriters);
  std::vector<char> keys(kWriters * 4 + 1);
  GetPrivateProfileStringA("S", nullptr, "", keys.data(), keys.size(), "VB.INI");
  int count = 0;
  for (const char* key = keys.data(); *key != '\0'; key += std::strlen(key) + 1) {
    ++count;
  }
  EXPECT_EQ(count, kWriters);
  EXPECT_EQ(Names(), std::vector<std::string>{"VB.INI"});
}

TEST_F(ProfileReplace, KeepsTheMode) {
  for (const mode_t mode : {0600, 0640, 0604, 0755, 02664}) {
    ExpectReplacedKeepingTheMode(mode);
  }
}

// Root reads a file that grants only write, and so rewrites it; the user may not read it (see
// WhatTheUserMayNotDoChangesNothing).
TEST_F(ProfileReplace, KeepsTheModeOfAFileThatOnlyRootMayRead) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root, to read a file of mode 0200";
  }
  ExpectReplacedKeepingTheMode(0200);
}

TEST_F(ProfileReplace, GivesANewFileTheUsualMode) {
  const mode_t saved = umask(027);
  EXPECT_TRUE(WriteEntry());
  umask(saved);
  EXPECT_EQ(StatusOf().st_mode & 07777, 0640u);
}

TEST_F(ProfileReplace, KeepsTheOwner) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to give the file to another user";
  }
  Put(kOld);
  ASSERT_EQ(chown(Path().c_str(), ForkedJobs::kNobody, ForkedJobs::kNobody), 0);
  EXPECT_TRUE(WriteEntry());
  EXPECT_EQ(StatusOf().st_uid, ForkedJobs::kNobody);
  EXPECT_EQ(StatusOf().st_gid, ForkedJobs::kNobody);
}

TEST_F(ProfileReplace, KeepsEveryByteOfALargeBinaryFile) {
  const std::string kEntry = "[Add-Ins32]\r\nTarvixTool.TVXClass=0\r\n";
  struct Case {
    const char* name;
    std::string mark;
    std::size_t size;
    std::string added;
  };
  const Case cases[] = {
      {"100 MiB of bytes", "", std::size_t{100} << 20, "\r\n" + kEntry},
      {"8 MiB of UTF-16LE", "\xFF\xFE", std::size_t{8} << 20, Utf16("\r\n" + kEntry).substr(2)},
  };
  for (const auto& c : cases) {
    std::mt19937_64 random(42);
    std::string before = c.mark;
    while (before.size() < c.size) {
      const std::uint64_t bits = random();
      before.append(reinterpret_cast<const char*>(&bits), sizeof bits);
    }
    // Ends in no line break, so that exactly one is added before the new section.
    before.back() = before.back() == '\r' || before.back() == '\n' ? 'x' : before.back();
    before[before.size() - 2] = 'x';
    Put(before);
    // Random bytes hold many short lines; a long name cannot turn up among them by chance.
    EXPECT_TRUE(WritePrivateProfileStringA("Add-Ins32", "TarvixTool.TVXClass", "0", "VB.INI"))
        << c.name;
    const auto after = ContentOf();
    ASSERT_TRUE(after.has_value()) << c.name;
    EXPECT_TRUE(after->starts_with(before)) << c.name;
    EXPECT_EQ(after->substr(before.size()), c.added) << c.name;
  }
}

}  // namespace
}  // namespace tarvix
