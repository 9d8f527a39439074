#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "BasicLexer.h"
#include "BuilderSettings.h"
#include "ExitStatus.h"
#include "LineContinuation.h"
#include "NamedChoice.h"
#include "RewriteCommand.h"
#include "StandardInput.h"
#include "Statement.h"
#include "StatementCode.h"
#include "StyleTables.h"
#include "StyleValue.h"
#include "Utf8Validation.h"

namespace {

constexpr const char* kReadStandardInput = "-";
constexpr std::size_t kLeastMaxLine = 80;
constexpr std::size_t kMostMaxLine = std::numeric_limits<std::size_t>::max();
constexpr std::string_view kEndOfOptions = "--";
// The VB6 flag that adds a button to the box.
constexpr std::string_view kHelpButtonFlag = "help-button";
// The help context is written without quotes, so these would end the argument, the line or the
// statement, or start a comment or a second statement; an `=` is what "-c=5" leaves in front of
// the value, and no help context holds one.
constexpr std::string_view kContextBreakers = "\"':=";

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

void Say(const std::string& message) {
  std::cerr << "tarvix-statement: " << message << '\n';
}

int Fail(const std::string& message, int status = kBadInputStatus) {
  Say(message);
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

// An underscore after a blank at the end of a line continues the statement onto the next line of
// wherever the code is pasted; the blank may be the one before the context. The other blanks,
// such as tab, are control characters and refused anyway.
bool EndsInContinuation(std::string_view context) {
  const std::size_t last = context.find_last_not_of(' ');
  return last != std::string_view::npos && context[last] == '_' &&
         (last == 0 || context[last - 1] == ' ');
}

bool CouldBreakOutOfTheStatement(std::string_view context) {
  return EndsInContinuation(context) || std::ranges::any_of(context, [](char c) {
           const auto byte = static_cast<unsigned char>(c);
           return byte < 0x20 || byte == 0x7F || kContextBreakers.find(c) != std::string_view::npos;
         });
}

// CLI11 reads a number with strtoull, which wraps "-1" round to the largest there is, takes one
// too large for 64 bits as that largest too, and reads "0x50" in hexadecimal; so N is read here,
// in decimal digits only.
std::optional<std::size_t> MaxLineOf(const std::string& text) {
  std::size_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || value < kLeastMaxLine) {
    return std::nullopt;
  }
  return value;
}

// The words that Basic keeps for itself, and those that the code around a built-up variable
// uses, which the variable's name would hide or clash with.
constexpr std::string_view kTakenWords[] = {
    "And",        "Answer",     "As",      "Boolean",  "ByRef",  "Byte",     "ByVal",
    "Call",       "Case",       "Chr",     "ChrW",     "Const",  "Currency", "Date",
    "Decimal",    "Declare",    "Dim",     "Do",       "Double", "Each",     "Else",
    "ElseIf",     "Empty",      "End",     "EndIf",    "Enum",   "Eqv",      "Erase",
    "Error",      "Event",      "Exit",    "False",    "For",    "Friend",   "Function",
    "Get",        "Global",     "GoSub",   "GoTo",     "If",     "Imp",      "Implements",
    "In",         "Integer",    "Is",      "Let",      "Like",   "Long",     "Loop",
    "LSet",       "Me",         "Mod",     "MsgBox",   "New",    "Next",     "Not",
    "Nothing",    "Null",       "Object",  "On",       "Option", "Optional", "Or",
    "ParamArray", "Preserve",   "Private", "Property", "Public", "ReDim",    "Rem",
    "Resume",     "Return",     "RSet",    "Select",   "Set",    "Single",   "Static",
    "Step",       "Stop",       "String",  "Sub",      "Then",   "To",       "True",
    "Type",       "TypeOf",     "Until",   "Variant",  "VBA",    "Wend",     "While",
    "With",       "WithEvents", "Xor",
};
// Basic reads a name of at most 255 characters, and the help file's variable is the longest.
constexpr std::size_t kMostNameLength = 255;
constexpr std::string_view kLongestSuffix = "HelpFile";

using tarvix::detail::SameWord;

// The constants that the style and the answers are written with.
bool IsConstantName(std::string_view name) {
  const auto named = [name](const tarvix::DialectNames& names) {
    return std::ranges::any_of(
        names.ByDialect, [name](std::string_view constant) { return SameWord(constant, name); });
  };
  for (const auto rows :
       {tarvix::ButtonSetOptions(), tarvix::DefaultButtonOptions(tarvix::Dialect::Vb6),
        tarvix::ModalityOptions(), tarvix::FlagOptions()}) {
    if (std::ranges::any_of(rows, named, &tarvix::StyleOption::Names)) {
      return true;
    }
  }
  return std::ranges::any_of(tarvix::IconOptions(), named, &tarvix::IconOption::Names) ||
         std::ranges::any_of(tarvix::AnswerOptions(), named, &tarvix::AnswerOption::Names);
}

// A letter, then letters, digits and underscores: a name that every dialect reads as a variable.
bool IsVariableName(std::string_view name) {
  const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  const auto namePart = [&letter](char c) {
    return letter(c) || std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '_';
  };
  return !name.empty() && name.size() + kLongestSuffix.size() <= kMostNameLength &&
         letter(name.front()) && std::ranges::all_of(name, namePart) &&
         std::ranges::none_of(kTakenWords,
                              [name](std::string_view word) { return SameWord(word, name); }) &&
         !IsConstantName(name);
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

std::vector<std::string_view> ResultNames() {
  std::vector<std::string_view> forms = tarvix::ResultFormNames();
  forms.insert(forms.begin(), "statement");
  return forms;
}

// Why the command refuses what it was given: its exit status and the sentence that says why.
struct Refusal {
  int status = kBadInputStatus;
  std::string message;
};

// The options that only --rewrite takes, and those that make no sense with it: each call is
// written where it stands, in its own form.
constexpr std::array<const char*, 3> kRewriteOnly = {"--all", "--in-place", "--json"};
constexpr std::array<const char*, 4> kNotWithRewrite = {"--result", "--style", "--max-line",
                                                        "--variable"};
// What --json prints is what was read, so nothing that changes it goes with it.
constexpr std::array<const char*, 14> kNotWithJson = {
    "--in-place", "--dialect",     "--icon",           "--buttons", "--default-button",
    "--modality", "--help-button", "--set-foreground", "--right",   "--rtl-reading",
    "--title",    "--help-file",   "--context",        "--message",
};

// What the command line gives, bound to the options that take it.
struct Given {
  tarvix::BuilderSettings settings = tarvix::InitialBuilderSettings();
  std::string message = settings.MessageText;
  std::string messageOption;
  std::string maxLineText;
  std::string variableName;
  bool printStyle = false;
  std::string rewriteFile;
  bool all = false;
  bool inPlace = false;
  bool json = false;
  NamedChoice dialect{"--dialect", DialectNames()};
  NamedChoice icon{"--icon", tarvix::IconOptions()};
  NamedChoice buttons{"--buttons", tarvix::ButtonSetOptions()};
  NamedChoice defaultButton{"--default-button", tarvix::DefaultButtonOptions(tarvix::Dialect::Vb6)};
  NamedChoice modality{"--modality", tarvix::ModalityOptions()};
  NamedChoice result{"--result", ResultNames()};
  std::vector<bool> flagsGiven = std::vector<bool>(tarvix::FlagOptions().size(), false);
  std::vector<CLI::Option*> flagOptions;
  CLI::Option* positional = nullptr;
  CLI::Option* messageFlag = nullptr;
  CLI::Option* helpFile = nullptr;
  CLI::Option* context = nullptr;
  CLI::Option* maxLine = nullptr;
  CLI::Option* variable = nullptr;
};

// What to print, once what was given has passed every check.
struct Request {
  tarvix::BuilderSettings settings;
  tarvix::CodeOptions code;
  std::string variable;
  bool printStyle = false;
  // The sentence that says the default button is none of the box's buttons; empty when it is one.
  std::string defaultButtonWarning;
};

void AddOptions(CLI::App& cli, Given& given) {
  cli.set_version_flag("--version", TARVIX_VERSION);
  given.positional =
      cli.add_option("MESSAGE", given.message, "The message; \"-\" reads standard input");
  given.messageFlag = cli.add_option("-m,--message", given.messageOption,
                                     "The message; \"-\" reads standard input");
  cli.add_option("--dialect", given.dialect.Given(), given.dialect.HelpList())
      ->capture_default_str();
  cli.add_option("-i,--icon", given.icon.Given(), given.icon.HelpList())->capture_default_str();
  cli.add_option("-b,--buttons", given.buttons.Given(), given.buttons.HelpList())
      ->capture_default_str();
  cli.add_option("-d,--default-button", given.defaultButton.Given(),
                 given.defaultButton.HelpList() + " (4: vb6 only)")
      ->capture_default_str();
  cli.add_option("-M,--modality", given.modality.Given(), given.modality.HelpList())
      ->capture_default_str();
  for (std::size_t i = 0; i < given.flagsGiven.size(); ++i) {
    const tarvix::StyleOption& flag = tarvix::FlagOptions()[i];
    given.flagOptions.push_back(cli.add_flag_function(
        "--" + std::string(flag.CommandLineName),
        [&given, i](std::int64_t) { given.flagsGiven[i] = true; },
        "Add " + std::string(flag.Names.In(tarvix::Dialect::Vb6)) + " (vb6 only)"));
  }
  cli.add_option("-t,--title", given.settings.TitleText, "The title; --title= for none")
      ->capture_default_str();
  given.helpFile = cli.add_option("-f,--help-file", given.settings.HelpFileText,
                                  "The help file (not with libreoffice)");
  given.context = cli.add_option("-c,--context", given.settings.HelpContextText,
                                 "The help context (not with libreoffice)")
                      ->capture_default_str();
  cli.add_flag("-s,--style", given.printStyle, "Print the numeric style instead of the statement");
  cli.add_option("--result", given.result.Given(),
                 "Code that handles the answer: " + given.result.HelpList())
      ->capture_default_str();
  given.maxLine =
      cli.add_option("--max-line", given.maxLineText,
                     "Continue lines longer than N (at least 80) characters with \" _\"");
  given.maxLine->type_name("N");
  given.variable =
      cli.add_option("--variable", given.variableName,
                     "With --max-line: build a long message up in NAME, NAMETitle, NAMEHelpFile");
  given.variable->type_name("NAME");
  cli.add_option("--rewrite", given.rewriteFile,
                 "Rewrite the MsgBox call in FILE (\"-\": standard input) and print it")
      ->type_name("FILE");
  cli.add_flag("--all", given.all, "With --rewrite: every call, not only the one");
  cli.add_flag("--in-place", given.inPlace, "With --rewrite: write the result back to FILE");
  cli.add_flag("--json", given.json, "With --rewrite: print the calls as read, as JSON");
  cli.footer(
      "Exit status: 0 done; 1 empty message; 2 bad input; 3 input cannot be read;\n"
      "4 output cannot be written; 5 a call cannot be rewritten, or the text holds none.");
}

// Every name given is one the option takes.
std::optional<Refusal> CheckNames(const Given& given) {
  for (const NamedChoice* choice : {&given.dialect, &given.icon, &given.buttons,
                                    &given.defaultButton, &given.modality, &given.result}) {
    if (!choice->Row()) {
      return Refusal{.message = choice->Refusal()};
    }
  }
  return std::nullopt;
}

// The dialect has what the options ask for.
std::optional<Refusal> CheckDialect(const Given& given) {
  const tarvix::Dialect dialect = tarvix::Dialects()[*given.dialect.Row()];
  if (*given.defaultButton.Row() >= tarvix::DefaultButtonOptions(dialect).size()) {
    return Refusal{.message =
                       "--default-button " + given.defaultButton.Given() + " needs --dialect vb6."};
  }
  for (std::size_t i = 0; i < given.flagOptions.size(); ++i) {
    if (given.flagsGiven[i] && dialect != tarvix::Dialect::Vb6) {
      return Refusal{.message = given.flagOptions[i]->get_name() + " needs --dialect vb6."};
    }
  }
  if (dialect == tarvix::Dialect::LibreOffice &&
      (given.helpFile->count() > 0 || given.context->count() > 0)) {
    return Refusal{.message =
                       std::string(given.helpFile->count() > 0 ? "--help-file" : "--context") +
                       " cannot be used with --dialect libreoffice, since LibreOffice "
                       "Basic's MsgBox takes no help file or help context."};
  }
  return std::nullopt;
}

// The other checks of the options among themselves, before any text is read.
std::optional<Refusal> CheckOptions(const Given& given) {
  if (given.maxLine->count() > 0 && !MaxLineOf(given.maxLineText)) {
    return Refusal{.message = "--max-line must be a whole number from " +
                              std::to_string(kLeastMaxLine) + " to " +
                              std::to_string(kMostMaxLine) + "."};
  }
  if (given.variable->count() > 0 && given.maxLine->count() == 0) {
    return Refusal{.message = "--variable needs --max-line."};
  }
  if (given.variable->count() > 0 && !IsVariableName(given.variableName)) {
    return Refusal{.message = "--variable \"" + given.variableName +
                              "\" is not a name for a variable: it must be a letter, then letters, "
                              "digits or underscores, at most " +
                              std::to_string(kMostNameLength - kLongestSuffix.size()) +
                              " in all, and no word that Basic or the code keeps."};
  }
  if (given.positional->count() > 0 && given.messageFlag->count() > 0) {
    return Refusal{.message =
                       "give the message either as an argument or with --message, not both."};
  }
  if (CouldBreakOutOfTheStatement(given.settings.HelpContextText)) {
    return Refusal{.message =
                       "the help context must not hold a double quote, a colon, an equals "
                       "sign, an apostrophe or a control character, nor end in a lone "
                       "underscore."};
  }
  return std::nullopt;
}

// The checks that --rewrite adds.
std::optional<Refusal> CheckRewrite(const CLI::App& cli, const Given& given) {
  for (const char* option : kNotWithRewrite) {
    if (cli.count(option) > 0) {
      return Refusal{.message = std::string(option) +
                                " cannot be used with --rewrite, which writes each call where it "
                                "stands, in its own form."};
    }
  }
  if (given.inPlace && given.rewriteFile == kReadStandardInput) {
    return Refusal{.message =
                       "--in-place cannot be used with standard input, which has no file "
                       "to write back to."};
  }
  if (given.json) {
    for (const char* option : kNotWithJson) {
      if (cli.count(option) > 0 ||
          (option == std::string_view("--message") && given.positional->count() > 0)) {
        return Refusal{.message = std::string(option) +
                                  " cannot be used with --json, which prints the calls as they "
                                  "are read."};
      }
    }
  }
  const bool messageFromInput =
      (given.messageFlag->count() > 0 ? given.messageOption : given.message) == kReadStandardInput;
  if (given.rewriteFile == kReadStandardInput && messageFromInput) {
    return Refusal{.message = "standard input cannot give both the file and the message."};
  }
  return std::nullopt;
}

// The message as given, from standard input when it is "-", and every text checked for UTF-8.
std::optional<Refusal> ReadTexts(Given& given) {
  if (given.messageFlag->count() > 0) {
    given.message = given.messageOption;
  }
  if (given.message == kReadStandardInput) {
    std::string failure;
    auto input = ReadStandardInput(failure);
    if (!input) {
      return Refusal{kReadFailureStatus,
                     "cannot read the message from standard input: " + failure + "."};
    }
    given.message = std::move(*input);
  }
  const std::pair<const char*, const std::string*> texts[] = {
      {"message", &given.message},
      {"title", &given.settings.TitleText},
      {"help file", &given.settings.HelpFileText},
      {"help context", &given.settings.HelpContextText},
  };
  for (const auto& [name, text] : texts) {
    if (const auto bad = tarvix::FirstBadUtf8Byte(*text)) {
      return Refusal{.message = std::string("the ") + name +
                                " is not valid UTF-8: the first bad byte is at offset " +
                                std::to_string(*bad) + "."};
    }
  }
  return std::nullopt;
}

// Windows ignores a default button that the box lacks, so the code is still written as asked,
// with a word of warning; the Help button that VB6's flag adds is the box's last.
std::string DefaultButtonWarning(const Given& given) {
  const auto flags = tarvix::FlagOptions();
  const auto helpFlag =
      std::ranges::find(flags, kHelpButtonFlag, &tarvix::StyleOption::CommandLineName);
  const bool helpButton = given.flagsGiven[helpFlag - flags.begin()];
  const std::size_t buttons =
      tarvix::ButtonSetOptions()[*given.buttons.Row()].Buttons.size() + (helpButton ? 1 : 0);
  if (*given.defaultButton.Row() < buttons) {
    return {};
  }
  return "--buttons " + given.buttons.Given() + (helpButton ? " with --help-button" : "") +
         " has " + std::to_string(buttons) + (buttons == 1 ? " button" : " buttons") +
         ", so a message box ignores --default-button " + given.defaultButton.Given() + ".";
}

// What was given, checked, as the builder's record and the form of the code.
Request RequestOf(Given& given) {
  Request request;
  request.settings = given.settings;
  request.settings.MessageText = WithCrLfLineBreaks(given.message);
  request.settings.TitleText = WithCrLfLineBreaks(given.settings.TitleText);
  request.settings.HelpFileText = WithCrLfLineBreaks(given.settings.HelpFileText);
  request.settings.IconStyle = tarvix::IconOptions()[*given.icon.Row()].Value;
  request.settings.ButtonsStyle = tarvix::ButtonSetOptions()[*given.buttons.Row()].ItemNumber;
  request.settings.DefaultButtonStyle =
      tarvix::DefaultButtonOptions(tarvix::Dialect::Vb6)[*given.defaultButton.Row()].ItemNumber;
  request.settings.ModalityStyle = tarvix::ModalityOptions()[*given.modality.Row()].ItemNumber;
  request.settings.FlagsStyle = FlagsStyle(given.flagsGiven);
  request.code.Language = tarvix::Dialects()[*given.dialect.Row()];
  request.code.Form = *given.result.Row() == 0 ? tarvix::ResultForm::Statement
                                               : *tarvix::ResultFormNamed(given.result.Given());
  request.code.MaxLine = given.maxLine->count() > 0 ? *MaxLineOf(given.maxLineText) : 0;
  request.variable = given.variableName;
  request.printStyle = given.printStyle;
  request.defaultButtonWarning = DefaultButtonWarning(given);
  return request;
}

// What the options given change in each call; those not given change nothing.
SettingsChange ChangeOf(const CLI::App& cli, const Given& given,
                        const tarvix::BuilderSettings& settings) {
  const auto counted = [&cli](const char* option) { return cli.count(option) > 0; };
  SettingsChange change;
  if (given.positional->count() > 0 || given.messageFlag->count() > 0) {
    change.Message = settings.MessageText;
  }
  if (counted("--title")) {
    change.Title = settings.TitleText;
  }
  if (given.helpFile->count() > 0) {
    change.HelpFile = settings.HelpFileText;
  }
  if (given.context->count() > 0) {
    change.HelpContext = settings.HelpContextText;
  }
  if (counted("--icon")) {
    change.Icon = settings.IconStyle;
  }
  if (counted("--buttons")) {
    change.Buttons = settings.ButtonsStyle;
  }
  if (counted("--default-button")) {
    change.DefaultButton = settings.DefaultButtonStyle;
  }
  if (counted("--modality")) {
    change.Modality = settings.ModalityStyle;
  }
  change.Flags = settings.FlagsStyle;
  return change;
}

int Rewrite(const CLI::App& cli, Given& given) {
  const bool dialectGiven = cli.count("--dialect") > 0;
  // Without --dialect each call keeps its own, so what it lacks is found as the call is written.
  if (std::optional<Refusal> refusal = CheckNames(given);
      refusal || (refusal = CheckRewrite(cli, given)) ||
      (dialectGiven && (refusal = CheckDialect(given))) || (refusal = CheckOptions(given)) ||
      (refusal = ReadTexts(given))) {
    return Fail(refusal->message, refusal->status);
  }
  const Request request = RequestOf(given);
  RewriteRequest rewrite{
      .File = given.rewriteFile,
      .All = given.all,
      .InPlace = given.inPlace,
      .Json = given.json,
      .Language = dialectGiven ? std::optional(request.code.Language) : std::nullopt,
      .Change = ChangeOf(cli, given, request.settings),
  };
  const RewriteOutcome outcome = RunRewrite(rewrite);
  std::cout << outcome.Out;
  const int status = Finish(outcome.Status);
  for (const std::string& report : outcome.Reports) {
    std::cerr << report << '\n';
  }
  return outcome.Failure ? Fail(*outcome.Failure, status) : status;
}

int PrintStyle(const Request& request) {
  // The tables' values always fit, so an overflow cannot come from the command line. VB6 forms
  // its style as a Long, the others as an Integer.
  if (request.code.Language == tarvix::Dialect::Vb6) {
    std::cout << tarvix::ComputeLongStyleValue(request.settings).Value << '\n';
  } else {
    std::cout << tarvix::ComputeStyleValue(request.settings).Value << '\n';
  }
  const int status = Finish(0);
  if (status == 0 && !request.defaultButtonWarning.empty()) {
    Say(request.defaultButtonWarning);
  }
  return status;
}

int PrintCode(const Request& request) {
  const tarvix::CodeResult result =
      tarvix::BuildMsgBoxCode(request.settings, request.code, request.variable);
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
  if (!request.defaultButtonWarning.empty()) {
    Say(request.defaultButtonWarning);
  }
  if (tooLong) {
    std::cerr << "tarvix-statement: Visual Basic reads at most 1023 characters on a line; "
                 "--max-line 1023 splits the statement.\n";
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Given given;
  CLI::App cli{"Prints a Visual Basic MsgBox statement, as the Tarvix builder's \"Copy\" makes it.",
               "tarvix-statement"};
  AddOptions(cli, given);
  try {
    cli.parse(WithEmptyValuesSplit(cli, argc, argv));
  } catch (const CLI::Success& e) {
    return Finish(cli.exit(e));
  } catch (const CLI::ParseError& e) {
    return Fail(e.what());
  }
  if (cli.count("--rewrite") > 0) {
    return Rewrite(cli, given);
  }
  for (const char* option : kRewriteOnly) {
    if (cli.count(option) > 0) {
      return Fail(std::string(option) + " needs --rewrite.");
    }
  }
  if (std::optional<Refusal> refusal = CheckNames(given);
      refusal || (refusal = CheckDialect(given)) || (refusal = CheckOptions(given)) ||
      (refusal = ReadTexts(given))) {
    return Fail(refusal->message, refusal->status);
  }
  const Request request = RequestOf(given);
  return request.printStyle ? PrintStyle(request) : PrintCode(request);
}
