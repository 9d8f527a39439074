#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>

#include "AtomicFile.h"
#include "ChildProcess.h"
#include "ForkedJobs.h"
#include "PrivateProfile.h"
#include "ProfileFolder.h"
#include "ReplaceFixture.h"

namespace tarvix {
namespace {

const std::string kOld = "[A]\r\nx=1\r\n";
const std::string kNew = kOld + "[S]\r\nK=v\r\n";

std::size_t syncsBeforeFailure = SIZE_MAX;
int writesBeforeCrash = -1;

int CountedFsync(int fd) {
  if (syncsBeforeFailure == 0) {
    errno = EIO;
    return -1;
  }
  --syncsBeforeFailure;
  return ::fsync(fd);
}

// Dies right after a write, once `writesBeforeCrash` writes have gone through.
ssize_t CrashingWrite(int fd, const void* data, std::size_t size) {
  const ssize_t put = ::write(fd, data, size);
  if (writesBeforeCrash-- == 0) {
    raise(SIGKILL);
  }
  return put;
}

std::map<std::string, std::string> ExtendedAttributesOf(const std::filesystem::path& path) {
  std::map<std::string, std::string> attributes;
  std::string names(4096, '\0');
  const ssize_t length = listxattr(path.c_str(), names.data(), names.size());
  for (std::size_t at = 0; length > 0 && at < static_cast<std::size_t>(length);) {
    const std::string name(names.c_str() + at);
    std::string value(4096, '\0');
    const ssize_t size = getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    attributes[name] = value;
    at += name.size() + 1;
  }
  return attributes;
}

int SetFacl(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{"setfacl"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return ChildProcess::Run(ProcessRequest(command)).status;
}

struct LinkCase {
  const char* name;
  mode_t folderMode;
  uid_t folderOwner;
  uid_t linkOwner;
  bool asNobody;  // otherwise the test's own user
  bool followed;
};

class ProfileProtection : public ReplaceFixture {
 protected:
  void SetUp() override {
    ReplaceFixture::SetUp();
    writeBudget = syncsBeforeFailure = SIZE_MAX;
  }

  // Writes the entry over VB.INI of `mode`, as nobody in a folder of nobody's or as the test's
  // own user, and checks that nothing changed.
  void ExpectNeverRewritten(mode_t mode, bool asNobody) const {
    std::ostringstream named;
    named << (asNobody ? "nobody's " : "") << std::oct << std::setw(4) << std::setfill('0') << mode;
    const std::string name = named.str();
    Put(kOld);
    ASSERT_EQ(chmod(Path().c_str(), mode), 0);
    if (asNobody) {
      ASSERT_EQ(chown(folder_.c_str(), ForkedJobs::kNobody, -1), 0);
      ASSERT_EQ(chown(Path().c_str(), ForkedJobs::kNobody, -1), 0);
    }
    const auto inode = StatusOf().st_ino;
    const auto written =
        asNobody ? ForkedJobs::InChild(&ForkedJobs::BecomeNobody, &WriteEntry) : WriteEntry();
    ASSERT_TRUE(written.has_value()) << name << ": cannot drop root privileges here";
    EXPECT_FALSE(*written) << name;
    EXPECT_EQ(StatusOf().st_ino, inode) << name << ": replaced";
    EXPECT_EQ(StatusOf().st_mode & 07777, mode) << name;
    // Mode 0000 keeps everyone but root from reading the text back.
    ASSERT_EQ(chmod(Path().c_str(), 0600), 0);
    ExpectFolderHolds(kOld, name);
    ASSERT_EQ(chown(folder_.c_str(), geteuid(), -1), 0);
    std::filesystem::remove(Path());
  }

  // The kernel's fs.protected_symlinks rule, for a link VB.INI in the folder "shared" to a file in
  // "real".
  void ExpectFollowedOnlyWhenTheKernelWould(const LinkCase& c) const {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(Path("shared"));
    std::filesystem::create_directories(Path("real"));
    ASSERT_EQ(chmod(Path("shared").c_str(), c.folderMode), 0);
    ASSERT_EQ(chown(Path("shared").c_str(), c.folderOwner, -1), 0);
    Put(kOld, "real/target.ini");
    ASSERT_EQ(chmod(Path("real/target.ini").c_str(), 0644), 0);
    if (c.asNobody) {
      ASSERT_EQ(chown(Path("real").c_str(), ForkedJobs::kNobody, ForkedJobs::kNobody), 0);
      ASSERT_EQ(chown(Path("real/target.ini").c_str(), ForkedJobs::kNobody, ForkedJobs::kNobody),
                0);
    }
    std::filesystem::create_symlink("../real/target.ini", Path("shared/VB.INI"));
    ASSERT_EQ(lchown(Path("shared/VB.INI").c_str(), c.linkOwner, -1), 0);
    setenv("WINDIR", Path("shared").c_str(), 1);
    const auto written =
        c.asNobody ? ForkedJobs::InChild(&ForkedJobs::BecomeNobody, &WriteEntry) : WriteEntry();
    ASSERT_TRUE(written.has_value()) << c.name << ": cannot drop root privileges here";
    EXPECT_EQ(*written, c.followed) << c.name;
    EXPECT_EQ(ContentOf("real/target.ini"), c.followed ? kNew : kOld) << c.name;
    EXPECT_EQ(std::filesystem::read_symlink(Path("shared/VB.INI")), "../real/target.ini") << c.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("shared")),
                            std::filesystem::directory_iterator()),
              1)
        << c.name << ": stray files";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("real")),
                            std::filesystem::directory_iterator()),
              1)
        << c.name << ": stray files";
  }

  // VB.INI with the old text and a second name for it.
  void PutLinked(const std::string& other = "other.ini") const {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(Path("sub"));
    Put(kOld);
    ASSERT_EQ(chmod(Path().c_str(), 0640), 0);
    ASSERT_EQ(link(Path().c_str(), Path(other).c_str()), 0);
  }
};

