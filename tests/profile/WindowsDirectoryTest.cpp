/*
 * Checks which folder a bare VB.INI is written to and read from as WINDIR, XDG_CONFIG_HOME and
 * HOME change, and when that folder is created. The tests set these variables for the whole
 * process, so the fixture saves HOME before each test and puts it back afterwards.
 */
#include <sys/stat.h>

#include "PrivateProfile.h"
#include "ProfileFolder.h"

namespace tarvix {
namespace {

class WindowsDirectory : public ProfileFolder {
 protected:
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    if (savedHome_) {
      setenv("HOME", savedHome_->c_str(), 1);
    }
    ProfileFolder::TearDown();
  }

  // The word "relative" goes into the variable unchanged; other values become paths within the
  // test folder.
  std::string Setting(const std::string& value) const {
    return value == "relative" ? value : Path(value).string();
  }

  // Copied into a string when the fixture is built, since a later setenv may invalidate the
  // pointer that getenv returned.
  std::optional<std::string> savedHome_ =
      std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
};

TEST_F(WindowsDirectory, IsWhereABareNameLies) {
  struct Case {
    const char* name;
    const char* windows;  // nullptr: unset; "relative": as it stands, else within the test folder
    const char* config;   // the same
    const char* expected;
  };
  // An empty or relative value counts as unset and the next variable decides. WINDIR is used as it
  // is, while the other two get a tarvix folder below them.
  const Case cases[] = {
      {"WINDIR", "win", "config", "win/VB.INI"},
      {"empty WINDIR", "", "config", "config/tarvix/VB.INI"},
      {"XDG_CONFIG_HOME", nullptr, "config", "config/tarvix/VB.INI"},
      {"no XDG_CONFIG_HOME", nullptr, nullptr, "home/.config/tarvix/VB.INI"},
      {"relative XDG_CONFIG_HOME", nullptr, "relative", "home/.config/tarvix/VB.INI"},
      {"relative WINDIR", "relative", "config", "config/tarvix/VB.INI"},
      {"relative WINDIR and XDG_CONFIG_HOME", "relative", "relative", "home/.config/tarvix/VB.INI"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(folder_);
    // Only the WINDIR folder is made here; the write has to make the others itself.
    std::filesystem::create_directories(Path("win"));
    setenv("HOME", Path("home").c_str(), 1);
    if (c.windows == nullptr) {
      unsetenv("WINDIR");
    } else {
      setenv("WINDIR", *c.windows == '\0' ? "" : Setting(c.windows).c_str(), 1);
    }
    if (c.config == nullptr) {
      unsetenv("XDG_CONFIG_HOME");
    } else {
      setenv("XDG_CONFIG_HOME", Setting(c.config).c_str(), 1);
    }
    EXPECT_TRUE(WritePrivateProfileStringA("S", "K", "v", "VB.INI")) << c.name;
    EXPECT_EQ(ContentOf(c.expected), "[S]\r\nK=v\r\n") << c.name;
    char buffer[8];
    GetPrivateProfileStringA("S", "K", "d", buffer, sizeof buffer, "VB.INI");
    EXPECT_STREQ(buffer, "v") << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists("relative")) << "used the working folder";
}

TEST_F(WindowsDirectory, IsMadePrivateWhenMissingButOnlyForWriting) {
  unsetenv("WINDIR");
  setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
  char buffer[8];
  // The read has to come before the write, which creates the folder.
  GetPrivateProfileStringA("S", "K", "d", buffer, sizeof buffer, "VB.INI");
  EXPECT_FALSE(std::filesystem::exists(Path("config")));
  EXPECT_TRUE(WritePrivateProfileStringA("S", "K", "v", "VB.INI"));
  struct stat status {};
  ASSERT_EQ(stat(Path("config/tarvix").c_str(), &status), 0);
  // The mask drops the file type bits, leaving the permissions: access for the owner alone.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(WindowsDirectory, IsNotMadeForWINDIR) {
  setenv("WINDIR", Path("missing").c_str(), 1);
  EXPECT_FALSE(WritePrivateProfileStringA("S", "K", "v", "VB.INI"));
  EXPECT_TRUE(Names().empty());
}

}  // namespace
}  // namespace tarvix
