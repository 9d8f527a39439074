#pragma once

#include <cstdint>

namespace tarvix {

// Our stand-ins for Kernel32's profile functions, with Windows' reading and writing rules, over
// the UTF-8 functions of Profile.h. Texts are Windows-1252; the file name is taken as the file
// system spells it. A bare file name lies in the Windows directory (see WindowsDirectory.h).
//
// Where Windows would lose data we do better: the file is replaced atomically under a lock, keeps
// its mode and owner, a symbolic link to it is followed and kept, and a failed write changes
// nothing.

/// Copies the value of `keyName` in section `appName` into `returnedString`, or `defaultValue`
/// (without trailing blanks) when it is missing, cut to `size` - 1 characters and NUL-terminated;
/// returns the count of characters copied. A null `keyName` copies the section's key names, a null
/// `appName` the file's section names, each NUL-terminated and followed by one more NUL.
std::uint32_t GetPrivateProfileStringA(const char* appName, const char* keyName,
                                       const char* defaultValue, char* returnedString,
                                       std::uint32_t size, const char* fileName);

/// Sets `keyName` in section `appName` to `value`, creating the section and the file when they
/// are missing; false when nothing could be written. Deleting keys and sections (a null `keyName`
/// or `value`) is not supported and fails without touching the file.
bool WritePrivateProfileStringA(const char* appName, const char* keyName, const char* value,
                                const char* fileName);

}  // namespace tarvix
