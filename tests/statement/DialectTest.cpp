/*
 * Checks what changes with the Basic dialect: the statement text, the constant names in the style
 * tables, the default button a box really gives, and the style sum. The statement tests start from
 * InitialBuilderSettings and change a few fields, so their expected texts also depend on those
 * initial values. The table tests guard the rules on names, order and bits that the writing of
 * styles builds on.
 */
#include <gtest/gtest.h>

#include <functional>

#include "BuilderSettings.h"
#include "Statement.h"
#include "StyleTables.h"
#include "StyleValue.h"

namespace tarvix {
namespace {

struct DialectCase {
  const char* name;
  Dialect dialect;
  // Runs on fresh initial settings, so no row sees the changes of another.
  std::function<void(BuilderSettings&)> change;
  const char* statement;
  // Set for LibreOffice rows that have a help file, which the statement then omits.
  bool helpFileLeftOut = false;
};

TEST(BuildMsgBoxStatement, WritesEachDialect) {
  const DialectCase cases[] = {
      {"libreoffice initial", Dialect::LibreOffice, [](auto&) {},
       R"(MsgBox "Your Dialog Message here." , MB_ICONSTOP , "Dialog")"},
      {"libreoffice every group", Dialect::LibreOffice,
       [](auto& s) {
         s.IconStyle = 32;
         s.ButtonsStyle = 4;
         s.DefaultButtonStyle = 256;
         s.ModalityStyle = 4096;
       },
       R"(MsgBox "Your Dialog Message here." , MB_ICONQUESTION+MB_YESNO+MB_DEFBUTTON2+MB_SYSTEMMODAL , "Dialog")"},
      {"libreoffice names of the rest", Dialect::LibreOffice,
       [](auto& s) {
         s.IconStyle = 48;
         s.ButtonsStyle = 2;
         s.DefaultButtonStyle = 512;
       },
       R"(MsgBox "Your Dialog Message here." , MB_ICONEXCLAMATION+MB_ABORTRETRYIGNORE+MB_DEFBUTTON3 , "Dialog")"},
      {"libreoffice leading terms are bare", Dialect::LibreOffice,
       [](auto& s) {
         // The lone line feed adds no term and "\r\n" gives one chr( 13). LibreOffice gets no plus
         // before a leading term, unlike the VB6 row below that starts with +chr( 13).
         s.MessageText = "\n\r\nx\"";
         s.TitleText = "\"T\"";
         s.IconStyle = 64;
         s.ButtonsStyle = 5;
       },
       R"(MsgBox chr( 13)+"x"+chr( 34) , MB_ICONINFORMATION+MB_RETRYCANCEL , chr( 34)+"T"+chr( 34))"},
      {"libreoffice leading control character", Dialect::LibreOffice,
       [](auto& s) {
         s.MessageText = "\x1b";
         s.ButtonsStyle = 1;
       },
       R"(MsgBox chr( 27) , MB_ICONSTOP+MB_OKCANCEL , "Dialog")"},
      {"libreoffice leaves the help file out", Dialect::LibreOffice,
       [](auto& s) {
         s.HelpFileText = "DEMO.HLP";
         // The empty context is not reported as missing here, since the help file is left out
         // anyway. In VB4 the same pair sets HelpContextMissing.
         s.HelpContextText = "";
       },
       R"(MsgBox "Your Dialog Message here." , MB_ICONSTOP , "Dialog")", true},
      {"libreoffice without title leaves no gap for the help file", Dialect::LibreOffice,
       [](auto& s) {
         // With no icon and no title, both arguments vanish together with their commas.
         s.IconStyle = 0;
         s.TitleText = "";
         s.HelpFileText = "DEMO.HLP";
       },
       R"(MsgBox "Your Dialog Message here.")", true},
      {"vb6 writes vb4's names", Dialect::Vb6,
       [](auto& s) {
         s.MessageText = "\r\nx";
         s.HelpFileText = "A.HLP";
         s.HelpContextText = "3";
       },
       R"(MsgBox +chr( 13)+"x" , vbCritical , "Dialog" , "A.HLP" , 3)"},
      {"vb6 flags after the others, by value", Dialect::Vb6,
       [](auto& s) {
         s.ButtonsStyle = 3;
         s.DefaultButtonStyle = 768;
         s.ModalityStyle = 4096;
         // The sum is given out of order, yet the names come out by rising value: 16384, 65536,
         // 524288, 1048576.
         s.FlagsStyle = 1048576 + 16384 + 524288 + 65536;
       },
       R"(MsgBox "Your Dialog Message here." , vbCritical+vbYesNoCancel+vbDefaultButton4+vbSystemModal+vbMsgBoxHelpButton+vbMsgBoxSetForeground+vbMsgBoxRight+vbMsgBoxRtlReading , "Dialog")"},
      {"vb6 flags alone", Dialect::Vb6,
       [](auto& s) {
         s.IconStyle = 0;
         s.FlagsStyle = 65536;
       },
       R"(MsgBox "Your Dialog Message here." , vbMsgBoxSetForeground , "Dialog")"},
      {"vb4 has no name for the fourth button or the flags", Dialect::Vb4,
       [](auto& s) {
         // The builder drops values that VB4 cannot name and still writes the statement, whereas
         // WriteMsgBoxCall refuses a call with such a flag.
         s.DefaultButtonStyle = 768;
         s.FlagsStyle = 16384;
       },
       R"(MsgBox "Your Dialog Message here." , vbCritical , "Dialog")"},
  };
  for (const auto& c : cases) {
    BuilderSettings settings = InitialBuilderSettings();
    c.change(settings);
    const StatementResult result = BuildMsgBoxStatement(settings, c.dialect);
    EXPECT_EQ(result.StatementText, c.statement) << c.name;
    EXPECT_EQ(result.HelpFileLeftOut, c.helpFileLeftOut) << c.name;
    EXPECT_FALSE(result.HelpContextMissing) << c.name;
  }
}

// Leaving the dialect out must equal asking for Vb4, including quotes, line breaks and control
// characters.
TEST(BuildMsgBoxStatement, WritesVb4ByteForByteWhenAskedByName) {
  BuilderSettings settings = InitialBuilderSettings();
  settings.MessageText = "\"a\r\nb\x01";
  settings.HelpFileText = "\"h";
  settings.HelpContextText = "";
  const StatementResult plain = BuildMsgBoxStatement(settings);
  const StatementResult named = BuildMsgBoxStatement(settings, Dialect::Vb4);
  EXPECT_EQ(named.StatementText, plain.StatementText);
  EXPECT_TRUE(named.HelpContextMissing);
}

TEST(StyleTables, NameEveryValueInTheDialectsThatHaveIt) {
  for (const Dialect dialect : Dialects()) {
    for (const auto& row : IconOptions()) {
      // The icon table differs from the others: its zero row has no name in any dialect.
      EXPECT_EQ(row.Names.In(dialect).empty(), row.Value == 0) << row.CommandLineName;
    }
    // The zero rows are named too, for the reader, but a zero value is still written as nothing.
    for (auto rows : {ButtonSetOptions(), DefaultButtonOptions(dialect), ModalityOptions()}) {
      // The braced list compiles only while the three functions return the same type.
      for (const auto& row : rows) {
        EXPECT_FALSE(row.Names.In(dialect).empty()) << row.CommandLineName;
        // ConstantNameIn finds nothing for 0 even though that row has a name, which keeps a zero
        // group out of the written style.
        EXPECT_EQ(ConstantNameIn(rows, row.ItemNumber, dialect).has_value(), row.ItemNumber != 0)
            << row.CommandLineName;
      }
    }
    for (const auto& answer : AnswerOptions()) {
      EXPECT_FALSE(answer.Names.In(dialect).empty());
    }
  }
  EXPECT_EQ(DefaultButtonOptions().size(), 3u);
  EXPECT_EQ(DefaultButtonOptions(Dialect::LibreOffice).size(), 3u);
  // Only the VB6 list has a fourth row, and back() relies on it being last.
  EXPECT_EQ(DefaultButtonOptions(Dialect::Vb6).back().Names.In(Dialect::Vb6), "vbDefaultButton4");
  for (const auto& flag : FlagOptions()) {
    EXPECT_FALSE(flag.Names.In(Dialect::Vb6).empty());
    EXPECT_TRUE(flag.Names.In(Dialect::Vb4).empty());
    EXPECT_TRUE(flag.Names.In(Dialect::LibreOffice).empty());
  }
  // Row i holds button i + 1, so adding or reordering answers out of sequence breaks this.
  for (std::size_t i = 0; i < AnswerOptions().size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(AnswerOptions()[i].Button), i + 1);
  }
}

// Values within one group may share bits, as 256, 512 and 768 do, so these groups are not checked
// against themselves. Default buttons are checked against icons, button sets and modality, and
// flags against everything before them.
TEST(StyleTables, VbSixValuesOccupyBitsOfTheirOwn) {
  int seen = 0;
  for (const auto& row : IconOptions())
    seen |= row.Value;
  for (const auto& row : ButtonSetOptions())
    seen |= row.ItemNumber;
  for (const auto& row : ModalityOptions())
    seen |= row.ItemNumber;
  for (const auto& row : DefaultButtonOptions(Dialect::Vb6)) {
    EXPECT_EQ(seen & row.ItemNumber, 0) << row.CommandLineName;
  }
  // Kept apart from the checking loop: if 256 and 512 were already in seen, 768 would clash with
  // its own group.
  for (const auto& row : DefaultButtonOptions(Dialect::Vb6))
    seen |= row.ItemNumber;
  for (const auto& flag : FlagOptions()) {
    EXPECT_EQ(seen & flag.ItemNumber, 0) << flag.CommandLineName;
    // Added inside the loop, so a flag is also checked against the flags before it.
    seen |= flag.ItemNumber;
  }
}

TEST(StyleTables, GiveTheDefaultButtonThatEachBasicsOwnBoxGives) {
  struct Case {
    Dialect dialect;
    std::int32_t buttons;
    std::int32_t asked;
    std::int32_t given;
  };
  // The change is limited to set 3 in LibreOffice when 256 is asked for; 0 and 512 stay as they
  // are, and so does 256 with sets 1, 2 and 4. VB6 keeps 768 even for set 2, which has only three
  // buttons.
  const Case cases[] = {
      // LibreOffice's Yes/No/Cancel makes Cancel the default for the second button too.
      {Dialect::LibreOffice, 3, 256, 512}, {Dialect::LibreOffice, 3, 0, 0},
      {Dialect::LibreOffice, 3, 512, 512}, {Dialect::LibreOffice, 4, 256, 256},
      {Dialect::LibreOffice, 2, 256, 256}, {Dialect::LibreOffice, 1, 256, 256},
      {Dialect::Vb4, 3, 256, 256},         {Dialect::Vb6, 3, 256, 256},
      {Dialect::Vb6, 2, 768, 768},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultButtonGiven(c.dialect, c.buttons, c.asked), c.given)
        << DialectName(c.dialect) << " set " << c.buttons << " default " << c.asked;
  }
}