// Windows' profile write fails on a read-only file. Root, whom the mode does not stop, must not
// rewrite one either; nor may its owner, whose folder would let the file be renamed over.
TEST_F(ProfileProtection, AFileThatGrantsNoWriteIsNeverRewritten) {
  for (const mode_t mode : {0444, 0400, 0555, 0000}) {
    ExpectNeverRewritten(mode, false);
  }
}

// The same for an ordinary user, when the tests run as root; run as one, the test above is it.
TEST_F(ProfileProtection, AnOrdinaryUsersFileThatGrantsNoWriteIsNeverRewritten) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root, to give the folder and the file to nobody";
  }
  for (const mode_t mode : {0444, 0400}) {
    ExpectNeverRewritten(mode, true);
  }
}

TEST_F(ProfileProtection, AFileWithMoreNamesThanOneKeepsThemAll) {
  for (const char* other : {"other.ini", "sub/other.ini"}) {
    PutLinked(other);
    const auto inode = StatusOf().st_ino;
    EXPECT_TRUE(WriteEntry()) << other;
    EXPECT_EQ(ContentOf(), kNew) << other;
    EXPECT_EQ(ContentOf(other), kNew) << other;
    EXPECT_EQ(StatusOf().st_ino, inode) << other << ": split";
    EXPECT_EQ(StatusOf().st_nlink, 2u) << other;
    EXPECT_EQ(StatusOf().st_mode & 07777, 0640u) << other;
    EXPECT_EQ(
        std::filesystem::directory_iterator(Path("sub")) == std::filesystem::directory_iterator(),
        std::string(other) == "other.ini")
        << other << ": stray files";
    const auto names = Names();
    EXPECT_EQ(names.size(), std::string(other) == "other.ini" ? 3u : 2u)
        << other << ": stray files";
  }
}

TEST_F(ProfileProtection, AFailingWriteInPlaceChangesNothing) {
  struct Case {
    const char* name;
    std::size_t budget;
    std::size_t syncs;  // that succeed before one fails
  };
  const Case cases[] = {
      {"the copy cannot be written", 3, SIZE_MAX},
      {"the copy cannot be synced", SIZE_MAX, 0},
      {"the copy's name cannot be synced", SIZE_MAX, 1},
      {"the write in place fails halfway", kOld.size() + 7, SIZE_MAX},
      {"the text written in place cannot be synced", SIZE_MAX, 2},
  };
  for (const auto& c : cases) {
    PutLinked();
    writeBudget = c.budget;
    syncsBeforeFailure = c.syncs;
    detail::ReplaceCalls().write = &FillingWrite;
    detail::ReplaceCalls().fsync = &CountedFsync;
    EXPECT_FALSE(WriteEntry()) << c.name;
    detail::ReplaceCalls() = saved_;
    EXPECT_EQ(ContentOf(), kOld) << c.name;
    EXPECT_EQ(ContentOf("other.ini"), kOld) << c.name;
    EXPECT_EQ(StatusOf().st_nlink, 2u) << c.name;
    EXPECT_EQ(Names(), (std::vector<std::string>{"VB.INI", "other.ini", "sub"})) << c.name;
  }
}

