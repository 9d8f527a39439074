/*
 * Runs one table of INI writes through WritePrivateProfileStringA and compares the file byte for
 * byte with what each row expects. Every row starts from its own file state, makes one write,
 * checks the result and the bytes, and reads a successful write back through
 * GetPrivateProfileStringA. The bytes around the touched line must survive, be they NULs, mixed
 * line ends or UTF-16LE text.
 */
#include <string>

#include "PrivateProfile.h"
#include "ProfileFolder.h"
#include "Utf16.h"

namespace tarvix {
namespace {

using namespace std::string_literals;

// An empty optional stands for no file at all, which is not the same as an empty file, given as
// "". The three arguments are plain C strings because rows also pass null for them.
struct WriteCase {
  const char* name;
  std::optional<std::string> before;
  const char* section;
  const char* key;
  const char* value;
  bool written;
  std::optional<std::string> after;
};

class ProfileWrite : public ProfileFolder {};

TEST_F(ProfileWrite, FollowsWindowsRulesAndKeepsEveryOtherByte) {
  // The s suffix keeps the leading NUL; built from a plain literal, the string would end there and
  // be empty.
  const std::string garbage = "\x00\xFF\x01=\r\r\n\x80junk\n"s;
  // An added line ends in CR LF even in a file of bare LFs, and a last line without a break gets
  // one first: "[S]\na=1" becomes "[S]\na=1\r\nK=v\r\n". A replaced line keeps its indent, key
  // spelling and line end, but loses the blanks around the equals sign and after the value.
  const WriteCase cases[] = {
      {"new file", std::nullopt, "Add-Ins32", "TarvixTool.TVXClass", "0", true,
       "[Add-Ins32]\r\nTarvixTool.TVXClass=0\r\n"},
      {"empty file", "", "S", "K", "v", true, "[S]\r\nK=v\r\n"},
      {"missing section at the end", "[A]\r\nx=1\r\n", "S", "K", "v", true,
       "[A]\r\nx=1\r\n[S]\r\nK=v\r\n"},
      {"file without a final line break", "[A]\nx=1", "S", "K", "v", true,
       "[A]\nx=1\r\n[S]\r\nK=v\r\n"},
      {"file ending in CR", "[A]\rx=1\r", "S", "K", "v", true, "[A]\rx=1\r[S]\r\nK=v\r\n"},
      {"keys before any section", "K=1\n", "S", "K", "v", true, "K=1\n[S]\r\nK=v\r\n"},
      {"new key after the last key line", "[S]\na=1\n; c\n\n[T]\nb=2\n", "S", "K", "v", true,
       "[S]\na=1\nK=v\r\n; c\n\n[T]\nb=2\n"},
      {"lines without equals do not count as keys", "[S]\na=1\nnoise\n", "S", "K", "v", true,
       "[S]\na=1\nK=v\r\nnoise\n"},
      {"section without keys", "[S]\n\n[T]\n", "S", "K", "v", true, "[S]\nK=v\r\n\n[T]\n"},
      {"header at the end without a line break", "[S]", "S", "K", "v", true, "[S]\r\nK=v\r\n"},
      {"last key at the end without a line break", "[S]\na=1", "S", "K", "v", true,
       "[S]\na=1\r\nK=v\r\n"},
      {"section in another case", "[s]\na=1\n", "S", "K", "v", true, "[s]\na=1\nK=v\r\n"},
      {"existing key keeps its spelling",
       "[add-ins32]\n  tarvixtool.tvxclass = NotFound  \r\nz=1\n", "Add-Ins32",
       "TarvixTool.TVXClass", "0", true, "[add-ins32]\n  tarvixtool.tvxclass=0\r\nz=1\n"},
      {"only the first of duplicate keys", "[S]\nK=1\nK=2\n", "S", "K", "v", true,
       "[S]\nK=v\nK=2\n"},
      {"first of repeated sections", "[S]\na=1\n[T]\n[S]\nK=2\n", "S", "K", "v", true,
       "[S]\na=1\nK=v\r\n[T]\n[S]\nK=2\n"},
      {"the same value again", "[S]\nK=v\n", "S", "K", "v", true, "[S]\nK=v\n"},
      {"odd bytes, NULs and line ends", garbage + "[S]\r\na=\x00\x9F\r\r\n[T]\n"s + garbage, "S",
       "K", "v", true, garbage + "[S]\r\na=\x00\x9F\rK=v\r\n\r\n[T]\n"s + garbage},
      {"Windows-1252 text", "[S]\n", "S", "\xC9t\xE9", "\x80", true, "[S]\n\xC9t\xE9=\x80\r\n"},
      {"UTF-16LE new key", Utf16("[S]\r\na=1\r\n"), "S", "K", "v", true,
       Utf16("[S]\r\na=1\r\nK=v\r\n")},
      {"UTF-16LE new section", Utf16("[A]"), "S", "K", "\xE9\x80", true,
       Utf16("[A]\r\n[S]\r\nK=") + "\xE9\0\xAC\x20\r\0\n\0"s},
      {"UTF-16LE existing key", Utf16("[S]\r\nK = old\r\n"), "S", "K", "v", true,
       Utf16("[S]\r\nK=v\r\n")},
      {"UTF-16LE odd last byte stays last", Utf16("[A]\r\n") + "\x41", "S", "K", "v", true,
       Utf16("[A]\r\n[S]\r\nK=v\r\n") + "\x41"},
      {"no key name", "[S]\n", "S", nullptr, "v", false, "[S]\n"},
      {"no value", "[S]\nK=1\n", "S", "K", nullptr, false, "[S]\nK=1\n"},
      {"no section name", std::nullopt, nullptr, "K", "v", false, std::nullopt},
      {"value with a line break", "[S]\n", "S", "K", "v\r\n[T]", false, "[S]\n"},
      {"key with an equals sign", std::nullopt, "S", "K=1", "v", false, std::nullopt},
      {"key read as a header", std::nullopt, "S", " [K", "v", false, std::nullopt},
      {"key read as a comment", std::nullopt, "S", ";K", "v", false, std::nullopt},
      {"blank key", std::nullopt, "S", " ", "v", false, std::nullopt},
      {"section with a bracket", std::nullopt, "S]", "K", "v", false, std::nullopt},
  };
  for (const auto& c : cases) {
    // Rows without a file before the write must not find the one that the previous row left.
    std::filesystem::remove(Path());
    if (c.before) {
      Put(*c.before);
    }
    EXPECT_EQ(WritePrivateProfileStringA(c.section, c.key, c.value, "VB.INI"), c.written) << c.name;
    // On a refused write this also proves that the file is unchanged, or was not created.
    EXPECT_EQ(ContentOf(), c.after) << c.name;
    // Refused rows are not read back, as their key or value may be null.
    if (c.after && c.written && c.key != nullptr) {
      char buffer[64];
      GetPrivateProfileStringA(c.section, c.key, "missing", buffer, sizeof buffer, "VB.INI");
      // For the UTF-16LE rows the text has to come back in single bytes, so 0x20AC in the file is
      // read as "\x80".
      EXPECT_STREQ(buffer, c.value) << c.name << ": not read back";
    }
  }
}

}  // namespace
}  // namespace tarvix
