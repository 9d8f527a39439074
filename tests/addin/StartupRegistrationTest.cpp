/*
 * Checks that a start of the program enters TarvixTool.TVXClass=0 under [Add-Ins32] in VB.INI when
 * the entry is missing or reads NotFound, and keeps another value as it stands. Most tests prepare
 * the fixture's folder, call Main inside the test process and compare what the folder then holds;
 * the last two run the built executable as a child with WINDIR set to that folder. The race test
 * swaps a function in the shared table behind detail::ReplaceCalls(), so the fixture puts that
 * table back after each test. Rival's static members carry its state from Start through the read
 * hook to Succeeded.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "AtomicFile.h"
#include "ChildProcess.h"
#include "ForkedJobs.h"
#include "PrivateProfile.h"
#include "ProfileFolder.h"
#include "StartupRegistration.h"

namespace tarvix {
namespace {

const std::string kCreated = "[Add-Ins32]\r\nTarvixTool.TVXClass=0\r\n";

class StartupRegistration : public ProfileFolder {
 protected:
  void TearDown() override {
    // The table outlives the test object, so a hook left in it would also run in the tests that
    // follow.
    detail::ReplaceCalls() = saved_;
    ProfileFolder::TearDown();
  }

  // Copied while the fixture is constructed, which is before a test body can replace an entry.
  detail::FileCalls saved_ = detail::ReplaceCalls();
};

// Another program that sets the entry to "1" at the moment Main has read the file. It is started
// before Main, so that it inherits no lock, and waits for the read to be let go.
struct Rival {
  // Static because the read hook is a plain function pointer and has no object to keep state in.
  static inline pid_t pid = -1;
  // Write end of the pipe that holds the child back. -1 means that it has been let go or was not
  // started.
  static inline int gate = -1;
  static inline std::optional<int> status;

  static bool Start() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
      return false;
    }
    // The second round of the test must not take the first child's exit status for its own.
    status.reset();
    pid = fork();
    if (pid == 0) {
      // The child has to give up its own copy of the write end, or its read below would never see
      // the end of the pipe.
      close(pipeEnds[1]);
      char ignored;
      // Nothing is ever sent. The read returns 0 once the parent closes the gate, and that is the
      // signal to write.
      while (read(pipeEnds[0], &ignored, 1) > 0) {
      }
      _exit(WritePrivateProfileStringA("Add-Ins32", "TarvixTool.TVXClass", "1", "VB.INI") ? 0 : 1);
    }
    close(pipeEnds[0]);
    // Set after the fork, so the child's copy of gate stays -1 and a read hook it inherits would
    // merely pass reads through.
    gate = pipeEnds[1];
    return pid > 0;
  }

  static ssize_t ReadThenLetGo(int fd, void* data, std::size_t size) {
    const ssize_t got = ::read(fd, data, size);
    // A result of 0 means that the end of the file is reached, so Main has its whole content but
    // has not written yet. The gate check limits the release to the first such read.
    if (got == 0 && gate >= 0) {
      close(std::exchange(gate, -1));
      // Until it has written, or waits for a lock that holds its write back.
      for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
           std::chrono::steady_clock::now() < until && !ForkedJobs::WaitsForALock(pid);
           std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
        // Polled without blocking, since a child that is stuck behind a lock cannot end before
        // Main goes on. A child can be waited for only once, so its status is kept for Succeeded.
        int done = 0;
        if (waitpid(pid, &done, WNOHANG) == pid) {
          status = done;
          break;
        }
      }
    }
    return got;
  }

  // Opens the gate first if the hook never did; otherwise the child would wait for the pipe and
  // waitpid for the child, without end. Killed by a signal counts as failure, as does a nonzero
  // exit code.
  static bool Succeeded() {
    if (gate >= 0) {
      close(std::exchange(gate, -1));
    }
    int done = 0;
    if (!status && waitpid(pid, &done, 0) == pid) {
      status = done;
    }
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  }
};

TEST_F(StartupRegistration, WritesTheEntryOnlyWhenItIsMissing) {
  struct Case {
    const char* name;
    std::optional<std::string> before;
    std::optional<std::string> after;  // nothing: unchanged
  };
  // A missing line end is supplied before a new section: "x=1" becomes "x=1\r\n", then kCreated
  // follows. NotFound counts as missing with or without quotes, but only in this spelling and as
  // the whole value. The last value has 8 + 292 + 1 = 301 characters; its final x keeps the blanks
  // from being trailing ones, so code that cut the value short and trimmed it would mistake it for
  // NotFound.
  const Case cases[] = {
      {"no VB.INI", std::nullopt, kCreated},
      {"section present, key missing", "[Add-Ins32]\r\nOther.Class=1\r\n\r\n[Other]\r\nx=1\r\n",
       "[Add-Ins32]\r\nOther.Class=1\r\nTarvixTool.TVXClass=0\r\n\r\n[Other]\r\nx=1\r\n"},
      {"section missing", "[Other]\r\nx=1", "[Other]\r\nx=1\r\n" + kCreated},
      {"empty value", "[Add-Ins32]\r\nTarvixTool.TVXClass=\r\n", std::nullopt},
      {"value 0", "[Add-Ins32]\r\nTarvixTool.TVXClass=0\r\n", std::nullopt},
      {"value 1", "[Add-Ins32]\r\nTarvixTool.TVXClass=1\r\n", std::nullopt},
      {"another value", "[Add-Ins32]\r\nTarvixTool.TVXClass=Found\r\n", std::nullopt},
      {"value NotFound", "[Add-Ins32]\r\nTarvixTool.TVXClass=NotFound\r\n", kCreated},
      {"quoted NotFound", "[Add-Ins32]\r\nTarvixTool.TVXClass=\"NotFound\"\r\n", kCreated},
      {"notfound in lower case", "[Add-Ins32]\r\nTarvixTool.TVXClass=notfound\r\n", std::nullopt},
      {"NotFound and more", "[Add-Ins32]\r\nTarvixTool.TVXClass=NotFound2\r\n", std::nullopt},
      {"254 characters", "[Add-Ins32]\r\nTarvixTool.TVXClass=" + std::string(254, 'x') + "\r\n",
       std::nullopt},
      {"255 characters", "[Add-Ins32]\r\nTarvixTool.TVXClass=" + std::string(255, 'x') + "\r\n",
       std::nullopt},
      {"NotFound padded to 300 characters",
       "[Add-Ins32]\r\nTarvixTool.TVXClass=NotFound" + std::string(292, ' ') + "x\r\n",
       std::nullopt},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(Path());
    if (c.before) {
      Put(*c.before);
    }
    Main();
    // Without an expected result the content from before must still be there, byte for byte.
    ExpectFolderHolds(c.after ? c.after : c.before, c.name);
  }
}

TEST_F(StartupRegistration, AValueWrittenBetweenItsReadAndItsWriteStands) {
  const char* const befores[] = {"[Add-Ins32]\r\nOther.Class=1\r\n",
                                 "[Add-Ins32]\r\nTarvixTool.TVXClass=NotFound\r\n"};
  // Both contents make Main want to write: one lacks the key, the other holds the value that
  // stands for a missing one.
  for (const char* before : befores) {
    Put(before);
    ASSERT_TRUE(Rival::Start());
    detail::ReplaceCalls().read = &Rival::ReadThenLetGo;
    Main();
    // The hook sets the gate to -1, so this shows that the two programs really overlapped. Without
    // it the test could pass with the rival writing after Main.
    EXPECT_EQ(Rival::gate, -1) << before << ": Main read nothing";
    EXPECT_TRUE(Rival::Succeeded()) << before;
    char value[16];
    GetPrivateProfileStringA("Add-Ins32", "TarvixTool.TVXClass", "", value, sizeof value, "VB.INI");
    EXPECT_STREQ(value, "1") << before;
    // No lock file or temporary file may stay behind.
    EXPECT_EQ(Names(), std::vector<std::string>{"VB.INI"}) << before;
  }
}

// Windows' profile write fails on a read-only VB.INI, and Main goes on without a word.
TEST_F(StartupRegistration, LeavesAReadOnlyVbIniAlone) {
  const std::string before = "[Other]\r\nx=1\r\n";
  Put(before);
  ASSERT_EQ(chmod(Path().c_str(), 0444), 0);
  Main();
  ExpectFolderHolds(before, "");
  struct stat status {};
  ASSERT_EQ(stat(Path().c_str(), &status), 0);
  // Renaming a new file over the old one needs write permission on the folder only, so the mode is
  // compared as well as the content.
  EXPECT_EQ(status.st_mode & 07777, 0444u);
}

TEST_F(StartupRegistration, ASecondStartWritesNothing) {
  Main();
  struct stat first {};
  ASSERT_EQ(stat(Path().c_str(), &first), 0);
  Main();
  struct stat second {};
  ASSERT_EQ(stat(Path().c_str(), &second), 0);
  // Equal content alone would not reveal a rewrite; a file put in place of the first would have
  // another inode.
  EXPECT_EQ(second.st_ino, first.st_ino);
  EXPECT_EQ(ContentOf(), kCreated);
}

TEST_F(StartupRegistration, AFailingWriteGoesUnnoticed) {
  // The folder does not exist, so there is nowhere to write. The test passes if Main returns and
  // has created nothing in the fixture's folder either.
  setenv("WINDIR", Path("missing/folder").c_str(), 1);
  Main();
  EXPECT_TRUE(Names().empty());
}

TEST_F(StartupRegistration, SixtyFourStartsAtOnceLeaveOneEntry) {
  constexpr int kStarts = 64;
  EXPECT_EQ(ForkedJobs::RunAtOnce(kStarts,
                                  [](int) {
                                    Main();
                                    return true;
                                  }),
            kStarts);
  // kCreated holds the entry once, so a start that added its own after another's would show here.
  ExpectFolderHolds(kCreated, "");
}

// The executable itself, on a machine without display or session bus.
TEST_F(StartupRegistration, TheExecutableRegistersAndEndsAtOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {{"on its own", {}}, {"with a flag", {"--version"}}};
  for (const auto& c : cases) {
    std::filesystem::remove(Path());
    std::vector<std::string> command{TARVIX_EXECUTABLE};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    const Environment nothingElse =
        Environment().Set("WINDIR", folder_.string()).Set("HOME", folder_.string());
    const ProcessResult run =
        ChildProcess::Run(ProcessRequest(command).WithEnvironment(nothingElse).PassingOutputOn());
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(ContentOf(), kCreated) << c.name;
  }
}

// A command line that cannot be carried out is refused with one line that names the program, and
// the registration that every start makes is made all the same.
TEST_F(StartupRegistration, TheExecutableRegistersThenRefusesWhatItCannotDo) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* err;
  };
  // The vb5 case has no --builder either, yet the message is about the name: the name is checked
  // before the option it depends on. --automation does not stand in for --builder.
  const Case cases[] = {
      {{"--dialect", "vb6"}, 2, "tarvix: --dialect needs --builder.\n"},
      {{"--dialect", "libreoffice", "--automation"}, 2, "tarvix: --dialect needs --builder.\n"},
      {{"--dialect", "vb5"},
       2,
       "tarvix: unknown --dialect \"vb5\"; use one of: vb4, vb6, libreoffice.\n"},
      {{"--bogus"}, 109, "tarvix: The following argument was not expected: --bogus\n"},
      {{"--statement", "MsgBox 1"}, 107, "tarvix: --statement requires --builder\n"},
  };
  for (const auto& c : cases) {
    const std::string trace = ::testing::PrintToString(c.arguments);
    // Each case starts without the file, so the entry found afterwards comes from its own run.
    std::filesystem::remove(Path());
    std::vector<std::string> command{TARVIX_EXECUTABLE};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    const Environment nothingElse =
        Environment().Set("WINDIR", folder_.string()).Set("HOME", folder_.string());
    const ProcessResult run =
        ChildProcess::Run(ProcessRequest(command)
                              .WithEnvironment(nothingElse)
                              .WithStreams(Stream::Null(), Stream::Pipe(), Stream::Pipe()));
    EXPECT_EQ(run.status, c.status) << trace;
    EXPECT_EQ(run.out, "") << trace;
    EXPECT_EQ(run.err, c.err) << trace;
    EXPECT_EQ(ContentOf(), kCreated) << trace;
  }
}

}  // namespace
}  // namespace tarvix
