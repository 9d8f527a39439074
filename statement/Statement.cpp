#include "Statement.h"

#include <array>
#include <optional>

#include "BuilderSettings.h"
#include "MessageExpression.h"
#include "StyleTables.h"

namespace tarvix {
namespace {

constexpr std::string_view kKeyword = "MsgBox ";
constexpr std::string_view kSeparator = " , ";
constexpr char kQuote = '"';

// A text that is not empty must never leave its argument blank, or the statement would not
// parse; an expression of line feeds alone therefore stands as the empty literal.
void AppendStringArgument(std::string& out, std::string_view text, std::size_t roomAfter = 0) {
  const std::size_t before = out.size();
  detail::AppendMessageExpression(out, text, roomAfter);
  if (out.size() == before) {
    out.append(2, kQuote);
  }
}

std::string StyleSegment(const BuilderSettings& settings) {
  const std::array<std::optional<std::string_view>, 4> names{
      IconConstantName(settings.IconStyle),
      ButtonSetConstantName(settings.ButtonsStyle),
      DefaultButtonConstantName(settings.DefaultButtonStyle),
      ModalityConstantName(settings.ModalityStyle),
  };
  std::string segment;
  for (const auto& name : names) {
    if (!name) {
      continue;
    }
    if (!segment.empty()) {
      segment += '+';
    }
    segment += *name;
  }
  return segment;
}

}  // namespace

StatementResult BuildMsgBoxStatement(const BuilderSettings& settings) {
  if (settings.MessageText.empty()) {
    return {};
  }
  StatementResult result{StatementOutcome::Built, {}, false};
  std::string& text = result.StatementText;
  const std::string style = StyleSegment(settings);
  // Every byte of a title or help file costs at most a chr term and the quotes around it.
  constexpr std::size_t kMostPerByte = 12;
  const std::size_t tail =
      style.size() + 5 * kSeparator.size() + 4 +
      kMostPerByte * (settings.TitleText.size() + settings.HelpFileText.size()) +
      settings.HelpContextText.size();
  text += kKeyword;
  AppendStringArgument(text, settings.MessageText, tail);

  const bool hasTitle = !settings.TitleText.empty();
  const bool hasHelpFile = !settings.HelpFileText.empty();
  // A trailing separator with nothing after it would not be valid VB.
  if (style.empty() && !hasTitle && !hasHelpFile) {
    return result;
  }
  text += kSeparator;
  text += style;

  if (hasTitle) {
    text += kSeparator;
    AppendStringArgument(text, settings.TitleText);
  } else if (hasHelpFile) {
    text += kSeparator;
  }

  if (hasHelpFile) {
    text += kSeparator;
    AppendStringArgument(text, settings.HelpFileText);
    text += kSeparator;
    text += settings.HelpContextText;
    result.HelpContextMissing = settings.HelpContextText.empty();
  }
  return result;
}

}  // namespace tarvix
