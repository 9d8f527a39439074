#include "Statement.h"

#include <array>
#include <optional>

#include "BuilderSettings.h"
#include "MessageExpression.h"
#include "StatementWords.h"
#include "StyleTables.h"

namespace tarvix {
namespace {

constexpr char kQuote = '"';

detail::LeadingTerm LeadingTermOf(Dialect dialect) {
  return dialect == Dialect::LibreOffice ? detail::LeadingTerm::Bare
                                         : detail::LeadingTerm::AfterPlus;
}

// A text that is not empty must never leave its argument blank, or the statement would not
// parse; an expression of line feeds alone therefore stands as the empty literal.
void AppendStringArgument(std::string& out, std::string_view text, Dialect dialect,
                          std::size_t roomAfter = 0) {
  const std::size_t before = out.size();
  detail::AppendMessageExpression(out, text, roomAfter, LeadingTermOf(dialect));
  if (out.size() == before) {
    out.append(2, kQuote);
  }
}

// The names of the style values that are not zero: icon, buttons, default button, modality and
// then VB6's flags in the order of their values.
std::string StyleSegment(const BuilderSettings& settings, Dialect dialect) {
  const std::array<std::optional<std::string_view>, 4> names = {
      IconConstantNameIn(settings.IconStyle, dialect),
      ConstantNameIn(ButtonSetOptions(), settings.ButtonsStyle, dialect),
      ConstantNameIn(DefaultButtonOptions(dialect), settings.DefaultButtonStyle, dialect),
      ConstantNameIn(ModalityOptions(), settings.ModalityStyle, dialect),
  };
  std::string segment;
  auto add = [&segment](std::string_view name) {
    if (!segment.empty()) {
      segment += '+';
    }
    segment += name;
  };
  for (const auto& name : names) {
    if (name) {
      add(*name);
    }
  }
  for (const StyleOption& flag : FlagOptions()) {
    if ((settings.FlagsStyle & flag.ItemNumber) != 0 && !flag.Names.In(dialect).empty()) {
      add(flag.Names.In(dialect));
    }
  }
  return segment;
}

}  // namespace

std::string BuildMessageExpression(std::string_view text, Dialect dialect) {
  std::string out;
  detail::AppendMessageExpression(out, text, 0, LeadingTermOf(dialect));
  return out;
}

StatementResult BuildMsgBoxArguments(const BuilderSettings& settings, Dialect dialect,
                                     std::string_view prefix, const ArgumentCode& code) {
  if (settings.MessageText.empty() && !code.Message) {
    return {};
  }
  StatementResult result{StatementOutcome::Built, {}, false};
  std::string& text = result.StatementText;
  const std::string style = StyleSegment(settings, dialect);
  // LibreOffice Basic's MsgBox takes the message, the buttons and the title alone.
  const bool takesHelp = dialect != Dialect::LibreOffice;
  const bool hasTitle = !settings.TitleText.empty() || code.Title;
  const bool givesHelpFile = !settings.HelpFileText.empty() || code.HelpFile;
  const bool hasHelpFile = takesHelp && givesHelpFile;
  result.HelpFileLeftOut = !takesHelp && givesHelpFile;
  // Every byte of a title or help file costs at most a chr term and the quotes around it.
  constexpr std::size_t kMostPerByte = 12;
  const std::size_t tail =
      style.size() + 5 * kArgumentSeparator.size() + 4 +
      kMostPerByte * (settings.TitleText.size() + settings.HelpFileText.size()) +
      settings.HelpContextText.size();
  text += prefix;
  if (code.Message) {
    text += *code.Message;
  } else {
    AppendStringArgument(text, settings.MessageText, dialect, tail);
  }

  // A trailing separator with nothing after it would not be valid VB.
  if (style.empty() && !hasTitle && !hasHelpFile) {
    return result;
  }
  text += kArgumentSeparator;
  text += style;

  if (hasTitle) {
    text += kArgumentSeparator;
    if (code.Title) {
      text += *code.Title;
    } else {
      AppendStringArgument(text, settings.TitleText, dialect);
    }
  } else if (hasHelpFile) {
    text += kArgumentSeparator;
  }

  if (hasHelpFile) {
    text += kArgumentSeparator;
    if (code.HelpFile) {
      text += *code.HelpFile;
    } else {
      AppendStringArgument(text, settings.HelpFileText, dialect);
    }
    text += kArgumentSeparator;
    text += settings.HelpContextText;
    result.HelpContextMissing = settings.HelpContextText.empty();
  }
  return result;
}

StatementResult BuildMsgBoxStatement(const BuilderSettings& settings, Dialect dialect) {
  return BuildMsgBoxArguments(settings, dialect, kMsgBoxKeyword);
}

}  // namespace tarvix
