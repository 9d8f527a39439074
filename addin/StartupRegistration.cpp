#include "StartupRegistration.h"

#include <array>
#include <string>
#include <string_view>

#include "PrivateProfile.h"
#include "ProfileLock.h"
#include "Windows1252.h"

namespace tarvix {
namespace {

constexpr std::string_view kFileName = "VB.INI";
constexpr std::string_view kSection = "Add-Ins32";
constexpr std::string_view kKey = "TarvixTool.TVXClass";
constexpr std::string_view kMissing = "NotFound";
constexpr std::string_view kWrittenValue = "0";
constexpr std::size_t kBufferLength = 255;

}  // namespace

void Main() {
  const std::string file = Utf8ToWindows1252(kFileName);
  const std::string section = Utf8ToWindows1252(kSection);
  const std::string key = Utf8ToWindows1252(kKey);
  // A string passed to the profile function carries a terminating NUL after its 255 characters,
  // which the read may fill too; hence the size of 256.
  std::array<char, kBufferLength + 1> buffer{};
  // The read and the write that it decides on are one step under the file's lock, so that a value
  // another program writes between them is not overwritten; the write, which takes the same lock,
  // goes through under it.
  const ProfileLock lock(file);
  GetPrivateProfileStringA(section.c_str(), key.c_str(), Utf8ToWindows1252(kMissing).c_str(),
                           buffer.data(), kBufferLength + 1, file.c_str());
  // A value of 255 characters or more leaves no NUL among them; it is then all 255 of them.
  const std::string_view characters(buffer.data(), kBufferLength);
  const std::string value = Windows1252ToUtf8(characters.substr(0, characters.find('\0')));
  if (value == kMissing) {
    WritePrivateProfileStringA(section.c_str(), key.c_str(),
                               Utf8ToWindows1252(kWrittenValue).c_str(), file.c_str());
  }
}

}  // namespace tarvix
