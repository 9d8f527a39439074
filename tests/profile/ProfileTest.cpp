/*
 * Runs the UTF-8 functions over VB.INI in the fixture's folder: names and values pass as UTF-8,
 * while the bytes on disk are compared as Windows-1252.
 */
#include <string>

#include "Profile.h"
#include "ProfileFolder.h"

namespace tarvix {
namespace {

class Profile : public ProfileFolder {};

// The file keeps Windows-1252; the UTF-8 face converts at its edges, both ways.
TEST_F(Profile, SpeaksUtf8AndKeepsTheFileInTheCodePage) {
  Put("[\xC9t\xE9]\r\nCl\xE9=\x80 100\r\nZ=1\r\n[Autre]\r\n");
  EXPECT_EQ(ReadProfileString("VB.INI", "\xC3\xA9t\xC3\xA9", "CL\xC3\x89"), "\xE2\x82\xAC 100");
  EXPECT_EQ(ProfileKeys("VB.INI", "\xC3\x89T\xC3\x89"),
            (std::vector<std::string>{"Cl\xC3\xA9", "Z"}));
  EXPECT_EQ(ProfileSections("VB.INI"), (std::vector<std::string>{"\xC3\x89t\xC3\xA9", "Autre"}));
  EXPECT_EQ(ReadProfileString("VB.INI", "Autre", "Z"), std::nullopt);
  EXPECT_EQ(ProfileKeys("VB.INI", "Missing"), std::nullopt);

  // The euro sign becomes the single byte 0x80; the Cyrillic letter is not in the code page and is
  // stored as ?, yet the write succeeds.
  EXPECT_TRUE(WriteProfileString("VB.INI", "Autre", "\xC5\x92uvre", "\xE2\x82\xAC \xD0\x96"));
  EXPECT_EQ(ContentOf(), "[\xC9t\xE9]\r\nCl\xE9=\x80 100\r\nZ=1\r\n[Autre]\r\n\x8Cuvre=\x80 ?\r\n");
  // A line break in a value or a bracket in a section name would read back differently, so both
  // are refused.
  EXPECT_FALSE(WriteProfileString("VB.INI", "Autre", "K", "two\nlines"));
  EXPECT_FALSE(WriteProfileString("VB.INI", "A]", "K", "v"));
}

TEST_F(Profile, AMissingFileReadsAsAnEmptyOne) {
  EXPECT_EQ(ReadProfileString("VB.INI", "S", "K"), std::nullopt);
  EXPECT_EQ(ProfileKeys("VB.INI", "S"), std::nullopt);
  EXPECT_TRUE(ProfileSections("VB.INI").empty());
  // Reading must not create the file.
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tarvix
