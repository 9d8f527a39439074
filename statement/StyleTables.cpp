/*
 * Holds the message-box style tables as compile-time constants and answers lookups on them.
 * Callers either take a whole table as a span, to fill a list or walk its rows, or ask for one
 * value, name or answer by searching a table. Styles are sums, one value from each table, so a
 * lookup by value expects that single part and not a finished sum. Row order matters: the
 * default-button list is cut to a prefix for each dialect, and the answers are indexed by button
 * number.
 */
#include "StyleTables.h"

#include <algorithm>

namespace tarvix {
namespace {

using enum BoxIcon;
using enum WindowsButton;

// The Vb4 and Vb6 columns hold the same names wherever VB4 has the constant.
constexpr std::array<IconOption, 5> kIcons{{
    {1, 16, {{"vbCritical", "vbCritical", "MB_ICONSTOP"}}, "critical", Critical},
    {2, 32, {{"vbQuestion", "vbQuestion", "MB_ICONQUESTION"}}, "question", Question},
    {3, 48, {{"vbExclamation", "vbExclamation", "MB_ICONEXCLAMATION"}}, "exclamation", Exclamation},
    {4, 64, {{"vbInformation", "vbInformation", "MB_ICONINFORMATION"}}, "information", Information},
    {5, 0, {}, "none", None},
}};

// The rows of kButtonSets hold spans that point into these arrays and own nothing, so the arrays
// need static storage and must be defined ahead of the table.
constexpr WindowsButton kOkOnly[] = {Ok};
constexpr WindowsButton kOkCancel[] = {Ok, Cancel};
constexpr WindowsButton kAbortRetryIgnore[] = {Abort, Retry, Ignore};
constexpr WindowsButton kYesNoCancel[] = {Yes, No, Cancel};
constexpr WindowsButton kYesNo[] = {Yes, No};
constexpr WindowsButton kRetryCancel[] = {Retry, Cancel};

constexpr std::array<StyleOption, 6> kButtonSets{{
    {"OK Only", 0, {{"vbOKOnly", "vbOKOnly", "MB_OK"}}, "ok", kOkOnly},
    {"OK / Cancel", 1, {{"vbOKCancel", "vbOKCancel", "MB_OKCANCEL"}}, "ok-cancel", kOkCancel},
    {"Abort / Retry / Ignore",
     2,
     {{"vbAbortRetryIgnore", "vbAbortRetryIgnore", "MB_ABORTRETRYIGNORE"}},
     "abort-retry-ignore",
     kAbortRetryIgnore},
    {"Yes / No / Cancel",
     3,
     {{"vbYesNoCancel", "vbYesNoCancel", "MB_YESNOCANCEL"}},
     "yes-no-cancel",
     kYesNoCancel},
    {"Yes / No", 4, {{"vbYesNo", "vbYesNo", "MB_YESNO"}}, "yes-no", kYesNo},
    {"Retry / Cancel",
     5,
     {{"vbRetryCancel", "vbRetryCancel", "MB_RETRYCANCEL"}},
     "retry-cancel",
     kRetryCancel},
}};

// The rows a dialect lacks come last, so that each dialect's rows are a prefix of the table.
constexpr std::array<StyleOption, 4> kDefaultButtons{{
    {"First Button", 0, {{"vbDefaultButton1", "vbDefaultButton1", "MB_DEFBUTTON1"}}, "1"},
    {"Second Button", 256, {{"vbDefaultButton2", "vbDefaultButton2", "MB_DEFBUTTON2"}}, "2"},
    {"Third Button", 512, {{"vbDefaultButton3", "vbDefaultButton3", "MB_DEFBUTTON3"}}, "3"},
    {"Fourth Button", 768, {{"", "vbDefaultButton4", ""}}, "4"},
}};

constexpr std::array<StyleOption, 2> kModalities{{
    {"Application Modal",
     0,
     {{"vbApplicationModal", "vbApplicationModal", "MB_APPLMODAL"}},
     "application"},
    {"System Modal", 4096, {{"vbSystemModal", "vbSystemModal", "MB_SYSTEMMODAL"}}, "system"},
}};

// Flags that VB5, VB6 and VBA added; each is an option of its own on the command line.
constexpr std::array<StyleOption, 4> kFlags{{
    {"", 16384, {{"", "vbMsgBoxHelpButton", ""}}, "help-button"},
    {"", 65536, {{"", "vbMsgBoxSetForeground", ""}}, "set-foreground"},
    {"", 524288, {{"", "vbMsgBoxRight", ""}}, "right"},
    {"", 1048576, {{"", "vbMsgBoxRtlReading", ""}}, "rtl-reading"},
}};

// AnswerOf indexes this table by button number less one, so the rows must keep the order of
// WindowsButton without gaps.
constexpr std::array<AnswerOption, 7> kAnswers{{
    {Ok, "OK", {{"vbOK", "vbOK", "IDOK"}}},
    {Cancel, "Cancel", {{"vbCancel", "vbCancel", "IDCANCEL"}}},
    {Abort, "&Abort", {{"vbAbort", "vbAbort", "IDABORT"}}},
    {Retry, "&Retry", {{"vbRetry", "vbRetry", "IDRETRY"}}},
    {Ignore, "&Ignore", {{"vbIgnore", "vbIgnore", "IDIGNORE"}}},
    {Yes, "&Yes", {{"vbYes", "vbYes", "IDYES"}}},
    {No, "&No", {{"vbNo", "vbNo", "IDNO"}}},
}};

// Where a Basic's own box gives another default button than its style asks for: LibreOffice 7.4
// makes Cancel the default of Yes/No/Cancel for the second button, as for the third.
struct DefaultButtonDeparture {
  // ButtonSet is matched against a button set's style value, not its place in the list; Asked and
  // Given are default-button style values such as 256, not button numbers.
  Dialect Language;
  std::int32_t ButtonSet;
  std::int32_t Asked;
  std::int32_t Given;
};

constexpr DefaultButtonDeparture kDefaultButtonDepartures[] = {
    {Dialect::LibreOffice, 3, 256, 512},
};

// Holds as 16 + 0 == 16; putting another row first in either table, or changing its value, stops
// the build.
static_assert(NoticeStyle == kIcons.front().Value + kButtonSets.front().ItemNumber,
              "the notices show the critical icon and OK alone");

}  // namespace

std::span<const IconOption> IconOptions() {
  return kIcons;
}
std::span<const StyleOption> ButtonSetOptions() {
  return kButtonSets;
}
std::span<const StyleOption> DefaultButtonOptions(Dialect dialect) {
  // The first nonzero row without a name in the dialect ends the list. VB4 and LibreOffice stop at
  // 768 and get three rows; VB6 names them all, so the search reaches the end and gives four.
  const auto available = std::ranges::find_if(kDefaultButtons, [dialect](const StyleOption& row) {
    return row.ItemNumber != 0 && row.Names.In(dialect).empty();
  });
  return std::span(kDefaultButtons)
      .first(static_cast<std::size_t>(available - kDefaultButtons.begin()));
}
std::span<const StyleOption> ModalityOptions() {
  return kModalities;
}
std::span<const StyleOption> FlagOptions() {
  return kFlags;
}
std::span<const AnswerOption> AnswerOptions() {
  return kAnswers;
}

std::int32_t DefaultButtonGiven(Dialect dialect, std::int32_t buttonSet,
                                std::int32_t defaultButton) {
  for (const DefaultButtonDeparture& row : kDefaultButtonDepartures) {
    // All three must match: LibreOffice with set 3 and 256 gives 512, while set 3 with 512 falls
    // through and is returned unchanged.
    if (row.Language == dialect && row.ButtonSet == buttonSet && row.Asked == defaultButton) {
      return row.Given;
    }
  }
  return defaultButton;
}

std::optional<std::int16_t> IconValueAt(int position) {
  auto row = std::ranges::find(kIcons, position, &IconOption::Position);
  if (row == kIcons.end()) {
    return std::nullopt;
  }
  // Position 5 gives a present value of 0, so callers must test the optional and not the number to
  // tell it from a position outside the table.
  return row->Value;
}

const AnswerOption& AnswerOf(WindowsButton button) {
  return kAnswers[static_cast<std::size_t>(button) - 1];
}

std::optional<std::string_view> ConstantNameIn(std::span<const StyleOption> rows,
                                               std::int32_t value, Dialect dialect) {
  // A zero value is written as nothing, though code that people write may name it.
  auto row = std::ranges::find(rows, value, &StyleOption::ItemNumber);
  // Zero is refused even where its row has a name, as with vbOKOnly. A flag such as 16384 has a
  // row but an empty VB4 name, so it gives nothing there.
  if (value == 0 || row == rows.end() || row->Names.In(dialect).empty()) {
    return std::nullopt;
  }
  return row->Names.In(dialect);
}

std::optional<std::string_view> IconConstantNameIn(std::int16_t value, Dialect dialect) {
  auto row = std::ranges::find(kIcons, value, &IconOption::Value);
  // Needs no test for zero, since the row with value 0 has no name in any dialect.
  if (row == kIcons.end() || row->Names.In(dialect).empty()) {
    return std::nullopt;
  }
  return row->Names.In(dialect);
}

}  // namespace tarvix
