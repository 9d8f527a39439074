#include "Statement.h"

#include <array>
#include <optional>

#include "BuilderSettings.h"
#include "NumberText.h"
#include "StyleTables.h"
#include "Windows1252.h"

namespace tarvix {
namespace {

constexpr std::string_view kKeyword = "MsgBox ";
constexpr std::string_view kSeparator = " , ";
constexpr char kQuote = '"';
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';

// Only CR and the double quote are ever written as codes, and both are single bytes in UTF-8,
// so the scan can stay byte-wise: UTF-8 continuation bytes never equal either of them.
void AppendCharacterTerm(std::string& out, char character) {
  out += "+chr(";
  out += NumberWithSignPlace(*Windows1252Code(static_cast<unsigned char>(character)));
  out += ')';
}

// A text that is not empty must never leave its argument blank, or the statement would not
// parse; an expression of line feeds alone therefore stands as the empty literal.
std::string StringArgument(std::string_view text) {
  std::string expression = BuildMessageExpression(text);
  return expression.empty() ? std::string(2, kQuote) : expression;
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

std::string BuildMessageExpression(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 2);
  bool openQuote = false;
  bool afterTerm = false;
  for (char character : text) {
    if (character == kLineFeed) {
      continue;
    }
    if (character == kCarriageReturn || character == kQuote) {
      if (openQuote) {
        out += kQuote;
        openQuote = false;
      }
      AppendCharacterTerm(out, character);
      afterTerm = true;
      continue;
    }
    if (!openQuote) {
      if (afterTerm) {
        out += '+';
        afterTerm = false;
      }
      out += kQuote;
      openQuote = true;
    }
    out += character;
  }
  if (openQuote) {
    out += kQuote;
  }
  return out;
}

StatementResult BuildMsgBoxStatement(const BuilderSettings& settings) {
  if (settings.MessageText.empty()) {
    return {};
  }
  StatementResult result{StatementOutcome::Built, {}, false};
  std::string& text = result.StatementText;
  text += kKeyword;
  text += StringArgument(settings.MessageText);

  const std::string style = StyleSegment(settings);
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
    text += StringArgument(settings.TitleText);
  } else if (hasHelpFile) {
    text += kSeparator;
  }

  if (hasHelpFile) {
    text += kSeparator;
    text += StringArgument(settings.HelpFileText);
    text += kSeparator;
    text += settings.HelpContextText;
    result.HelpContextMissing = settings.HelpContextText.empty();
  }
  return result;
}

}  // namespace tarvix
