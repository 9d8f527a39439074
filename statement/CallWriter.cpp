#include "CallWriter.h"

#include "Statement.h"
#include "StyleTables.h"

namespace tarvix {
namespace {

std::string_view DialectTitle(Dialect dialect) {
  switch (dialect) {
    case Dialect::Vb4:
      return "VB4";
    case Dialect::Vb6:
      return "VB6";
    case Dialect::LibreOffice:
      return "LibreOffice Basic";
  }
  return "";
}

std::optional<std::string_view> CodeOf(const ArgumentSource& source) {
  if (!source.Code) {
    return std::nullopt;
  }
  return *source.Code;
}

// What of the style `dialect` has no constant for, as the start of the refusal.
std::optional<std::string> MissingConstant(const BuilderSettings& settings, Dialect dialect) {
  if (settings.DefaultButtonStyle != 0 &&
      !ConstantNameIn(DefaultButtonOptions(dialect), settings.DefaultButtonStyle, dialect)) {
    return "has the fourth default button";
  }
  for (const StyleOption& flag : FlagOptions()) {
    if ((settings.FlagsStyle & flag.ItemNumber) != 0 && flag.Names.In(dialect).empty()) {
      return "has the flag " + std::string(flag.Names.In(Dialect::Vb6));
    }
  }
  return std::nullopt;
}

}  // namespace

WrittenCall WriteMsgBoxCall(const ReadCall& call, Dialect dialect) {
  WrittenCall written;
  if (auto missing = MissingConstant(call.Settings, dialect)) {
    written.Refusal =
        *missing + ", which " + std::string(DialectTitle(dialect)) + " has no constant for";
    return written;
  }
  ArgumentCode code{CodeOf(call.Sources.Message), CodeOf(call.Sources.Title),
                    CodeOf(call.Sources.HelpFile)};
  // The call stands already, so an empty message is written rather than the call dropped.
  if (!code.Message && call.Settings.MessageText.empty()) {
    code.Message = "\"\"";
  }
  // A statement whose message opens with a parenthesis is written with the call's own
  // parentheses around its arguments, or they would be read as the call's.
  const bool function =
      call.Form == CallForm::Function || (code.Message && code.Message->starts_with('('));
  std::string prefix = call.Qualified && dialect != Dialect::LibreOffice ? "VBA." : "";
  prefix += function ? "MsgBox(" : "MsgBox ";
  StatementResult result = BuildMsgBoxArguments(call.Settings, dialect, prefix, code);
  if (function) {
    result.StatementText += ')';
  }
  written.Text = std::move(result.StatementText);
  written.HelpLeftOut = dialect == Dialect::LibreOffice &&
                        (result.HelpFileLeftOut || !call.Settings.HelpContextText.empty());
  return written;
}

}  // namespace tarvix
