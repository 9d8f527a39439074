#include "PrivateProfile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "AtomicFile.h"
#include "ProfileDocument.h"
#include "WindowsDirectory.h"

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

// Names and values that the file's own syntax would read back as something else, or as more
// lines than one, are refused rather than written.
bool Writable(std::string_view section, std::string_view key, std::string_view value) {
  const auto keyStart = key.find_first_not_of(" \t");
  return section.find_first_of("]\r\n") == std::string_view::npos &&
         key.find_first_of("=\r\n") == std::string_view::npos &&
         keyStart != std::string_view::npos && key[keyStart] != '[' && key[keyStart] != ';' &&
         value.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace

std::uint32_t GetPrivateProfileStringA(const char* appName, const char* keyName,
                                       const char* defaultValue, char* returnedString,
                                       std::uint32_t size, const char* fileName) {
  if (returnedString == nullptr || size == 0) {
    return 0;
  }
  std::optional<std::string> content;
  try {
    if (const auto path = ProfilePath(fileName, false)) {
      content = ReadWholeFile(*path);
    }
    const ProfileDocument document(content ? std::string_view(*content) : std::string_view());
    if (appName == nullptr) {
      return CopyNames(document.sectionNames(), returnedString, size);
    }
    if (keyName == nullptr) {
      if (const auto names = document.keyNames(appName)) {
        return CopyNames(*names, returnedString, size);
      }
    } else if (const auto value = document.value(appName, keyName)) {
      return CopyText(*value, returnedString, size);
    }
  } catch (const std::bad_alloc&) {
    // A file too large for memory reads as an unreadable one.
  }
  return CopyText(WithoutTrailingBlanks(defaultValue), returnedString, size);
}

bool WritePrivateProfileStringA(const char* appName, const char* keyName, const char* value,
                                const char* fileName) {
  if (appName == nullptr || keyName == nullptr || value == nullptr ||
      !Writable(appName, keyName, value)) {
    return false;
  }
  try {
    const auto path = ProfilePath(fileName, true);
    return path && ReplaceFileAtomically(*path, [&](std::optional<std::string_view> old) {
             return ProfileDocument(old.value_or("")).withValue(appName, keyName, value);
           });
  } catch (const std::bad_alloc&) {
    // Nothing has been renamed yet when memory runs out, so the old file stands.
    return false;
  }
}

}  // namespace tarvix
