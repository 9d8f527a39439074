#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvix {

// The profile layer for callers of our own: names and values are UTF-8, kept in the file in the
// ANSI code page (Windows-1252) as Windows keeps them; a character the code page lacks is written
// as '?'. The file is read by Windows' rules (see ProfileDocument.h), and `fileName` is found as
// WindowsDirectory.h says: a bare name lies in the Windows directory. A missing file, and one
// that cannot be read or is too large for memory, reads as an empty one.
//
// PrivateProfile.h offers the same in the shape of Kernel32's functions.

/// The value of `key` in `section`, or nothing when either is missing.
std::optional<std::string> ReadProfileString(const std::string& fileName, std::string_view section,
                                             std::string_view key);

/// The key names of `section` in the file's order and first spelling, each once; nothing when the
/// section is missing.
std::optional<std::vector<std::string>> ProfileKeys(const std::string& fileName,
                                                    std::string_view section);

/// The keys of `section` as ProfileKeys names them, each with the value of its first line as
/// ReadProfileString reads values, from one read of the file; nothing when the section is missing.
std::optional<std::vector<std::pair<std::string, std::string>>> ProfileEntries(
    const std::string& fileName, std::string_view section);

/// The section names in the file's order and first spelling, each once.
std::vector<std::string> ProfileSections(const std::string& fileName);

/// Sets `key` in `section` to `value`, creating the section and the file when they are missing;
/// false, with nothing changed, when it could not be written or when the name or value would
/// read back as something else (a line break, a ']' in the section, a '=' in the key, a key that
/// reads as a header or a comment).
bool WriteProfileString(const std::string& fileName, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace tarvix
