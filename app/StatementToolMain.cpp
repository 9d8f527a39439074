#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "BuilderSettings.h"
#include "LineContinuation.h"
#include "Statement.h"
#include "StatementCode.h"
#include "StyleTables.h"
#include "StyleValue.h"
#include "Utf8Validation.h"

namespace {

constexpr int kEmptyMessageStatus = 1;
constexpr int kBadInputStatus = 2;
constexpr int kReadFailureStatus = 3;
constexpr int kWriteFailureStatus = 4;
constexpr const char* kReadStandardInput = "-";
constexpr std::size_t kLeastMaxLine = 80;
constexpr std::string_view kEndOfOptions = "--";
// The help context is written without quotes, so these would end the argument, the line or the
// statement, or start a comment or a second statement.
constexpr std::string_view kContextBreakers = "\"':";

// Read by hand rather than through std::cin, which takes a closed or unreadable input for an
// empty one and would report "You have not entered a message." instead of the failure.
std::optional<std::string> ReadStandardInput(std::string& failure) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0) {
      break;
    }
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      failure = std::strerror(errno);
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  // `echo` adds one line end that the user did not mean as part of the message.
  if (text.ends_with("\r\n")) {
    text.resize(text.size() - 2);
  } else if (text.ends_with('\n')) {
    text.pop_back();
  }
  return text;
}

// A line break from a shell or a file is usually a bare LF; the builder's record holds CR LF.
std::string WithCrLfLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
      out += '\r';
    }
    out += text[i];
  }
  return out;
}

int Fail(const std::string& message, int status = kBadInputStatus) {
  std::cerr << "tarvix-statement: " << message << '\n';
  return status;
}

// Standard output is buffered, so a full disk or a closed descriptor shows only at the flush.
int Finish(int status) {
  if (!std::cout.flush()) {
    return Fail(std::string("cannot write to standard output: ") + std::strerror(errno) + ".",
                kWriteFailureStatus);
  }
  return status;
}

bool HoldsContextBreaker(std::string_view context) {
  return std::ranges::any_of(context, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || kContextBreakers.find(c) != std::string_view::npos;
  });
}

// Names are looked up here rather than by a CLI11 transformer, which would also let the bare
// numbers through and word its refusal in a way that reads like an internal error.
class NamedChoice {
 public:
  template <typename Row>
  NamedChoice(std::string option, std::span<const Row> rows) : option_(std::move(option)) {
    for (const Row& row : rows) {
      names_.push_back(row.CommandLineName);
    }
    given_ = names_.front();
  }

  NamedChoice(std::string option, std::vector<std::string_view> names)
      : option_(std::move(option)), names_(std::move(names)), given_(names_.front()) {}

  std::string& Given() { return given_; }

  /// The names joined as the help lists them.
  std::string HelpList() const { return Joined(" | "); }

  /// The row of the given name, or nothing after a sentence on standard error.
  std::optional<std::size_t> Row() const {
    const auto found = std::ranges::find(names_, given_);
    if (found == names_.end()) {
      Fail("unknown " + option_ + " \"" + given_ + "\"; use one of: " + Joined(", ") + ".");
      return std::nullopt;
    }
    return static_cast<std::size_t>(found - names_.begin());
  }

 private:
  std::string Joined(std::string_view separator) const {
    std::string list;
    for (std::string_view name : names_) {
      list += list.empty() ? "" : separator;
      list += name;
    }
    return list;
  }

  std::string option_;
  std::vector<std::string_view> names_;
  std::string given_;
};

// CLI11 reads "--title=" as "--title" and takes the next word as its value; an empty value after
// '=' is what the user meant, so it is split off into an argument of its own. After "--" every
// argument is message text and stays as it is.
std::vector<std::string> WithEmptyValuesSplit(const CLI::App& cli, int argc, char** argv) {
  const int endOfOptions = static_cast<int>(std::find(argv + 1, argv + argc, kEndOfOptions) - argv);
  std::vector<std::string> args;
  for (int i = argc - 1; i > 0; --i) {
    std::string arg = argv[i];
    const bool emptyValue =
        i < endOfOptions && arg.starts_with("--") && arg.find('=') == arg.size() - 1;
    if (emptyValue && cli.get_option_no_throw(arg.substr(0, arg.size() - 1)) != nullptr) {
      args.emplace_back();
      arg.pop_back();
    }
    args.push_back(std::move(arg));
  }
  return args;  // CLI11 takes the arguments in reverse order
}

