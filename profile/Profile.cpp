/*
 * Carries out reads and writes of a profile file for callers that use UTF-8, while the file's own
 * text is handled as Windows-1252. Each reader loads the whole file, wraps the bytes in a
 * ProfileDocument, and converts the names going in and the texts coming out. The writer converts
 * and checks its texts first, then hands ReplaceFileAtomically a function that builds the new
 * bytes from the old ones. No content is kept between calls, so a value read earlier may be stale
 * by the time of a write.
 */
#include "Profile.h"

#include <algorithm>
#include <new>
#include <utility>

#include "AtomicFile.h"
#include "ProfileDocument.h"
#include "Windows1252.h"
#include "WindowsDirectory.h"

namespace tarvix {
namespace {

// Asks for the path without creating folders, so a read leaves the disk as it is. No path and a
// failed read both end as an empty string, which callers cannot tell from an empty file.
std::string FileContent(const std::string& fileName) {
  const auto path = ProfilePath(fileName.c_str(), false);
  auto content = path ? ReadWholeFile(*path) : std::nullopt;
  return content ? std::move(*content) : std::string();
}

// In place, and only where it changes something: most names are ASCII, the same in both, and a
// section of many keys should not be copied again.
void ToUtf8(std::string& text) {
  if (std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; })) {
    text = Windows1252ToUtf8(text);
  }
}

std::vector<std::string> Utf8Names(std::vector<std::string> names) {
  for (auto& name : names) {
    ToUtf8(name);
  }
  return names;
}

// Names and values that the file's own syntax would read back as something else, or as more
// lines than one, are refused rather than written.
bool Writable(std::string_view section, std::string_view key, std::string_view value) {
  // The npos test below must come before key[keyStart], since an empty or all-blank key has no
  // such character. For "  ;a" keyStart is 2 and the ';' there refuses the key. A '=' in the value
  // passes, because the reader splits a line at its first '='.
  const auto keyStart = key.find_first_not_of(" \t");
  return section.find_first_of("]\r\n") == std::string_view::npos &&
         key.find_first_of("=\r\n") == std::string_view::npos &&
         keyStart != std::string_view::npos && key[keyStart] != '[' && key[keyStart] != ';' &&
         value.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace

std::optional<std::string> ReadProfileString(const std::string& fileName, std::string_view section,
                                             std::string_view key) {
  try {
    const std::string content = FileContent(fileName);
    const auto value =
        ProfileDocument(content).Value(Utf8ToWindows1252(section), Utf8ToWindows1252(key));
    return value ? std::optional(Windows1252ToUtf8(*value)) : std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<std::vector<std::string>> ProfileKeys(const std::string& fileName,
                                                    std::string_view section) {
  try {
    const std::string content = FileContent(fileName);
    auto names = ProfileDocument(content).KeyNames(Utf8ToWindows1252(section));
    return names ? std::optional(Utf8Names(std::move(*names))) : std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<std::vector<std::pair<std::string, std::string>>> ProfileEntries(
    const std::string& fileName, std::string_view section) {
  try {
    const std::string content = FileContent(fileName);
    auto entries = ProfileDocument(content).Entries(Utf8ToWindows1252(section));
    if (entries) {
      for (auto& [key, value] : *entries) {
        ToUtf8(key);
        ToUtf8(value);
      }
    }
    return entries;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::vector<std::string> ProfileSections(const std::string& fileName) {
  try {
    const std::string content = FileContent(fileName);
    return Utf8Names(ProfileDocument(content).SectionNames());
  } catch (const std::bad_alloc&) {
    return {};
  }
}

bool WriteProfileString(const std::string& fileName, std::string_view section, std::string_view key,
                        std::string_view value) {
  try {
    const std::string ansiSection = Utf8ToWindows1252(section);
    const std::string ansiKey = Utf8ToWindows1252(key);
    const std::string ansiValue = Utf8ToWindows1252(value);
    // Checked after conversion, because these are the bytes that the reader will later parse.
    if (!Writable(ansiSection, ansiKey, ansiValue)) {
      return false;
    }
    const auto path = ProfilePath(fileName.c_str(), true);
    // Without old content the edit starts from an empty document: section "A", key "k" and value
    // "1" then give "[A]", CR LF, "k=1", CR LF.
    return path && ReplaceFileAtomically(*path, [&](std::optional<std::string_view> old) {
             return ProfileDocument(old.value_or("")).WithValue(ansiSection, ansiKey, ansiValue);
           });
  } catch (const std::bad_alloc&) {
    // Nothing has been renamed yet when memory runs out, so the old file stands.
    return false;
  }
}

}  // namespace tarvix