TEST(ComputeLongStyleValue, SumsInThirtyTwoBits) {
  BuilderSettings s = InitialBuilderSettings();
  s.IconStyle = 64;
  s.ButtonsStyle = 5;
  s.DefaultButtonStyle = 768;
  s.ModalityStyle = 4096;
  s.FlagsStyle = 16384 + 65536 + 524288 + 1048576;
  // The sum is 1659717, far past the 16-bit limit of 32767. Without the flags it is 4933, which
  // fits.
  EXPECT_EQ(ComputeLongStyleValue(s).Value, 64 + 5 + 768 + 4096 + 16384 + 65536 + 524288 + 1048576);
  EXPECT_EQ(ComputeLongStyleValue(s).Outcome, StyleOutcome::Computed);
  // The builder's 16-bit style is untouched by the flags.
  EXPECT_EQ(ComputeStyleValue(s).Value, 64 + 5 + 768 + 4096);
  // This is already the largest 32-bit value, so adding the other 4933 must be reported as an
  // overflow and not wrap round.
  s.FlagsStyle = 0x7FFFFFFF;
  EXPECT_EQ(ComputeLongStyleValue(s).Outcome, StyleOutcome::Overflow);
}

TEST(Dialect, NamesRoundTrip) {
  for (const Dialect dialect : Dialects()) {
    EXPECT_EQ(DialectNamed(DialectName(dialect)), dialect);
  }
  // The spelling used in refusal texts is not one that DialectNamed accepts, and an unknown name
  // gives nullopt instead of a default dialect.
  EXPECT_EQ(DialectNamed("VB4"), std::nullopt);
}

}  // namespace
}  // namespace tarvix