// The sum of the VB6 flags whose options were given.
std::int32_t FlagsStyle(const std::vector<bool>& given) {
  std::int32_t sum = 0;
  for (std::size_t i = 0; i < given.size(); ++i) {
    sum += given[i] ? tarvix::FlagOptions()[i].ItemNumber : 0;
  }
  return sum;
}

std::vector<std::string_view> DialectNames() {
  std::vector<std::string_view> names;
  for (tarvix::Dialect dialect : tarvix::Dialects()) {
    names.push_back(tarvix::DialectName(dialect));
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  tarvix::BuilderSettings settings = tarvix::InitialBuilderSettings();
  std::string message = settings.MessageText;
  std::string messageOption;
  bool printStyle = false;
  std::size_t maxLine = 0;

  CLI::App cli{"Prints a Visual Basic MsgBox statement, as the Tarvix builder's \"Copy\" makes it.",
               "tarvix-statement"};
  cli.set_version_flag("--version", TARVIX_VERSION);
  auto* positional = cli.add_option("MESSAGE", message, "The message; \"-\" reads standard input");
  auto* messageFlag =
      cli.add_option("-m,--message", messageOption, "The message; \"-\" reads standard input");
  NamedChoice dialectChoice("--dialect", DialectNames());
  NamedChoice icon("--icon", tarvix::IconOptions());
  NamedChoice buttons("--buttons", tarvix::ButtonSetOptions());
  NamedChoice defaultButton("--default-button", tarvix::DefaultButtonOptions(tarvix::Dialect::Vb6));
  NamedChoice modality("--modality", tarvix::ModalityOptions());
  std::vector<std::string_view> forms = tarvix::ResultFormNames();
  forms.insert(forms.begin(), "statement");
  NamedChoice resultChoice("--result", forms);
  cli.add_option("--dialect", dialectChoice.Given(), dialectChoice.HelpList())
      ->capture_default_str();
  cli.add_option("-i,--icon", icon.Given(), icon.HelpList())->capture_default_str();
  cli.add_option("-b,--buttons", buttons.Given(), buttons.HelpList())->capture_default_str();
  cli.add_option("-d,--default-button", defaultButton.Given(),
                 defaultButton.HelpList() + " (4: vb6 only)")
      ->capture_default_str();
  cli.add_option("-M,--modality", modality.Given(), modality.HelpList())->capture_default_str();
  std::vector<bool> flagsGiven(tarvix::FlagOptions().size(), false);
  std::vector<CLI::Option*> flagOptions;
  for (std::size_t i = 0; i < flagsGiven.size(); ++i) {
    const tarvix::StyleOption& flag = tarvix::FlagOptions()[i];
    flagOptions.push_back(cli.add_flag_function(
        "--" + std::string(flag.CommandLineName),
        [&flagsGiven, i](std::int64_t) { flagsGiven[i] = true; },
        "Add " + std::string(flag.Names.In(tarvix::Dialect::Vb6)) + " (vb6 only)"));
  }
  auto* titleOption =
      cli.add_option("-t,--title", settings.TitleText, "The title; --title= for none")
          ->capture_default_str();
  (void)titleOption;
  auto* helpFileOption = cli.add_option("-f,--help-file", settings.HelpFileText,
                                        "The help file (not with libreoffice)");
  auto* contextOption = cli.add_option("-c,--context", settings.HelpContextText,
                                       "The help context (not with libreoffice)")
                            ->capture_default_str();
  cli.add_flag("-s,--style", printStyle, "Print the numeric style instead of the statement");
  cli.add_option("--result", resultChoice.Given(),
                 "Code that handles the answer: " + resultChoice.HelpList())
      ->capture_default_str();
  auto* maxLineOption = cli.add_option(
      "--max-line", maxLine, "Continue lines longer than N (at least 80) characters with \" _\"");
  maxLineOption->type_name("N");

  try {
    cli.parse(WithEmptyValuesSplit(cli, argc, argv));
  } catch (const CLI::Success& e) {
    return Finish(cli.exit(e));
  } catch (const CLI::ParseError& e) {
    return Fail(e.what());
  }

  const auto dialectRow = dialectChoice.Row();
  const auto iconRow = icon.Row();
  const auto buttonsRow = buttons.Row();
  const auto defaultRow = defaultButton.Row();
  const auto modalityRow = modality.Row();
  const auto resultRow = resultChoice.Row();
  if (!dialectRow || !iconRow || !buttonsRow || !defaultRow || !modalityRow || !resultRow) {
    return kBadInputStatus;
  }
  const tarvix::Dialect dialect = tarvix::Dialects()[*dialectRow];
  const tarvix::StyleOption& defaultEntry =
      tarvix::DefaultButtonOptions(tarvix::Dialect::Vb6)[*defaultRow];
  if (*defaultRow >= tarvix::DefaultButtonOptions(dialect).size()) {
    return Fail("--default-button " + defaultButton.Given() + " needs --dialect vb6.");
  }
  for (std::size_t i = 0; i < flagOptions.size(); ++i) {
    if (flagsGiven[i] && dialect != tarvix::Dialect::Vb6) {
      return Fail(flagOptions[i]->get_name() + " needs --dialect vb6.");
    }
  }
  if (dialect == tarvix::Dialect::LibreOffice &&
      (helpFileOption->count() > 0 || contextOption->count() > 0)) {
    return Fail(std::string(helpFileOption->count() > 0 ? "--help-file" : "--context") +
                " cannot be used with --dialect libreoffice, since LibreOffice Basic's MsgBox "
                "takes no help file or help context.");
  }
  if (maxLineOption->count() > 0 && maxLine < kLeastMaxLine) {
    return Fail("--max-line must be at least " + std::to_string(kLeastMaxLine) + ".");
  }
  if (positional->count() > 0 && messageFlag->count() > 0) {
    return Fail("give the message either as an argument or with --message, not both.");
  }
  if (messageFlag->count() > 0) {
    message = messageOption;
  }
  if (HoldsContextBreaker(settings.HelpContextText)) {
    return Fail(
        "the help context must not hold a double quote, a colon, an apostrophe or a control "
        "character.");
  }
  if (message == kReadStandardInput) {
    std::string failure;
    auto input = ReadStandardInput(failure);
    if (!input) {
      return Fail("cannot read the message from standard input: " + failure + ".",
                  kReadFailureStatus);
    }
    message = std::move(*input);
  }
  const std::pair<const char*, const std::string*> texts[] = {
      {"message", &message},
      {"title", &settings.TitleText},
      {"help file", &settings.HelpFileText},
      {"help context", &settings.HelpContextText},
  };
  for (const auto& [name, text] : texts) {
    if (const auto bad = tarvix::FirstBadUtf8Byte(*text)) {
      return Fail(std::string("the ") + name +
                  " is not valid UTF-8: the first bad byte is at offset " + std::to_string(*bad) +
                  ".");
    }
  }
  settings.MessageText = WithCrLfLineBreaks(message);
  settings.TitleText = WithCrLfLineBreaks(settings.TitleText);
  settings.HelpFileText = WithCrLfLineBreaks(settings.HelpFileText);
  settings.IconStyle = tarvix::IconOptions()[*iconRow].Value;
  settings.ButtonsStyle = tarvix::ButtonSetOptions()[*buttonsRow].ItemNumber;
  settings.DefaultButtonStyle = defaultEntry.ItemNumber;
  settings.ModalityStyle = tarvix::ModalityOptions()[*modalityRow].ItemNumber;
  settings.FlagsStyle = FlagsStyle(flagsGiven);

  if (printStyle) {
    // The tables' values always fit, so an overflow cannot come from the command line. VB6 forms
    // its style as a Long, the others as an Integer.
    if (dialect == tarvix::Dialect::Vb6) {
      std::cout << tarvix::ComputeLongStyleValue(settings).Value << '\n';
    } else {
      std::cout << tarvix::ComputeStyleValue(settings).Value << '\n';
    }
    return Finish(0);
  }

  tarvix::CodeOptions options;
  options.Language = dialect;
  options.Form = *resultRow == 0 ? tarvix::ResultForm::Statement
                                 : *tarvix::ResultFormNamed(resultChoice.Given());
  options.MaxLine = maxLine;
  const tarvix::CodeResult result = tarvix::BuildMsgBoxCode(settings, options);
  if (result.Outcome == tarvix::StatementOutcome::EmptyMessage) {
    std::cerr << "You have not entered a message.\n";
    return kEmptyMessageStatus;
  }
  bool tooLong = false;
  for (const std::string& line : result.Lines) {
    std::cout << line << '\n';
    tooLong = tooLong || tarvix::CharacterCount(line) > tarvix::VbMostLineLength;
  }
  const int status = Finish(0);
  if (status != 0) {
    return status;
  }
  if (result.HelpContextMissing) {
    std::cerr << "You need to enter a help context.\n";
  }
  if (tooLong) {
    std::cerr << "tarvix-statement: Visual Basic reads at most 1023 characters on a line; "
                 "--max-line 1023 splits the statement.\n";
  }
  return status;
}
