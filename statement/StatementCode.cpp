/*
 * Wraps a generated MsgBox call in the chosen Basic form and fits the lines to a length limit.
 * BuildMsgBoxCode drives the work: FormLines gets the call's text, AnswerCodeLines puts the answer
 * handling around it, and ContinueLongLines cuts what is too long. When a cut statement needs too
 * many continuations, texts move into variables and the call is made again from the settings with
 * the variables' names in their place. The functions share no changing state, so each result
 * depends on the arguments alone.
 */
#include "StatementCode.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <string>

#include "BuilderSettings.h"
#include "LineContinuation.h"
#include "StatementWords.h"
#include "StyleTables.h"

namespace tarvix {
namespace {

constexpr std::string_view kIndent = "    ";
constexpr std::string_view kMessageVariable = "Msg";
constexpr std::string_view kTitleVariable = "Title";
constexpr std::string_view kHelpFileVariable = "HelpFile";

// The names of the variables that the texts are built up in.
struct BuildUpNames {
  std::string Message;
  std::string Title;
  std::string HelpFile;
};

// For "Ask" the names are Ask, AskTitle and AskHelpFile, so two different prefixes do not declare
// the same variable twice.
BuildUpNames BuildUpNamesOf(std::string_view variable) {
  if (variable.empty()) {
    return {std::string(kMessageVariable), std::string(kTitleVariable),
            std::string(kHelpFileVariable)};
  }
  const std::string name(variable);
  return {name, name + std::string(kTitleVariable), name + std::string(kHelpFileVariable)};
}

// Statement has no entry, so no name leads to it. The array's order is the order that
// ResultFormNames reports.
constexpr std::array<std::pair<std::string_view, ResultForm>, 3> kFormNames{{
    {"if", ResultForm::If},
    {"select", ResultForm::Select},
    {"assign", ResultForm::Assign},
}};

// A number that no button set has falls back to the first row, so the callers still get buttons to
// name.
std::span<const WindowsButton> ButtonsOf(std::int32_t buttonSet) {
  const auto sets = ButtonSetOptions();
  const auto set = std::ranges::find(sets, buttonSet, &StyleOption::ItemNumber);
  return (set == sets.end() ? sets.front() : *set).Buttons;
}

std::string AnswerName(WindowsButton button, Dialect dialect) {
  return std::string(AnswerOf(button).Names.In(dialect));
}

// LibreOffice's MsgBox answers Esc with 0, not with Cancel, so its code takes 0 for Cancel.
bool EscAnswersZero(std::span<const WindowsButton> buttons, Dialect dialect) {
  return dialect == Dialect::LibreOffice &&
         std::ranges::find(buttons, WindowsButton::Cancel) != buttons.end();
}

// The lines of the form; the call's own line is the only one that can be long.
CodeResult FormLines(const BuilderSettings& settings, const CodeOptions& options,
                     const ArgumentCode& argumentCode) {
  const bool statement = options.Form == ResultForm::Statement;
  StatementResult call = BuildMsgBoxArguments(settings, options.Language,
                                              statement ? kMsgBoxKeyword : "MsgBox(", argumentCode);
  // The help flags are copied before the early return, so they reach the caller for an empty
  // message too.
  CodeResult code{call.Outcome, {}, call.HelpContextMissing, call.HelpFileLeftOut};
  if (call.Outcome == StatementOutcome::EmptyMessage) {
    return code;
  }
  std::string& text = call.StatementText;
  if (!statement) {
    // Closes the parenthesis that the "MsgBox(" prefix opened; the bare statement has none.
    text += ')';
  }
  code.Lines = AnswerCodeLines(std::move(text), settings.ButtonsStyle, options);
  return code;
}

}  // namespace

std::vector<std::string> AnswerCodeLines(std::string call, std::int32_t buttonSet,
                                         const CodeOptions& options) {
  const auto buttons = ButtonsOf(buttonSet);
  switch (options.Form) {
    case ResultForm::Statement:
      break;
    case ResultForm::If:
      // The first button is never Cancel, so LibreOffice's 0 for Esc misses the If as Cancel does.
      return {"If " + call + " = " + AnswerName(buttons.front(), options.Language) + " Then",
              std::string(kIndent), "End If"};
    case ResultForm::Select: {
      std::vector<std::string> lines = {"Select Case " + call};
      for (WindowsButton button : buttons) {
        std::string answers = AnswerName(button, options.Language);
        // An OK and Cancel set in LibreOffice thus gets Cancel's constant followed by ", 0" in one
        // Case, and Esc runs the same branch as the button.
        if (button == WindowsButton::Cancel && EscAnswersZero(buttons, options.Language)) {
          answers += ", " + std::to_string(LibreOfficeEscAnswer);
        }
        lines.push_back(std::string(kIndent) + "Case " + answers);
        // The empty body of the Case, indented one level deeper than the Case itself.
        lines.push_back(std::string(kIndent) + std::string(kIndent));
      }
      lines.push_back("End Select");
      return lines;
    }
    case ResultForm::Assign: {
      // VbMsgBoxResult is a type of VB6, so the other dialects declare a plain Integer.
      std::vector<std::string> lines = {options.Language == Dialect::Vb6
                                            ? "Dim Answer As VbMsgBoxResult"
                                            : "Dim Answer As Integer",
                                        "Answer = " + call};
      // Turns 0 into Cancel right after the call, so code that follows has to test for Cancel
      // only.
      if (EscAnswersZero(buttons, options.Language)) {
        lines.push_back("If Answer = " + std::to_string(LibreOfficeEscAnswer) +
                        " Then Answer = " + AnswerName(WindowsButton::Cancel, options.Language));
      }
      return lines;
    }
  }
  // Only the Statement form gets here; the call is the whole code.
  return {std::move(call)};
}

namespace {

// Every line continued where it is too long; false when one statement needs more continuations
// than VB reads.
bool ContinueLongLines(std::vector<std::string>& lines, std::size_t maxLine) {
  // The cut lines replace the old ones even when the result is false, so a caller that wants
  // another layout must build its lines afresh.
  std::vector<std::string> continued;
  bool withinLimit = true;
  for (std::string& line : lines) {
    if (CharacterCount(line) <= maxLine) {
      continued.push_back(std::move(line));
      continue;
    }
    std::vector<std::string> parts = ContinueLine(line, maxLine);
    // A statement in n parts has n - 1 continuations: three parts take two. One statement over the
    // limit makes the result false, but the remaining lines are still cut.
    withinLimit = withinLimit && parts.size() - 1 <= MostContinuations;
    continued.insert(continued.end(), std::make_move_iterator(parts.begin()),
                     std::make_move_iterator(parts.end()));
  }
  lines = std::move(continued);
  return withinLimit;
}

// A text built up in a variable, one assignment a line, each within the limit.
void AppendVariableLines(std::vector<std::string>& lines, std::string_view variable,
                         std::string_view text, const CodeOptions& options) {
  std::string expression = BuildMessageExpression(text, options.Language);
  // Line feeds are dropped from the expression, so even a text that is not empty can end up here;
  // the assignment still needs a value.
  if (expression.empty()) {
    expression = "\"\"";
  }
  const std::string name(variable);
  lines.push_back("Dim " + name + " As String");
  // An assignment opens with the value itself, never with a "+".
  std::string_view value = expression;
  if (value.starts_with('+')) {
    value.remove_prefix(1);
  }
  const std::string first = name + " = ";
  // For Msg the prefixes are "Msg = " and "Msg = Msg ", so a later line adds its piece to what the
  // variable already holds.
  const std::string next = first + name + " ";
  std::vector<std::string> assignments = PackCode(value, {first, next, ""}, options.MaxLine);
  lines.insert(lines.end(), std::make_move_iterator(assignments.begin()),
               std::make_move_iterator(assignments.end()));
}

}  // namespace

// The match is exact, so "If" with a capital finds nothing.
std::optional<ResultForm> ResultFormNamed(std::string_view name) {
  const auto found =
      std::ranges::find(kFormNames, name, &std::pair<std::string_view, ResultForm>::first);
  if (found == kFormNames.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::vector<std::string_view> ResultFormNames() {
  std::vector<std::string_view> names;
  for (const auto& [name, form] : kFormNames) {
    names.push_back(name);
  }
  return names;
}

// When one statement would need more continuations than VB reads, the message is built up
// first in a variable; when it still would, so are the title and the help file.
CodeResult BuildMsgBoxCode(const BuilderSettings& settings, const CodeOptions& options,
                           std::string_view variable) {
  CodeResult code = FormLines(settings, options, {});
  // The zero limit has to be tested before the cutting, because ContinueLongLines would take 0 as
  // a real limit and find every line with text too long.
  if (code.Outcome == StatementOutcome::EmptyMessage || options.MaxLine == 0 ||
      ContinueLongLines(code.Lines, options.MaxLine)) {
    return code;
  }
  // ArgumentCode keeps only views of these names, so they must live until the last FormLines call.
  const BuildUpNames names = BuildUpNamesOf(variable);
  std::vector<std::string> lines;
  AppendVariableLines(lines, names.Message, settings.MessageText, options);
  ArgumentCode variables{names.Message, std::nullopt, std::nullopt};
  // Built again from the settings, since the lines of the first attempt are already cut.
  code = FormLines(settings, options, variables);
  if (!ContinueLongLines(code.Lines, options.MaxLine)) {
    // A title given as code is written even when the text is empty, so an empty one must not get a
    // variable.
    if (!settings.TitleText.empty()) {
      AppendVariableLines(lines, names.Title, settings.TitleText, options);
      variables.Title = names.Title;
    }
    // LibreOffice's call leaves the help file out, so a variable for it would never be read.
    if (!settings.HelpFileText.empty() && options.Language != Dialect::LibreOffice) {
      AppendVariableLines(lines, names.HelpFile, settings.HelpFileText, options);
      variables.HelpFile = names.HelpFile;
    }
    code = FormLines(settings, options, variables);
    // The result is not needed: no further text can move into a variable, so these lines stand.
    ContinueLongLines(code.Lines, options.MaxLine);
  }
  // The assignments come first, because the call reads the variables.
  lines.insert(lines.end(), std::make_move_iterator(code.Lines.begin()),
               std::make_move_iterator(code.Lines.end()));
  code.Lines = std::move(lines);
  return code;
}

}  // namespace tarvix
