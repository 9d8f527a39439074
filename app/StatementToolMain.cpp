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
#include "Statement.h"
#include "StyleTables.h"
#include "StyleValue.h"
#include "Utf8Validation.h"

namespace {

constexpr int kEmptyMessageStatus = 1;
constexpr int kBadInputStatus = 2;
constexpr int kReadFailureStatus = 3;
constexpr int kWriteFailureStatus = 4;
constexpr const char* kReadStandardInput = "-";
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

}  // namespace

int main(int argc, char** argv) {
  tarvix::BuilderSettings settings = tarvix::InitialBuilderSettings();
  std::string message = settings.MessageText;
  std::string messageOption;
  bool printStyle = false;

  CLI::App cli{"Prints a Visual Basic MsgBox statement, as the Tarvix builder's \"Copy\" makes it.",
               "tarvix-statement"};
  cli.set_version_flag("--version", TARVIX_VERSION);
  auto* positional = cli.add_option("MESSAGE", message, "The message; \"-\" reads standard input");
  auto* messageFlag =
      cli.add_option("-m,--message", messageOption, "The message; \"-\" reads standard input");
  NamedChoice icon("--icon", tarvix::IconOptions());
  NamedChoice buttons("--buttons", tarvix::ButtonSetOptions());
  NamedChoice defaultButton("--default-button", tarvix::DefaultButtonOptions());
  NamedChoice modality("--modality", tarvix::ModalityOptions());
  cli.add_option("-i,--icon", icon.Given(), icon.HelpList())->capture_default_str();
  cli.add_option("-b,--buttons", buttons.Given(), buttons.HelpList())->capture_default_str();
  cli.add_option("-d,--default-button", defaultButton.Given(), defaultButton.HelpList())
      ->capture_default_str();
  cli.add_option("-M,--modality", modality.Given(), modality.HelpList())->capture_default_str();
  cli.add_option("-t,--title", settings.TitleText, "The title; --title= for none")
      ->capture_default_str();
  cli.add_option("-f,--help-file", settings.HelpFileText, "The help file");
  cli.add_option("-c,--context", settings.HelpContextText, "The help context")
      ->capture_default_str();
  cli.add_flag("-s,--style", printStyle, "Print the numeric style instead of the statement");

  try {
    cli.parse(WithEmptyValuesSplit(cli, argc, argv));
  } catch (const CLI::Success& e) {
    return Finish(cli.exit(e));
  } catch (const CLI::ParseError& e) {
    return Fail(e.what());
  }

  const auto iconRow = icon.Row();
  const auto buttonsRow = buttons.Row();
  const auto defaultRow = defaultButton.Row();
  const auto modalityRow = modality.Row();
  if (!iconRow || !buttonsRow || !defaultRow || !modalityRow) {
    return kBadInputStatus;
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
  settings.DefaultButtonStyle = tarvix::DefaultButtonOptions()[*defaultRow].ItemNumber;
  settings.ModalityStyle = tarvix::ModalityOptions()[*modalityRow].ItemNumber;

  if (printStyle) {
    // The tables' values always fit, so an overflow cannot come from the command line.
    std::cout << tarvix::ComputeStyleValue(settings).Value << '\n';
    return Finish(0);
  }

  const tarvix::StatementResult result = tarvix::BuildMsgBoxStatement(settings);
  if (result.Outcome == tarvix::StatementOutcome::EmptyMessage) {
    std::cerr << "You have not entered a message.\n";
    return kEmptyMessageStatus;
  }
  std::cout << result.StatementText << '\n';
  const int status = Finish(0);
  if (status == 0 && result.HelpContextMissing) {
    std::cerr << "You need to enter a help context.\n";
  }
  return status;
}
