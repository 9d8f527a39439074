/*
 * Checks calls that have been read against the document's dialect and words a warning for each
 * problem. DiagnoseCalls runs DiagnoseCall over the file in order, and each check there appends to
 * the shared list, so one call can give several entries. Checks compare two dialects that may
 * differ: the document's, and the one the call was read as. Where a rewrite can help, the entry
 * carries the dialect and settings change for it.
 */
#include "CallDiagnostics.h"

#include <algorithm>
#include <array>

#include "StyleTables.h"

namespace tarvix::lsp {
namespace {

// Indexed by the value of CallProblem, so the names must keep the order of the enum, and a new
// problem needs its name at the same place.
constexpr std::array<std::string_view, 5> kProblemNames = {
    "vb-constants", "mb-constants", "long-message", "help-ignored", "default-button",
};
constexpr std::array<std::string_view, 4> kOrdinals = {"first", "second", "third", "fourth"};
constexpr std::array<std::string_view, 5> kCounts = {"no", "one", "two", "three", "four"};
constexpr std::int32_t kDefaultButtonStep = 256;

// Counts the UTF-8 bytes that do not continue a character, so "é", two bytes long, counts once.
std::size_t CharacterCount(std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count_if(
      text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The buttons the box shows: the set's, and VB6's Help button after them.
std::size_t ButtonCount(const BuilderSettings& settings) {
  // A style that no row of the table has counts as one button. The help flag is taken from the
  // first row of FlagOptions, so that row must stay first. A set of two with the flag gives 3.
  const auto sets = ButtonSetOptions();
  const auto set = std::ranges::find(sets, settings.ButtonsStyle, &StyleOption::ItemNumber);
  const std::size_t help = (settings.FlagsStyle & FlagOptions()[0].ItemNumber) != 0 ? 1 : 0;
  return (set == sets.end() ? 1 : set->Buttons.size()) + help;
}

// A help file given as code counts too, even if its text is empty.
bool HasHelp(const ReadCall& call) {
  return !call.Settings.HelpFileText.empty() || !call.Settings.HelpContextText.empty() ||
         call.Sources.HelpFile.Code.has_value();
}

std::string_view CallText(const SourceFile& file, const CallInFile& call) {
  return std::string_view(file.Bytes())
      .substr(call.Begin.Offset, call.End.Offset - call.Begin.Offset);
}

}  // namespace

std::string_view ProblemName(CallProblem problem) {
  return kProblemNames[static_cast<std::size_t>(problem)];
}

void DiagnoseCall(const SourceFile& file, std::size_t index, const DocumentDialect& dialect,
                  std::vector<CallDiagnostic>& found) {
  const CallInFile& inFile = file.Calls()[index];
  if (!inFile.Outcome.Call) {
    return;
  }
  const ReadCall& call = *inFile.Outcome.Call;
  const bool libreOffice = dialect.Language == Dialect::LibreOffice;
  const auto add = [&](CallProblem problem, std::string message, std::optional<CallFix> fix) {
    found.push_back({problem, index, std::move(message), std::move(fix)});
  };
  // The call's text is searched for names because a style written as a plain number works without
  // the constants. The search comes last, so the code is only lexed when the cheaper tests hold.
  if (libreOffice && !dialect.VbaSupport && call.Language != Dialect::LibreOffice &&
      NamesStyleConstant(CallText(file, inFile), Dialect::Vb6)) {
    add(CallProblem::VbConstantsInLibreOffice,
        "VB's constants are empty in LibreOffice Basic without Option VBASupport 1, so this box "
        "shows no icon and only OK (or stops the macro under Option Explicit).",
        CallFix{"Convert to LibreOffice Basic", Dialect::LibreOffice, {}});
  }
  if (!libreOffice && call.Language == Dialect::LibreOffice) {
    add(CallProblem::MbConstantsInVb,
        "LibreOffice's MB_ constants are empty in VBA, so this box shows no icon and only OK.",
        CallFix{"Convert to VBA", Dialect::Vb6, {}});
  }
  const std::size_t length = CharacterCount(call.Settings.MessageText);
  // The length means something only if the message's value is known, not when it is an expression
  // still to be worked out. A message of 1024 characters passes; 1025 is reported.
  if (!libreOffice && call.Sources.Message.ValueKnown && length > kMostShownMessage) {
    add(CallProblem::LongMessage,
        "The message is " + std::to_string(length) +
            " characters long; VB's box shows only about "
            "the first " +
            std::to_string(kMostShownMessage) + ".",
        std::nullopt);
  }
  if (libreOffice && HasHelp(call)) {
    add(CallProblem::HelpInLibreOffice,
        "LibreOffice Basic's MsgBox ignores the help file and help context.",
        CallFix{"Leave out the help file and context", Dialect::LibreOffice, {}});
  }
  // The style divided by the step gives the button counted from zero: 512 / 256 = 2, the third.
  // With a set of two buttons and no help, 2 >= 2 holds and the warning is given.
  const auto defaultButton =
      static_cast<std::size_t>(call.Settings.DefaultButtonStyle / kDefaultButtonStep);
  const std::size_t buttons = ButtonCount(call.Settings);
  // The upper bound keeps both word lists in range: the default is below 4 here, and the number of
  // buttons is no greater than the default.
  if (defaultButton >= buttons && defaultButton < kOrdinals.size()) {
    // No language is given, so the call stays in its own dialect and just its default button
    // changes.
    SettingsChange first;
    first.DefaultButton = 0;
    add(CallProblem::DefaultBeyondButtons,
        "The default button is the " + std::string(kOrdinals[defaultButton]) +
            ", but the box has " + std::string(kCounts[buttons]) +
            (buttons == 1 ? " button" : " buttons") + ", so the first is the default.",
        CallFix{"Make the first button the default", std::nullopt, std::move(first)});
  }
}

std::vector<CallDiagnostic> DiagnoseCalls(const SourceFile& file, const DocumentDialect& dialect) {
  std::vector<CallDiagnostic> found;
  for (std::size_t i = 0; i < file.Calls().size(); ++i) {
    DiagnoseCall(file, i, dialect, found);
  }
  return found;
}

}  // namespace tarvix::lsp
