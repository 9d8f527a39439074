#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ProfileDocument.h"
#include "ProfileFolder.h"
#include "Utf16.h"

namespace tarvix {
namespace {

using namespace std::string_literals;

// Random files made of the pieces that the rules care about, so that every odd combination of
// headers, keys, comments, quotes, blanks and line ends turns up.
std::string RandomFile(std::mt19937& random) {
  static const std::vector<std::string> pieces{
      "[",  "]",  "S",  "s",    "T",  "K", "k",   "x",    "=",     ";",     " ",
      "\t", "\r", "\n", "\r\n", "\"", "'", "\0"s, "\xFF", "[S]\n", "K=1\n", "x=2\r\n"};
  std::string file;
  const int count = std::uniform_int_distribution<int>(0, 24)(random);
  for (int i = 0; i < count; ++i) {
    file += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
  }
  return file;
}

// What a reader sees of the file, apart from the key that is written.
std::vector<std::optional<std::string>> OtherEntries(const ProfileDocument& document) {
  std::vector<std::optional<std::string>> seen;
  for (const char* section : {"T", "", "["}) {
    for (const char* key : {"K", "x", ""}) {
      seen.push_back(document.Value(section, key));
    }
  }
  for (const char* key : {"x", "", "["}) {
    seen.push_back(document.Value("S", key));
  }
  return seen;
}

TEST(ProfileDocument, AWriteChangesOnlyItsOwnEntryAndOneLine) {
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    const bool utf16 = round % 2 == 1;
    const std::string ascii = RandomFile(random);
    const std::string before = utf16 ? Utf16(ascii) : ascii;
    const std::string after = ProfileDocument(before).WithValue("S", "K", "v");
    const std::string context = "file " + testing::PrintToString(before);

    EXPECT_EQ(ProfileDocument(after).Value("s", "k"), "v") << context;
    EXPECT_EQ(OtherEntries(ProfileDocument(after)), OtherEntries(ProfileDocument(before)))
        << context;
    EXPECT_EQ(ProfileDocument(after).WithValue("S", "K", "v"), after) << context;

    // Whatever was taken out lies within one line.
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) {
      ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
      ++suffix;
    }
    const std::string removed = before.substr(prefix, before.size() - prefix - suffix);
    EXPECT_EQ(removed.find_first_of("\r\n"), std::string::npos) << context;
  }
}

}  // namespace
}  // namespace tarvix
