#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BuilderSettings.h"
#include "Statement.h"
#include "StyleTables.h"
#include "StyleValue.h"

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

using NameTable = std::map<std::string, int>;

const NameTable kIconPositions{
    {"critical", 1}, {"question", 2}, {"exclamation", 3}, {"information", 4}, {"none", 5}};
const NameTable kButtonEntries{
    {"ok", 0},     {"ok-cancel", 1},   {"abort-retry-ignore", 2}, {"yes-no-cancel", 3},
    {"yes-no", 4}, {"retry-cancel", 5}};
const NameTable kDefaultButtonEntries{{"1", 0}, {"2", 1}, {"3", 2}};
const NameTable kModalityEntries{{"application", 0}, {"system", 1}};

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
struct NamedChoice {
  const char* option;
  const NameTable& names;
  std::string given;
  int* target;
};

std::string ChoiceList(const NameTable& names) {
  std::string list;
  for (const auto& [name, value] : names) {
    list += (list.empty() ? "" : ", ") + name;
  }
  return list;
}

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
  int iconPosition = tarvix::FirstIconPosition;
  int buttonsEntry = 0;
  int defaultEntry = 0;
  int modalityEntry = 0;
  bool printStyle = false;

  CLI::App cli{"Prints a Visual Basic MsgBox statement, as the Tarvix builder's \"Copy\" makes it.",
               "tarvix-statement"};
  cli.set_version_flag("--version", TARVIX_VERSION);
  auto* positional = cli.add_option("MESSAGE", message, "The message; \"-\" reads standard input");
  auto* messageFlag =
      cli.add_option("-m,--message", messageOption, "The message; \"-\" reads standard input");
  NamedChoice choices[] = {
      {"--icon", kIconPositions, "critical", &iconPosition},
      {"--buttons", kButtonEntries, "ok", &buttonsEntry},
      {"--default-button", kDefaultButtonEntries, "1", &defaultEntry},
      {"--modality", kModalityEntries, "application", &modalityEntry},
  };
  cli.add_option("-i,--icon", choices[0].given,
                 "critical | question | exclamation | information | none")
      ->capture_default_str();
  cli.add_option("-b,--buttons", choices[1].given,
                 "ok | ok-cancel | abort-retry-ignore | yes-no-cancel | yes-no | retry-cancel")
      ->capture_default_str();
  cli.add_option("-d,--default-button", choices[2].given, "1 | 2 | 3")->capture_default_str();
  cli.add_option("-M,--modality", choices[3].given, "application | system")->capture_default_str();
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

  for (const auto& choice : choices) {
    auto found = choice.names.find(choice.given);
    if (found == choice.names.end()) {
      return Fail("unknown " + std::string(choice.option) + " \"" + choice.given +
                  "\"; use one of: " + ChoiceList(choice.names) + ".");
    }
    *choice.target = found->second;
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
  settings.MessageText = WithCrLfLineBreaks(message);
  settings.TitleText = WithCrLfLineBreaks(settings.TitleText);
  settings.HelpFileText = WithCrLfLineBreaks(settings.HelpFileText);
  settings.IconStyle = *tarvix::IconValueAt(iconPosition);
  settings.ButtonsStyle = tarvix::ButtonSetOptions()[buttonsEntry].ItemNumber;
  settings.DefaultButtonStyle = tarvix::DefaultButtonOptions()[defaultEntry].ItemNumber;
  settings.ModalityStyle = tarvix::ModalityOptions()[modalityEntry].ItemNumber;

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
