/*
 * Checks what GetPrivateProfileStringA returns, what it puts into the caller's buffer and what it
 * leaves untouched. A table covers name matching, quotes, comments, line ends, UTF-16LE text,
 * truncation and name lists, and one loop puts each case's text into VB.INI, reads it and
 * compares. Separate tests cover a directory or FIFO in the file's place, a name given with its
 * folder and a call without a usable buffer.
 */
#include <sys/stat.h>

#include <string>
#include <vector>

#include "PrivateProfile.h"
#include "ProfileFolder.h"
#include "Utf16.h"

namespace tarvix {
namespace {

using namespace std::string_literals;

// Fills the buffer before a read. No expected text holds this byte, so finding it right after the
// last NUL shows that the call stopped there.
constexpr char kUnwritten = '\x7F';

// One call and its outcome. A null section or key asks for a list of names; an absent `file` means
// no VB.INI at all, while an empty string makes an empty one.
struct ReadCase {
  const char* name;
  std::optional<std::string> file;
  const char* section;
  const char* key;
  const char* fallback;
  std::uint32_t size;
  std::string expected;  // the buffer's bytes up to and including the last NUL written
  // Leaves out the last NUL, so "abc\0" counts 3 and "A\0B\0\0" counts 4. A cut list leaves out
  // both closing NULs: size 5 gives "AB\0\0\0" and 3, which is size - 2.
  std::uint32_t count;
};

class ProfileRead : public ProfileFolder {};

TEST_F(ProfileRead, FollowsWindowsRules) {
  const ReadCase cases[] = {
      {"section and key in another case", "[add-ins32]\r\ntarvixtool.tvxclass=1\r\n", "Add-Ins32",
       "TarvixTool.TVXClass", "NotFound", 256, "1\0"s, 1},
      {"accented letters in another case", "[\xC9T\xC9]\r\n\x8A=1\r\n", "\xE9t\xE9", "\x9A", "d",
       256, "1\0"s, 1},
      {"blanks around names and value", "  [  S  ]  \r\n  K  =  v w  \r\n", "S", "K", "d", 256,
       "v w\0"s, 3},
      {"tabs around names and value", "\t[\tS\t]\r\n\tK\t=\t v \t\r\n", "S", "K", "d", 256, "v\0"s,
       1},
      {"double quotes", "[S]\nK= \"a b\" \n", "S", "K", "d", 256, "a b\0"s, 3},
      {"single quotes", "[S]\nK='x'\n", "S", "K", "d", 256, "x\0"s, 1},
      {"only one pair of quotes goes", "[S]\nK=\"\"x\"\"\n", "S", "K", "d", 256, "\"x\"\0"s, 3},
      {"mixed quotes stay", "[S]\nK=\"x'\n", "S", "K", "d", 256, "\"x'\0"s, 3},
      {"a lone quote stays", "[S]\nK=\"\n", "S", "K", "d", 256, "\"\0"s, 1},
      {"comment", "[S]\n;K=1\n  ;K=2\n", "S", "K", "d", 256, "d\0"s, 1},
      {"line without equals is no key", "[S]\nK\nK=2\n", "S", "K", "d", 256, "2\0"s, 1},
      {"first of duplicate keys", "[S]\nK=1\nk=2\n", "S", "K", "d", 256, "1\0"s, 1},
      {"repeated section is not searched", "[S]\nA=1\n[T]\n[s]\nK=2\n", "S", "K", "d", 256, "d\0"s,
       1},
      {"key in a later section", "[S]\nA=1\n[T]\nK=2\n", "S", "K", "d", 256, "d\0"s, 1},
      {"value cut to size - 1", "[S]\nK=abcdef\n", "S", "K", "d", 4, "abc\0"s, 3},
      {"value that just fits", "[S]\nK=abc\n", "S", "K", "d", 4, "abc\0"s, 3},
      {"default cut too", "", "S", "K", "default", 3, "de\0"s, 2},
      {"size one", "[S]\nK=abc\n", "S", "K", "d", 1, "\0"s, 0},
      {"keys before any section", "K=1\n[S]\n", "S", "K", "d", 256, "d\0"s, 1},
      {"CR line ends", "[S]\rA=1\rK=2\r", "S", "K", "d", 256, "2\0"s, 1},
      {"LF line ends", "[S]\nA=1\nK=2", "S", "K", "d", 256, "2\0"s, 1},
      {"CR LF line ends", "[S]\r\nA=1\r\nK=2\r\n", "S", "K", "d", 256, "2\0"s, 1},
      {"empty value", "[S]\nK=\n", "S", "K", "d", 256, "\0"s, 0},
      {"NUL inside a value", "[S]\nK=a\0b\n"s, "S", "K", "d", 256, "a\0b\0"s, 3},
      {"header without closing bracket", "[S\nK=1\n", "S", "K", "d", 256, "1\0"s, 1},
      {"UTF-16LE file", Utf16("[S]\r\nK=caf") + "\xE9\0\r\0\n\0"s, "S", "K", "d", 256, "caf\xE9\0"s,
       4},
      {"UTF-16LE name in another case", Utf16("[s]\r\nk=1\r\n"), "S", "K", "d", 256, "1\0"s, 1},
      {"UTF-16LE character the code page lacks", Utf16("[S]\r\nK=") + "\x3B\x04"s, "S", "K", "d",
       256, "?\0"s, 1},
      {"UTF-16LE surrogate pair", Utf16("[S]\r\nK=") + "\x3D\xD8\x00\xDE"s, "S", "K", "d", 256,
       "?\0"s, 1},
      {"missing file", std::nullopt, "S", "K", "NotFound", 256, "NotFound\0"s, 8},
      {"trailing blanks of the default", std::nullopt, "S", "K", "d  ", 256, "d\0"s, 1},
      {"no default", std::nullopt, "S", "K", nullptr, 256, "\0"s, 0},
      {"key names", "[S]\nA=1\n;c=1\nB=2\nX\na=3\n[T]\nC=1\n", "S", nullptr, "d", 256, "A\0B\0\0"s,
       4},
      {"key names of an empty section", "[S]\n[T]\nC=1\n", "S", nullptr, "d", 256, "\0"s, 0},
      {"key names cut", "[S]\nAB=1\nCD=2\n", "S", nullptr, "d", 5, "AB\0\0\0"s, 3},
      {"key names cut inside a name", "[S]\nAB=1\nCD=2\n", "S", nullptr, "d", 6, "AB\0C\0\0"s, 4},
      {"key names of a missing section", "[T]\nC=1\n", "S", nullptr, "d", 256, "d\0"s, 1},
      {"section names", "[S]\n[T]\n[s]\nK=1\n", nullptr, nullptr, "d", 256, "S\0T\0\0"s, 4},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(Path());
    if (c.file) {
      Put(*c.file);
    }
    // One byte more than the call is told of: when the result fills the whole size, as "abc\0"
    // does with size 4, the check at index 4 still lands inside the vector.
    std::vector<char> buffer(c.size + 1, kUnwritten);
    EXPECT_EQ(
        GetPrivateProfileStringA(c.section, c.key, c.fallback, buffer.data(), c.size, "VB.INI"),
        c.count)
        << c.name;
    // Compared by length, since a name list holds NULs that would end a C string early.
    EXPECT_EQ(std::string(buffer.data(), c.expected.size()), c.expected) << c.name;
    EXPECT_EQ(buffer[c.expected.size()], kUnwritten) << c.name << ": wrote past the last NUL";
    EXPECT_EQ(ContentOf(), c.file) << c.name << ": reading changed the file";
  }
}

// What is no regular file counts as missing: the default goes into the buffer and its length is
// returned.
TEST_F(ProfileRead, GivesTheDefaultForWhatIsNoFile) {
  std::filesystem::create_directory(Path());
  char buffer[16];
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "d", buffer, sizeof buffer, "VB.INI"), 1u);
  EXPECT_STREQ(buffer, "d");
  std::filesystem::remove(Path());
  // A FIFO would block a reader that opened it plainly.
  ASSERT_EQ(mkfifo(Path().c_str(), 0600), 0);
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "d", buffer, sizeof buffer, "VB.INI"), 1u);
  EXPECT_STREQ(buffer, "d");
}

// The bare name VB.INI is looked up in the fixture's folder; a name that carries its folder is
// opened where it points.
TEST_F(ProfileRead, TakesAPathAsItStands) {
  Put("[S]\nK=here\n", "other.ini");
  char buffer[16];
  EXPECT_EQ(
      GetPrivateProfileStringA("S", "K", "d", buffer, sizeof buffer, Path("other.ini").c_str()),
      4u);
  EXPECT_STREQ(buffer, "here");
}

// The key exists, yet without room for even a NUL the call returns 0 and gives neither value nor
// default.
TEST_F(ProfileRead, NeedsABuffer) {
  Put("[S]\nK=1\n");
  char buffer[4] = "xyz";
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "d", nullptr, 4, "VB.INI"), 0u);
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "d", buffer, 0, "VB.INI"), 0u);
  EXPECT_STREQ(buffer, "xyz");
}

}  // namespace
}  // namespace tarvix
