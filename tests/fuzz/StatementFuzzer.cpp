// Feeds arbitrary settings to the generator and checks what every statement must satisfy: it is
// one line, it reads back as a statement, and each text evaluates to itself without line feeds;
// in every dialect, and continued within a line limit.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "BuilderSettings.h"
#include "Dialect.h"
#include "LineContinuation.h"
#include "ReadBack.h"
#include "Statement.h"
#include "StatementCode.h"
#include "StyleTables.h"
#include "StyleValue.h"
#include "Utf8Validation.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "statement fuzzer: %s\n", what);
    std::abort();
  }
}

// A context that the reader takes back as it was typed: a name or a sum, which neither ends the
// statement, nor is cut by a continuation, nor opens a comment.
bool PlainContext(std::string_view context) {
  const bool plainBytes = std::ranges::all_of(context, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ' ' || c == '+';
  });
  if (!plainBytes || context.starts_with(' ') || context.ends_with(' ')) {
    return false;
  }
  // An underscore is a name's only where a letter opens its run: after a blank (and the context
  // follows one) it continues the line, and after a number it stands alone, as in `2_`.
  for (std::size_t at = context.find('_'); at != std::string_view::npos;
       at = context.find('_', at + 1)) {
    std::size_t run = at;
    while (run > 0 && (std::isalnum(static_cast<unsigned char>(context[run - 1])) != 0 ||
                       context[run - 1] == '_')) {
      --run;
    }
    if (std::isalpha(static_cast<unsigned char>(context[run])) == 0) {
      return false;
    }
  }
  std::string lower(context);
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  const auto wordPart = [&lower](std::size_t at) {
    return std::isalnum(static_cast<unsigned char>(lower[at])) != 0;
  };
  for (std::string_view word : {"else", "then", "rem"}) {
    for (auto at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
      // A number ends where letters follow it, so the keyword of `0else` stands on its own.
      std::size_t run = at;
      while (run > 0 && wordPart(run - 1)) {
        --run;
      }
      const bool starts = run == at || std::isdigit(static_cast<unsigned char>(lower[run])) != 0;
      const std::size_t end = at + word.size();
      const bool ends = end == lower.size() || !wordPart(end);
      if (starts && ends) {
        return false;
      }
    }
  }
  return true;
}

// Splits off the text up to the next NUL, so one input carries all four texts.
std::string_view TakeField(std::string_view& data) {
  const auto end = data.find('\0');
  const auto field = data.substr(0, end);
  data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
  return field;
}

template <typename Options>
auto Pick(const Options& options, std::uint8_t selector) {
  return options[selector % options.size()].ItemNumber;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 4) {
    return 0;
  }
  std::string_view data(reinterpret_cast<const char*>(bytes), size);
  tarvix::BuilderSettings settings;
  settings.IconStyle = tarvix::IconOptions()[bytes[0] % tarvix::IconOptions().size()].Value;
  settings.ButtonsStyle = Pick(tarvix::ButtonSetOptions(), bytes[1]);
  settings.DefaultButtonStyle = Pick(tarvix::DefaultButtonOptions(), bytes[2]);
  settings.ModalityStyle = Pick(tarvix::ModalityOptions(), bytes[3]);
  data.remove_prefix(4);
  settings.MessageText = TakeField(data);
  settings.TitleText = TakeField(data);
  settings.HelpFileText = TakeField(data);
  settings.HelpContextText = TakeField(data);

  Check(tarvix::ComputeStyleValue(settings).Outcome == tarvix::StyleOutcome::Computed,
        "a table value overflowed the style");

  const tarvix::StatementResult result = tarvix::BuildMsgBoxStatement(settings);
  if (settings.MessageText.empty()) {
    Check(result.Outcome == tarvix::StatementOutcome::EmptyMessage, "empty message was built");
    Check(result.StatementText.empty() && !result.HelpContextMissing, "empty result not clear");
    return 0;
  }
  Check(result.Outcome == tarvix::StatementOutcome::Built, "message was not built");
  // The context is copied as typed, so only what comes before it must be free of line ends.
  const bool hasContext = !settings.HelpFileText.empty();
  const std::string_view before =
      std::string_view(result.StatementText)
          .substr(0,
                  result.StatementText.size() - (hasContext ? settings.HelpContextText.size() : 0));
  Check(before.find_first_of("\r\n") == std::string_view::npos, "statement spans lines");
  Check(result.HelpContextMissing == (hasContext && settings.HelpContextText.empty()),
        "help context flag is wrong");

  // The other dialects, chosen by the bits of the first byte that the icon does not use.
  const tarvix::Dialect dialect = tarvix::Dialects()[(bytes[0] / 8) % tarvix::Dialects().size()];
  const tarvix::StatementResult other = tarvix::BuildMsgBoxStatement(settings, dialect);
  if (dialect == tarvix::Dialect::LibreOffice) {
    Check(!other.StatementText.starts_with("MsgBox +"), "libreoffice statement opens with +");
    Check(other.HelpFileLeftOut == !settings.HelpFileText.empty(), "help file not left out");
    const auto read = tarvix::testing::ReadCallIn(other.StatementText);
    Check(read.has_value(), "libreoffice statement does not read back");
    Check(read->Settings.MessageText == tarvix::testing::AsReadBack(settings.MessageText),
          "libreoffice message does not read back");
    Check(read->Settings.TitleText == tarvix::testing::AsReadBack(settings.TitleText),
          "libreoffice title does not read back");
    Check(read->Settings.HelpFileText.empty() && read->Settings.HelpContextText.empty(),
          "libreoffice statement has help arguments");
  } else {
    Check(other.StatementText == result.StatementText, "vb6 differs from vb4 without its flags");
  }
  // Continued lines stay within the limit wherever every piece can be made to fit; a context
  // is copied as typed and may be one long piece. Lines are measured in characters, so only
  // texts that are UTF-8, as every way in makes them, have a length to keep.
  const std::size_t maxLine = 80 + bytes[1] % 64;
  const tarvix::CodeResult code =
      tarvix::BuildMsgBoxCode(settings, {dialect, tarvix::ResultForm::Statement, maxLine});
  const bool utf8 = !tarvix::FirstBadUtf8Byte(settings.MessageText) &&
                    !tarvix::FirstBadUtf8Byte(settings.TitleText) &&
                    !tarvix::FirstBadUtf8Byte(settings.HelpFileText);
  if (utf8 && settings.HelpContextText.size() < 20) {
    for (const std::string& line : code.Lines) {
      Check(tarvix::CharacterCount(line) <= maxLine, "a continued line is too long");
    }
  }

  if (!hasContext || PlainContext(settings.HelpContextText)) {
    const auto read = tarvix::testing::ReadCallIn(result.StatementText);
    Check(read.has_value(), "statement does not read back");
    Check(read->Settings.MessageText == tarvix::testing::AsReadBack(settings.MessageText),
          "message does not read back");
    Check(read->Settings.TitleText == tarvix::testing::AsReadBack(settings.TitleText),
          "title does not read back");
    Check(read->Settings.HelpFileText == tarvix::testing::AsReadBack(settings.HelpFileText),
          "help file does not read back");
    if (hasContext) {
      Check(read->Settings.HelpContextText == settings.HelpContextText,
            "context does not read back");
    }
  }
  return 0;
}