// A shorter value is written over the old one before the file is cut to its new end; a crash
// in between leaves neither text in the file.
TEST_F(ProfileProtection, ACrashWhileWritingInPlaceLeavesAWholeCopy) {
  const std::string old = "[S]\r\nK=a value longer than the new one\r\n";
  PutLinked();
  Put(old);
  const pid_t child = fork();
  if (child == 0) {
    // The first write makes the copy, the second rewrites the file.
    writesBeforeCrash = 1;
    detail::ReplaceCalls().write = &CrashingWrite;
    WriteEntry();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "did not crash while writing in place";
  EXPECT_NE(ContentOf(), old) << "the write in place did not start";
  int copies = 0;
  for (const auto& name : Names()) {
    if (name != "VB.INI" && name != "other.ini" && name != "sub" && ContentOf(name) == old) {
      ++copies;
      EXPECT_EQ(StatusOf(name).st_mode & 07777, 0640u) << name;
    }
  }
  EXPECT_EQ(copies, 1);
}

TEST_F(ProfileProtection, KeepsEveryExtendedAttribute) {
  struct Case {
    const char* name;
    bool linked;
    bool folderDefaultAcl;  // which gives new files an ACL that the old file lacks
    bool acl;
  };
  const Case cases[] = {
      {"replaced", false, false, true},
      {"rewritten in place", true, false, true},
      {"an ACL the folder would give a new file", false, true, false},
  };
  for (const auto& c : cases) {
    if (c.linked) {
      PutLinked();
    } else {
      std::filesystem::remove_all(folder_);
      std::filesystem::create_directories(folder_);
      Put(kOld);
    }
    if (c.folderDefaultAcl) {
      ASSERT_EQ(SetFacl({"-d", "-m", "u:nobody:rw", folder_.string()}), 0) << c.name;
      ASSERT_EQ(SetFacl({"-b", Path().string()}), 0) << c.name;
    }
    const std::string note = "kept";
    ASSERT_EQ(setxattr(Path().c_str(), "user.tarvix.note", note.data(), note.size(), 0), 0)
        << c.name;
    if (c.acl) {
      ASSERT_EQ(SetFacl({"-m", "u:nobody:r,g::r,m::r", Path().string()}), 0) << c.name;
    }
    const auto before = ExtendedAttributesOf(Path());
    ASSERT_EQ(before.count("user.tarvix.note"), 1u) << c.name;
    ASSERT_EQ(before.count("system.posix_acl_access"), c.acl ? 1u : 0u) << c.name;
    const auto mode = StatusOf().st_mode & 07777;
    EXPECT_TRUE(WriteEntry()) << c.name;
    EXPECT_EQ(ContentOf(), kNew) << c.name;
    EXPECT_EQ(ExtendedAttributesOf(Path()), before) << c.name;
    EXPECT_EQ(StatusOf().st_mode & 07777, mode) << c.name;
  }
}

// In a folder like /tmp, another user can plant VB.INI as a link to a file of root's; the kernel
// would not follow such a link for root, and neither may we.
TEST_F(ProfileProtection, FollowsALinkInASharedFolderOnlyWhenTheKernelWould) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root, to give the folder and the links to other users";
  }
  constexpr uid_t kStranger = 4321;
  const LinkCase cases[] = {
      {"another user's link in a sticky shared folder", 01777, 0, ForkedJobs::kNobody, false,
       false},
      {"a link of the folder's owner", 01777, ForkedJobs::kNobody, ForkedJobs::kNobody, false,
       true},
      {"a shared folder without the sticky bit", 0777, 0, ForkedJobs::kNobody, false, true},
      {"a sticky folder that others may not write", 01775, 0, ForkedJobs::kNobody, false, true},
      {"a stranger's link, followed by nobody", 01777, 0, kStranger, true, false},
      {"nobody's own link, followed by nobody", 01777, 0, ForkedJobs::kNobody, true, true},
  };
  for (const auto& c : cases) {
    ExpectFollowedOnlyWhenTheKernelWould(c);
  }
}

TEST_F(ProfileProtection, FollowsTheUsersOwnLinkInASharedFolder) {
  const uid_t user = geteuid();
  ExpectFollowedOnlyWhenTheKernelWould(
      {"the user's own link in a sticky shared folder", 01777, user, user, false, true});
}

}  // namespace
}  // namespace tarvix
