/*
 * Checks how the four style choices in the settings add up to one 16-bit number, how such a number
 * is written as text, and what the option tables behind the choices contain. The first test goes
 * from table positions through the settings into ComputeStyleValue, while the overflow test writes
 * raw values into the settings to reach the 16-bit limits. The table tests pin the constant names
 * and check that the groups share no bits, which is what lets a plain sum hold one choice from
 * each group.
 */
#include <gtest/gtest.h>

#include <limits>

#include "BuilderSettings.h"
#include "NumberText.h"
#include "StyleTables.h"
#include "StyleValue.h"

namespace tarvix {
namespace {

struct StyleCase {
  const char* name;
  int iconPosition;
  int buttonsEntry;
  int defaultEntry;
  int modalityEntry;
  std::int16_t expected;
};

BuilderSettings FromEntries(const StyleCase& c) {
  BuilderSettings s = InitialBuilderSettings();
  // Icon positions count from 1 and must be 1 to 5 here, because 0 and 6 give no value to
  // dereference. The other three entries are plain indexes from 0.
  s.IconStyle = *IconValueAt(c.iconPosition);
  s.ButtonsStyle = ButtonSetOptions()[c.buttonsEntry].ItemNumber;
  s.DefaultButtonStyle = DefaultButtonOptions()[c.defaultEntry].ItemNumber;
  s.ModalityStyle = ModalityOptions()[c.modalityEntry].ItemNumber;
  return s;
}

TEST(ComputeStyleValue, SumsTheChosenEntries) {
  // The largest row adds 64 + 5 + 512 + 4096 = 4677, and the question row adds 32 + 4 + 256 = 292.
  const StyleCase cases[] = {
      {"initial choices", 1, 0, 0, 0, 16},
      {"no icon, first entries", 5, 0, 0, 0, 0},
      {"question, yes/no, second button", 2, 4, 1, 0, 292},
      {"largest: information, retry/cancel, third, system", 4, 5, 2, 1, 4677},
  };
  for (const auto& c : cases) {
    const auto result = ComputeStyleValue(FromEntries(c));
    EXPECT_EQ(result.Outcome, StyleOutcome::Computed) << c.name;
    EXPECT_EQ(result.Value, c.expected) << c.name;
  }
}

TEST(ComputeStyleValue, IgnoresTextsAndHelp) {
  BuilderSettings s = InitialBuilderSettings();
  s.HelpFileText = "DEMO.HLP";
  s.HelpContextText = "12";
  s.MessageText.clear();
  s.TitleText.clear();
  EXPECT_EQ(ComputeStyleValue(s).Value, 16);
}

TEST(ComputeStyleValue, ReportsPartialSumsOutsideSixteenBits) {
  struct Case {
    const char* name;
    std::int16_t icon;
    std::int32_t buttons, modality, defaultButton;
    StyleOutcome outcome;
    std::int16_t value;
  };
  constexpr auto kMax32 = std::numeric_limits<std::int32_t>::max();
  // The running sum has to fit after each addition, not just at the end: 100 + 32700 = 32800 is
  // already above 32767, so that row overflows although -32700 would bring it back to 100. An
  // overflow reports the value 0.
  const Case cases[] = {
      {"exactly the top", 32767, 0, 0, 0, StyleOutcome::Computed, 32767},
      {"exactly the bottom", -32768, 0, 0, 0, StyleOutcome::Computed, -32768},
      {"one above after buttons", 32767, 1, 0, 0, StyleOutcome::Overflow, 0},
      {"one below after modality", -32768, 0, -1, 0, StyleOutcome::Overflow, 0},
      {"partial sum out, final back in", 100, 32700, -32700, 0, StyleOutcome::Overflow, 0},
      {"32-bit wrap is an overflow", 1, kMax32, 0, 0, StyleOutcome::Overflow, 0},
      {"negative values in range", -100, -5, 0, 50, StyleOutcome::Computed, -55},
  };
  for (const auto& c : cases) {
    BuilderSettings s;
    s.IconStyle = c.icon;
    s.ButtonsStyle = c.buttons;
    s.ModalityStyle = c.modality;
    s.DefaultButtonStyle = c.defaultButton;
    const auto result = ComputeStyleValue(s);
    EXPECT_EQ(result.Outcome, c.outcome) << c.name;
    EXPECT_EQ(result.Value, c.value) << c.name;
  }
}

TEST(NumberWithSignPlace, PutsABlankOrAMinusFirst) {
  // -32768 is worth its own row because its positive counterpart does not fit in 16 bits.
  const std::pair<std::int16_t, const char*> cases[] = {
      {0, " 0"},  {1, " 1"},         {13, " 13"},        {34, " 34"},
      {-5, "-5"}, {32767, " 32767"}, {-32768, "-32768"},
  };
  for (const auto& [number, text] : cases) {
    EXPECT_EQ(NumberWithSignPlace(number), text) << number;
  }
}

TEST(StyleTables, NameEveryNonZeroValueAndNothingElse) {
  EXPECT_EQ(IconConstantNameIn(48, Dialect::Vb4), "vbExclamation");
  EXPECT_EQ(IconConstantNameIn(0, Dialect::Vb4), std::nullopt);
  // A lookup matches a whole value, not its bits: 17 is 16 + 1, an icon plus a button set, and so
  // names no icon.
  EXPECT_EQ(IconConstantNameIn(17, Dialect::Vb4), std::nullopt);
  EXPECT_EQ(ConstantNameIn(ButtonSetOptions(), 2, Dialect::Vb4), "vbAbortRetryIgnore");
  EXPECT_EQ(ConstantNameIn(ButtonSetOptions(), 0, Dialect::Vb4), std::nullopt);
  EXPECT_EQ(ConstantNameIn(DefaultButtonOptions(), 512, Dialect::Vb4), "vbDefaultButton3");
  EXPECT_EQ(ConstantNameIn(ModalityOptions(), 4096, Dialect::Vb4), "vbSystemModal");
  EXPECT_EQ(ConstantNameIn(ModalityOptions(), 1, Dialect::Vb4), std::nullopt);
  EXPECT_EQ(IconValueAt(0), std::nullopt);
  EXPECT_EQ(IconValueAt(6), std::nullopt);
}

TEST(StyleTables, GroupsOccupyDisjointBits) {
  int seen = 0;
  auto claim = [&](int value) {
    EXPECT_EQ(seen & value, 0) << value;
    return value;
  };
  // Values are merged within a group first, since members of one group may overlap: 48 contains
  // the bits of both 16 and 32. Only overlaps between groups are errors.
  int icons = 0, buttons = 0, defaults = 0, modalities = 0;
  for (const auto& row : IconOptions())
    icons |= row.Value;
  for (const auto& row : ButtonSetOptions())
    buttons |= row.ItemNumber;
  for (const auto& row : DefaultButtonOptions())
    defaults |= row.ItemNumber;
  for (const auto& row : ModalityOptions())
    modalities |= row.ItemNumber;
  for (int group : {icons, buttons, defaults, modalities})
    seen |= claim(group);
}

}  // namespace
}  // namespace tarvix
