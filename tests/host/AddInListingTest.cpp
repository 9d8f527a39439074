/*
 * Checks how add-in descriptions are read from desktop entry files, merged with the keys of VB.INI
 * into one list, and registered in VB.INI when the host starts. The KeyFileTest cases hand texts
 * straight to the parser. The tests on ListingTest first point the XDG variables at temporary
 * folders, then place description files with Describe and fill VB.INI with Put, and only then call
 * the code that reads both. RegistrationTest adds parameters to that fixture and runs two writers
 * on the same starting text. The environment belongs to the whole process, so the fixture puts it
 * back after each test.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QFile>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "AddInDescription.h"
#include "AddInsSection.h"
#include "HostedAddIns.h"
#include "ProfileFolder.h"
#include "StartupRegistration.h"
#include "TemporaryFolder.h"

namespace tarvix {

// Failures show the add-ins as text.
void PrintTo(const AddInDescription& addIn, std::ostream* out) {
  *out << '{' << addIn.progId.toStdString() << ", " << addIn.name.toStdString() << ", "
       << addIn.comment.toStdString() << '}';
}

// Stands outside the unnamed namespace so that argument-dependent lookup finds it when gtest,
// std::optional and QList compare descriptions. Letter case counts in all three fields, which lets
// the tests tell the spelling of a key from that of a description.
bool operator==(const AddInDescription& a, const AddInDescription& b) {
  return a.progId == b.progId && a.name == b.name && a.comment == b.comment;
}

namespace {

// The name becomes the suffix of the test's name, so it must be unique and made of letters and
// digits. A description of nullopt means that the text must yield no add-in at all.
struct KeyFileCase {
  const char* name;
  const char* text;
  std::optional<AddInDescription> description;
};

void PrintTo(const KeyFileCase& c, std::ostream* out) {
  *out << c.name;
}

class KeyFileTest : public testing::TestWithParam<KeyFileCase> {};

TEST_P(KeyFileTest, ReadsTheMainGroupByTheDesktopEntryRules) {
  EXPECT_EQ(AddInDescription::FromKeyFile(QByteArrayView(GetParam().text)), GetParam().description);
}

// Shared by the cases whose comments, spacing, carriage returns or other groups must leave no
// trace in the result.
const AddInDescription kPlain{QStringLiteral("Vendor.Tool"), QStringLiteral("Tool"),
                              QStringLiteral("Does things")};

INSTANTIATE_TEST_SUITE_P(
    Texts, KeyFileTest,
    testing::Values(
        KeyFileCase{"Plain",
                    "[Desktop Entry]\nX-AddIn-ProgId=Vendor.Tool\nName=Tool\nComment=Does things\n",
                    kPlain},
        KeyFileCase{"CommentsBlanksAndCarriageReturns",
                    "# about\r\n\r\n[Desktop Entry]\r\n  X-AddIn-ProgId = Vendor.Tool  \r\n"
                    "Name= Tool\r\n# Name=Other\r\nComment =Does things\r\n",
                    kPlain},
        // What QSettings would cut or split: a ';', a ',' and a '#' inside a value.
        KeyFileCase{"PunctuationStaysInTheValue",
                    "[Desktop Entry]\nX-AddIn-ProgId=Vendor.Tool\nName=Tool #1\n"
                    "Comment=Builds it; fast, and well\n",
                    AddInDescription{QStringLiteral("Vendor.Tool"), QStringLiteral("Tool #1"),
                                     QStringLiteral("Builds it; fast, and well")}},
        KeyFileCase{"Escapes",
                    "[Desktop Entry]\nX-AddIn-ProgId=Vendor.Tool\nName=\\sTool\\\\\n"
                    "Comment=two\\nlines\\tand \\q\n",
                    AddInDescription{QStringLiteral("Vendor.Tool"), QStringLiteral(" Tool\\"),
                                     QStringLiteral("two\nlines\tand \\q")}},
        KeyFileCase{
            "Utf8", "[Desktop Entry]\nX-AddIn-ProgId=Vendor.Tool\nName=Grüße €\n",
            AddInDescription{QStringLiteral("Vendor.Tool"), QStringLiteral("Grüße €"), QString()}},
        KeyFileCase{"OtherGroupsAndLocalisedKeysAreNotRead",
                    "[Other]\nName=Wrong\n[Desktop Entry]\nX-AddIn-ProgId=Vendor.Tool\n"
                    "Name[de]=Werkzeug\nName=Tool\nComment=Does things\n[Desktop Action x]\n"
                    "Name=Wrong too\n",
                    kPlain},
        KeyFileCase{"WithoutNameOrComment", "[Desktop Entry]\nX-AddIn-ProgId=Vendor.Tool\n",
                    AddInDescription{QStringLiteral("Vendor.Tool"), QString(), QString()}},
        KeyFileCase{"NoIdentifier", "[Desktop Entry]\nName=Tool\n", std::nullopt},
        KeyFileCase{"IdentifierOutsideTheGroup", "X-AddIn-ProgId=Vendor.Tool\n", std::nullopt},
        KeyFileCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads the real description file, whose path the build passes in as a macro, so a change to its
// identifier, name or comment has to be made here too.
TEST(ShippedDescription, NamesTheAddInWithTheNameAndCommentOfItsMenuEntry) {
  QFile file(QStringLiteral(TARVIX_DESCRIPTION_FILE));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(AddInDescription::FromKeyFile(file.readAll()),
            (AddInDescription{QStringLiteral("TarvixTool.TVXClass"), QStringLiteral("Tarvix"),
                              QStringLiteral("Write a Basic MsgBox statement by choosing the "
                                             "icon, buttons and title")}));
}

// VB.INI in a folder of the test's own, and data folders of its own: the user's (XDG_DATA_HOME)
// and two system folders (XDG_DATA_DIRS), each with a tarvix/add-ins folder.
class ListingTest : public ProfileFolder {
 protected:
  void SetUp() override {
    ProfileFolder::SetUp();
    // The old values are saved before the first setenv, in the order that TearDown repeats. A
    // variable that was not set is kept as nullopt, apart from one that was set but empty.
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "HOME"}) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    // HOME is redirected as well, because the user's data folder falls back to .local/share below
    // it. None of these folders exists until Describe creates it, so the reader also meets missing
    // folders.
    setenv("HOME", Data("home").c_str(), 1);
    setenv("XDG_DATA_HOME", Data("user").c_str(), 1);
    setenv("XDG_DATA_DIRS", (Data("system1") + ":" + Data("system2")).c_str(), 1);
  }

  void TearDown() override {
    // Must keep the order of the list in SetUp, since saved values are matched to names by index
    // alone.
    const char* names[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "HOME"};
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(names[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(names[i]);
      }
    }
    ProfileFolder::TearDown();
  }

  std::string Data(const std::string& folder) const { return (data_.Path() / folder).string(); }

  // Creates the folder on demand and replaces a file of the same name. Binary mode keeps the line
  // ends as given, and the temporary stream closes at the end of its statement, so the text is on
  // disk before anything reads it.
  void Describe(const std::string& folder, const std::string& fileName,
                const std::string& text) const {
    const std::filesystem::path addIns = std::filesystem::path(Data(folder)) / "tarvix/add-ins";
    std::filesystem::create_directories(addIns);
    std::ofstream(addIns / fileName, std::ios::binary) << text;
  }

  // Writes the values without escaping them, and writes the Comment line even when the comment is
  // empty. Tests that need a missing key spell out their text instead.
  static std::string Description(const std::string& progId, const std::string& name,
                                 const std::string& comment = "") {
    return "[Desktop Entry]\nX-AddIn-ProgId=" + progId + "\nName=" + name + "\nComment=" + comment +
           "\n";
  }

  static AddInDescription AddIn(const char* progId, const char* name, const char* comment = "") {
    return {QString::fromUtf8(progId), QString::fromUtf8(name), QString::fromUtf8(comment)};
  }

  TemporaryFolder data_;
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(ListingTest, TheUsersFolderComesFirstAndAFileHidesTheSameNameInLaterFolders) {
  // The folder of lowest rank is written first, so the order of writing cannot explain why the
  // user's A wins.
  Describe("system2", "A.desktop", Description("Vendor.A", "A, system2"));
  Describe("system1", "A.desktop", Description("Vendor.A", "A, system1"));
  Describe("user", "A.desktop", Description("Vendor.A", "A, user"));
  Describe("system2", "B.desktop", Description("Vendor.B", "B, system2"));
  Describe("system1", "C.desktop", Description("Vendor.C", "C, system1"));
  // Another file for an identifier found already, and files that describe nothing.
  Describe("system2", "AlsoA.desktop", Description("vendor.a", "A again"));
  Describe("user", "Broken.desktop", "[Desktop Entry]\nName=No identifier\n");
  Describe("user", "Notes.txt", Description("Vendor.Notes", "Not a description"));
  // The comment alone is 64 * 1024 = 65536 bytes, so the whole file is larger than that, and the
  // list expected below leaves it out.
  Describe("system1", "Huge.desktop",
           Description("Vendor.Huge", "Huge", std::string(64 * 1024, 'x')));

  // The order follows the folders, not the names: C from system1 precedes B from system2. AlsoA
  // has a file name of its own, yet drops out because vendor.a equals Vendor.A when case is
  // ignored.
  EXPECT_EQ(AddInDescription::ReadAll(),
            (QList<AddInDescription>{AddIn("Vendor.A", "A, user"), AddIn("Vendor.C", "C, system1"),
                                     AddIn("Vendor.B", "B, system2")}));
}

TEST_F(ListingTest, ARelativeDataHomeIsIgnoredForTheOneUnderHome) {
  Describe("home/.local/share", "A.desktop", Description("Vendor.A", "A"));
  // Overrides what SetUp set; TearDown still restores the value from before the test.
  setenv("XDG_DATA_HOME", "relative", 1);
  EXPECT_EQ(AddInDescription::ReadAll(), QList<AddInDescription>{AddIn("Vendor.A", "A")});
}

TEST_F(ListingTest, ListsVbInisKeysInOrderThenTheDescribedAddInsItDoesNotName) {
  Describe("user", "Tool.desktop", Description("Vendor.Tool", "Tool", "Does things"));
  Describe("system1", "Unnamed.desktop", "[Desktop Entry]\nX-AddIn-ProgId=Vendor.Unnamed\n");
  Describe("system1", "New.desktop", Description("Vendor.New", "New one"));
  Put("[Add-Ins32]\r\nOld.Key=1\r\nvendor.tool=0\r\nVendor.Unnamed=0\r\n");

  // A key keeps VB.INI's spelling, so vendor.tool stays in lower case though its name and comment
  // come from the description of Vendor.Tool. Where no description gives a name, the key itself
  // serves as one. Vendor.New, absent from VB.INI, goes last.
  EXPECT_EQ(HostedAddIns::Listed(),
            (QList<AddInDescription>{
                AddIn("Old.Key", "Old.Key"), AddIn("vendor.tool", "Tool", "Does things"),
                AddIn("Vendor.Unnamed", "Vendor.Unnamed"), AddIn("Vendor.New", "New one")}));
}

// The host's start writes VB.INI exactly as the add-in's start-up registration does, for each
// described add-in: the same text, whatever VB.INI held.
struct RegistrationCase {
  const char* name;
  // Null stands for no VB.INI at all, which is not the same as an empty one.
  std::optional<std::string> before;
  std::string after;
};

void PrintTo(const RegistrationCase& c, std::ostream* out) {
  *out << c.name;
}

// ListingTest already brings gtest's Test base, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class RegistrationTest : public ListingTest,
                         public testing::WithParamInterface<RegistrationCase> {};

TEST_P(RegistrationTest, TheHostsStartWritesWhatTheAddInsStartWrites) {
  const RegistrationCase& c = GetParam();
  // Called before each of the two runs, since the first may have changed the file and the second
  // must not build on its result.
  const auto start = [&c, this] {
    if (c.before) {
      Put(*c.before);
    } else {
      std::filesystem::remove(Path());
    }
  };
  start();
  Main();
  EXPECT_EQ(ContentOf(), c.after) << "the add-in's own start";

  start();
  Describe("system1", "TarvixTool.TVXClass.desktop", Description("TarvixTool.TVXClass", "Tarvix"));
  // A connection made from an empty name is not connected, so no bus is needed. The object is gone
  // by the end of this statement, before the file is compared.
  HostedAddIns(QDBusConnection(QString()), nullptr).ConnectSaved();
  EXPECT_EQ(ContentOf(), c.after) << "the host's start";
}

// A missing key is added with 0 at the end of its section, and the section or file is created if
// need be. A key already there is matched without regard to case and keeps its spelling. Its value
// changes only when it is exactly NotFound, quoted or not: "notfound", an empty value and 1 all
// stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Values, RegistrationTest,
    testing::Values(
        RegistrationCase{"NoFile", std::nullopt, "[Add-Ins32]\r\nTarvixTool.TVXClass=0\r\n"},
        RegistrationCase{"NoSection", "[Other]\r\nx=1\r\n",
                         "[Other]\r\nx=1\r\n[Add-Ins32]\r\nTarvixTool.TVXClass=0\r\n"},
        RegistrationCase{"NoKey", "[Add-Ins32]\r\nOther.Key=1\r\n",
                         "[Add-Ins32]\r\nOther.Key=1\r\nTarvixTool.TVXClass=0\r\n"},
        RegistrationCase{"NotFound", "[Add-Ins32]\r\nTarvixTool.TVXClass=NotFound\r\n",
                         "[Add-Ins32]\r\nTarvixTool.TVXClass=0\r\n"},
        RegistrationCase{"QuotedNotFound", "[Add-Ins32]\r\ntarvixtool.tvxclass=\"NotFound\"\r\n",
                         "[Add-Ins32]\r\ntarvixtool.tvxclass=0\r\n"},
        RegistrationCase{"One", "[Add-Ins32]\r\nTarvixTool.TVXClass=1\r\n",
                         "[Add-Ins32]\r\nTarvixTool.TVXClass=1\r\n"},
        RegistrationCase{"Zero", "[Add-Ins32]\r\ntarvixtool.TVXCLASS = 0\r\n",
                         "[Add-Ins32]\r\ntarvixtool.TVXCLASS = 0\r\n"},
        RegistrationCase{"Empty", "[Add-Ins32]\r\nTarvixTool.TVXClass=\r\n",
                         "[Add-Ins32]\r\nTarvixTool.TVXClass=\r\n"},
        RegistrationCase{"OtherCase", "[Add-Ins32]\r\nTarvixTool.TVXClass=notfound\r\n",
                         "[Add-Ins32]\r\nTarvixTool.TVXClass=notfound\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListingTest, TheHostsStartRegistersEveryDescribedAddInAndConnectsNone) {
  Describe("user", "A.desktop", Description("Vendor.A", "A"));
  Describe("system2", "B.desktop", Description("Vendor.B", "B"));
  Put("[Add-Ins32]\r\nVendor.B=NotFound\r\nOld.Key=0\r\n");
  HostedAddIns addIns(QDBusConnection(QString()), nullptr);
  addIns.ConnectSaved();
  // Vendor.B turns from NotFound to 0 in its place, Vendor.A is appended, and Old.Key, which no
  // file describes, is left alone. With every value at 0 there is nothing to connect.
  EXPECT_EQ(ContentOf(), "[Add-Ins32]\r\nVendor.B=0\r\nOld.Key=0\r\nVendor.A=0\r\n");
  EXPECT_TRUE(addIns.Connected().isEmpty());
}

TEST_F(ListingTest, AVbIniThatCannotBeWrittenStillListsTheDescribedAddIns) {
  Describe("user", "A.desktop", Description("Vendor.A", "A", "Listed anyway"));
  Put("[Add-Ins32]\r\nOld.Key=0\r\n");
  // Leaves the owner read access only. Permission bits do not stop root, so the refusal expected
  // next depends on running as an ordinary user.
  std::filesystem::permissions(Path(), std::filesystem::perms::owner_read);
  EXPECT_FALSE(AddInsSection::Register(QStringLiteral("Vendor.A")));
  // The failed write must leave the old text whole, neither emptied nor cut short.
  EXPECT_EQ(ContentOf(), "[Add-Ins32]\r\nOld.Key=0\r\n");
  // Vendor.A is listed although it never reached VB.INI, because the list takes it from its
  // description file.
  EXPECT_EQ(HostedAddIns::Listed(),
            (QList<AddInDescription>{AddIn("Old.Key", "Old.Key"),
                                     AddIn("Vendor.A", "A", "Listed anyway")}));
}

}  // namespace
}  // namespace tarvix
