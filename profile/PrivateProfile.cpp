#include "PrivateProfile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "Profile.h"
#include "Windows1252.h"

namespace tarvix {
namespace {

std::uint32_t CopyText(std::string_view text, char* out, std::uint32_t size) {
  const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), size - 1));
  std::memcpy(out, text.data(), count);
  out[count] = '\0';
  return count;
}

// Each name NUL-terminated and one more NUL after the last; when they do not fit, the last name
// that fits is cut and followed by two NULs, and the count is size - 2.
std::uint32_t CopyNames(const std::vector<std::string>& names, char* out, std::uint32_t size) {
  std::string list;
  for (const auto& name : names) {
    list.append(name).push_back('\0');
  }
  if (list.size() + 1 <= size) {
    std::memcpy(out, list.data(), list.size());
    out[list.size()] = '\0';
    return static_cast<std::uint32_t>(list.size());
  }
  if (size < 2) {
    out[0] = '\0';
    return 0;
  }
  std::memcpy(out, list.data(), size - 2);
  out[size - 2] = '\0';
  out[size - 1] = '\0';
  return size - 2;
}

std::string_view WithoutTrailingBlanks(const char* text) {
  std::string_view view = text == nullptr ? "" : text;
  while (!view.empty() && view.back() == ' ') {
    view.remove_suffix(1);
  }
  return view;
}

std::vector<std::string> AnsiNames(const std::vector<std::string>& utf8) {
  std::vector<std::string> names;
  names.reserve(utf8.size());
  for (const auto& name : utf8) {
    names.push_back(Utf8ToWindows1252(name));
  }
  return names;
}

}  // namespace

// Every byte of Windows-1252 has a character, so the texts come back from UTF-8 as they went.
std::uint32_t GetPrivateProfileStringA(const char* appName, const char* keyName,
                                       const char* defaultValue, char* returnedString,
                                       std::uint32_t size, const char* fileName) {
  if (returnedString == nullptr || size == 0) {
    return 0;
  }
  try {
    const std::string file = fileName == nullptr ? "" : fileName;
    if (appName == nullptr) {
      return CopyNames(AnsiNames(ProfileSections(file)), returnedString, size);
    }
    const std::string section = Windows1252ToUtf8(appName);
    if (keyName == nullptr) {
      if (const auto names = ProfileKeys(file, section)) {
        return CopyNames(AnsiNames(*names), returnedString, size);
      }
    } else if (const auto value = ReadProfileString(file, section, Windows1252ToUtf8(keyName))) {
      return CopyText(Utf8ToWindows1252(*value), returnedString, size);
    }
  } catch (const std::bad_alloc&) {
    // A file too large for memory reads as an unreadable one.
  }
  return CopyText(WithoutTrailingBlanks(defaultValue), returnedString, size);
}

bool WritePrivateProfileStringA(const char* appName, const char* keyName, const char* value,
                                const char* fileName) {
  if (appName == nullptr || keyName == nullptr || value == nullptr) {
    return false;
  }
  try {
    return WriteProfileString(fileName == nullptr ? "" : fileName, Windows1252ToUtf8(appName),
                              Windows1252ToUtf8(keyName), Windows1252ToUtf8(value));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace tarvix
