#include "CallScanner.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "LineContinuation.h"
#include "StyleEvaluator.h"
#include "StyleTables.h"
#include "TextEvaluator.h"

namespace tarvix::detail {
namespace {

constexpr std::size_t kArgumentCount = 5;
constexpr std::size_t kMessage = 0;
constexpr std::size_t kStyle = 1;
constexpr std::size_t kTitle = 2;
constexpr std::size_t kHelpFile = 3;
constexpr std::size_t kContext = 4;

// The names that MsgBox's arguments take, and how a person calls them, in the order of the
// arguments.
constexpr std::array<std::string_view, kArgumentCount> kNames{"Prompt", "Buttons", "Title",
                                                              "HelpFile", "Context"};
constexpr std::array<std::string_view, kArgumentCount> kSpokenNames{"message", "style", "title",
                                                                    "help file", "help context"};

// The parts of a style value, by the bits that each takes.
constexpr std::int64_t kIconBits = 0xF0;
constexpr std::int64_t kButtonBits = 0x0F;
constexpr std::int64_t kDefaultBits = 0xF00;
constexpr std::int64_t kModalityBits = 0x3000;
constexpr std::int64_t kLongest = 0x7FFFFFFF;

// Code on one line: each continuation, its line end and the next line's indentation dropped, as
// Tarvix's own continuations are undone. Within a logical line every line end is a continuation's.
std::string JoinedLines(std::string_view code) {
  std::string joined;
  std::size_t at = 0;
  while (at < code.size()) {
    const auto brk = code.find_first_of("\r\n", at);
    if (brk == std::string_view::npos) {
      joined.append(code.substr(at));
      break;
    }
    std::string_view before = code.substr(at, brk - at);
    before = before.substr(0, before.find_last_not_of(" \t") + 1);
    before.remove_suffix(before.ends_with('_') ? 1 : 0);
    before.remove_suffix(before.ends_with(' ') ? 1 : 0);
    joined.append(before);
    at = code.find_first_not_of(" \t\r\n", brk);
    at = at == std::string_view::npos ? code.size() : at;
  }
  return joined;
}

// An outcome and a call are copied from empty ones: made with no value, each is first zeroed
// whole, by a string instruction that is slow to start, and only then are its members set.
CallOutcome& NewOutcome(std::vector<CallOutcome>& calls) {
  static const CallOutcome kEmpty;
  return calls.emplace_back(kEmpty);
}

ReadCall& NewCall(CallOutcome& outcome) {
  static const ReadCall kEmpty;
  return outcome.Call.emplace(kEmpty);
}

bool Offers(std::span<const StyleOption> rows, std::int64_t value) {
  return std::ranges::any_of(rows,
                             [value](const StyleOption& row) { return row.ItemNumber == value; });
}

}  // namespace

CallScanner::CallScanner(std::string_view source)
    : source_(source), lexer_(source), places_(source) {}

std::vector<CallOutcome> CallScanner::ReadAll() {
  std::vector<CallOutcome> calls;
  while (NextLine()) {
    ReadLine(calls);
  }
  return calls;
}

bool CallScanner::NextLine() {
  if (ended_) {
    return false;
  }
  line_.clear();
  buildUp_.reset();
  lineBegin_ = nextLineBegin_;
  ended_ = lexer_.NextLine(line_, nextLineBegin_) == TokenKind::End;
  return true;
}

std::string_view CallScanner::TextOf(const BasicToken& token) const {
  return TokenText(source_, token);
}

std::string_view CallScanner::SourceOf(std::size_t first, std::size_t last) const {
  return source_.substr(line_[first].Begin, line_[last - 1].End - line_[first].Begin);
}

std::span<const BasicToken> CallScanner::Tokens(std::size_t first, std::size_t last) const {
  return std::span(line_.begin() + first, line_.begin() + last);
}

const VariableBuildUp& CallScanner::BuildUp() {
  if (!buildUp_) {
    buildUp_.emplace(source_, lineBegin_);
  }
  return *buildUp_;
}

void CallScanner::ReadLine(std::vector<CallOutcome>& calls) {
  bool statementStart = true;
  std::size_t at = 0;
  while (at < line_.size()) {
    if (const auto keyword = KeywordAt(at, statementStart)) {
      at = ReadCallAt(at, *keyword, statementStart, calls);
      statementStart = false;
      continue;
    }
    // A line number before a statement labels it.
    const bool label = at == 0 && line_[at].Kind == TokenKind::Number;
    statementStart =
        label || IsSymbol(at, ":") || IsKeyword(at, Keyword::Then) || IsKeyword(at, Keyword::Else);
    ++at;
  }
}

// The `MsgBox` word of a call that begins at `at`: `MsgBox` itself, or `VBA.MsgBox`.
std::optional<std::size_t> CallScanner::KeywordAt(std::size_t at, bool statementStart) const {
  std::size_t keyword = at;
  if (IsKeyword(at, Keyword::Vba) && IsSymbol(at + 1, ".") && IsKeyword(at + 2, Keyword::MsgBox)) {
    keyword = at + 2;
  } else if (!IsKeyword(at, Keyword::MsgBox)) {
    return std::nullopt;
  }
  // A `MsgBox` right after `Sub`, `Dim`, `As`, `GoTo`, ... is being declared, not called.
  if (at > 0 && (IsSymbol(at - 1, ".") || IsKeyword(at - 1, Keyword::Declaring) ||
                 IsKeyword(at - 1, Keyword::As))) {
    return std::nullopt;
  }
  // At a statement's start, `MsgBox = ...` gives a function named MsgBox its result; and
  // `MsgBox As ...` declares a parameter or a variable of that name.
  if ((statementStart && IsSymbol(keyword + 1, "=")) || IsKeyword(keyword + 1, Keyword::As)) {
    return std::nullopt;
  }
  return keyword;
}

std::size_t CallScanner::StatementEnd(std::size_t from) const {
  std::size_t at = from;
  while (at < line_.size() && !EndsStatement(line_[at])) {
    ++at;
  }
  return at;
}

std::optional<std::size_t> CallScanner::ClosingParenthesis(std::size_t open) const {
  std::size_t depth = 0;
  for (std::size_t at = open; at < line_.size(); ++at) {
    const BasicToken& token = line_[at];
    if (!token.Structural) {
      continue;
    }
    if (token.IsSymbol("(")) {
      ++depth;
    } else if (token.IsSymbol(")") && --depth == 0) {
      return at;
    } else if (token.IsSymbol(":")) {
      break;
    }
  }
  return std::nullopt;
}

std::size_t CallScanner::ReadCallAt(std::size_t at, std::size_t keyword, bool statementStart,
                                    std::vector<CallOutcome>& calls) {
  Shape shape;
  shape.Begin = line_[at].Begin;
  shape.WordEnd = line_[keyword].End;
  shape.Qualified = keyword != at;
  shape.FirstArgument = keyword + 1;
  shape.ToStatementEnd = true;
  if (IsSymbol(keyword + 1, "(")) {
    const auto close = ClosingParenthesis(keyword + 1);
    if (!close) {
      const std::size_t end = StatementEnd(keyword + 1);
      Refuse(NewOutcome(calls), {shape.Begin, line_[end - 1].End}, "call", line_[keyword + 1].Begin,
             "has no closing parenthesis on its line");
      return end;
    }
    // `MsgBox (a) & b` at a statement's start is the statement, with parentheses in its
    // first argument.
    if (!statementStart || *close + 1 == StatementEnd(*close + 1)) {
      shape.Form = statementStart ? CallForm::Statement : CallForm::Function;
      shape.FirstArgument = keyword + 2;
      shape.LastArgument = *close;
      shape.ToStatementEnd = false;
    }
  } else if (!statementStart) {
    Refuse(NewOutcome(calls), {shape.Begin, shape.WordEnd}, "call", shape.Begin,
           "is not followed by its arguments in parentheses");
    return keyword + 1;
  }
  // Read where it is kept, which saves moving its strings once more.
  ReadArguments(shape, NewOutcome(calls));
  return shape.ToStatementEnd ? shape.LastArgument : shape.LastArgument + 1;
}

void CallScanner::ReadArguments(Shape& shape, CallOutcome& outcome) {
  // A sixth argument is always refused, so the arguments after it need not be told apart.
  std::array<Argument, kArgumentCount + 1> split;
  std::size_t count = 0;
  // The statement's end is found as its arguments are split, which walks their tokens once.
  const std::size_t end = shape.ToStatementEnd ? line_.size() : shape.LastArgument;
  std::size_t at = shape.FirstArgument;
  const auto last = [&] { return at == end || (shape.ToStatementEnd && EndsStatement(line_[at])); };
  if (!last()) {
    std::size_t depth = 0;
    Argument* argument = &split[0];
    argument->Begin(at, line_[at].Begin);
    for (;; ++at) {
      if (at != end && !line_[at].Structural) {
        continue;
      }
      const bool ends = last();
      if (ends || (depth == 0 && line_[at].IsSymbol(","))) {
        argument->Last = at;
        argument->Open = depth != 0;
        if (argument->First < at) {
          argument->Offset = line_[argument->First].Begin;
        }
        ++count;
        if (ends || count == split.size()) {
          break;
        }
        argument = &split[count];
        argument->Begin(at + 1, line_[at].End);
        continue;
      }
      const BasicToken& token = line_[at];
      // A string that its line ends, or a parenthesis closed that was not opened, would swallow
      // whatever is written after the argument; outside parentheses either keyword would end the
      // call's statement once it is written back.
      bool flaw = false;
      if (token.IsSymbol("(")) {
        ++depth;
      } else if (token.IsSymbol(")")) {
        flaw = depth == 0;
        depth -= depth > 0 ? 1 : 0;
      } else if (token.IsSymbol(":=")) {
        // Only a name takes `:=`, and only as the argument's first word: `Title:= Title:="T"`
        // would be written back as a title named by its own value.
        flaw = depth == 0 &&
               (at != argument->First + 1 || line_[argument->First].Kind != TokenKind::Word);
      } else {
        flaw = !token.Closed || token.Is(Keyword::Then) || token.Is(Keyword::Else);
      }
      if (flaw && argument->Flaw == kNoFlaw) {
        argument->Flaw = at;
      }
    }
  }
  if (shape.ToStatementEnd) {
    shape.LastArgument = last() ? at : StatementEnd(at);
    shape.End = shape.LastArgument > shape.FirstArgument ? line_[shape.LastArgument - 1].End
                                                         : shape.WordEnd;
  } else {
    shape.End = line_[shape.LastArgument].End;
  }
  const SourceSpan span{shape.Begin, shape.End};
  const std::span<Argument> arguments = std::span(split).first(count);
  // Pointers into the split arguments, which are named in place: copying an argument just stored
  // field by field stalls.
  std::array<const Argument*, kArgumentCount> slots{};
  bool named = false;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    Argument& argument = arguments[index];
    std::size_t slot = index;
    if (argument.Last - argument.First >= 2 && line_[argument.First].Kind == TokenKind::Word &&
        IsSymbol(argument.First + 1, ":=")) {
      const std::string_view name = TextOf(line_[argument.First]);
      const auto found =
          std::ranges::find_if(kNames, [name](auto known) { return SameWord(known, name); });
      if (found == kNames.end()) {
        return Refuse(outcome, span, "call", argument.Offset,
                      "names an argument " + std::string(name) + ", which MsgBox has none of");
      }
      slot = static_cast<std::size_t>(found - kNames.begin());
      if (slots[slot]) {
        return Refuse(outcome, span, std::string(kSpokenNames[slot]), argument.Offset,
                      "is given twice");
      }
      argument.Name = argument.First;
      argument.First += 2;
      named = true;
    } else if (named) {
      return Refuse(outcome, span, "call", argument.Offset,
                    "has an argument without a name after a named one");
    } else if (index >= kArgumentCount) {
      return Refuse(outcome, span, "call", argument.Offset, "has more than five arguments");
    }
    if (argument.First < argument.Last || argument.Name) {
      slots[slot] = &argument;
    }
  }
  for (std::size_t slot = 0; slot < kArgumentCount; ++slot) {
    if (!slots[slot]) {
      continue;
    }
    if (const std::size_t flaw = slots[slot]->Flaw; flaw != kNoFlaw) {
      const BasicToken& token = line_[flaw];
      const std::string reason =
          !token.Closed                   ? "holds a string that is not closed on its line"
          : token.Kind == TokenKind::Word ? "holds the keyword " + std::string(TextOf(token))
          : token.IsSymbol(":=")          ? "holds a := that follows no name of its own"
                                          : "closes a parenthesis that it did not open";
      return Refuse(outcome, span, std::string(kSpokenNames[slot]), token.Begin, reason);
    }
    if (slots[slot]->Open) {
      return Refuse(outcome, span, std::string(kSpokenNames[slot]), slots[slot]->Offset,
                    "leaves a parenthesis open");
    }
    // Written back first, either would make the call an assignment to a function named MsgBox
    // or a declaration of that name.
    if (slots[slot]->First < slots[slot]->Last && line_[slots[slot]->First].IsSymbol("=")) {
      return Refuse(outcome, span, std::string(kSpokenNames[slot]), line_[slots[slot]->First].Begin,
                    "begins with an equals sign");
    }
    if (IsKeyword(slots[slot]->First, Keyword::As) && slots[slot]->First < slots[slot]->Last) {
      return Refuse(outcome, span, std::string(kSpokenNames[slot]), line_[slots[slot]->First].Begin,
                    "begins with the keyword As");
    }
    // Written back, a lone `_` at the end would carry the call on to the line after it.
    if (slots[slot]->First < slots[slot]->Last && TextOf(line_[slots[slot]->Last - 1]) == "_") {
      return Refuse(outcome, span, std::string(kSpokenNames[slot]),
                    line_[slots[slot]->Last - 1].Begin, "ends in a lone _");
    }
  }
  if (!slots[kMessage] || slots[kMessage]->First == slots[kMessage]->Last) {
    const std::size_t offset = slots[kMessage]     ? slots[kMessage]->Offset
                               : arguments.empty() ? shape.Begin
                                                   : arguments.front().Offset;
    return Refuse(outcome, span, "message", offset, "is left out");
  }
  outcome.Span = span;
  ReadCall& call = NewCall(outcome);
  call.Form = shape.Form;
  call.Qualified = shape.Qualified;
  call.Span = span;
  ReadText(slots[kMessage], call.Settings.MessageText, call.Sources.Message);
  if (std::optional<ReadRefusal> refusal = ReadStyle(slots[kStyle], call)) {
    outcome.Call.reset();
    outcome.Refusal = std::move(refusal);
    Place(outcome);
    return;
  }
  ReadText(slots[kTitle], call.Settings.TitleText, call.Sources.Title);
  ReadText(slots[kHelpFile], call.Settings.HelpFileText, call.Sources.HelpFile);
  const auto& context = slots[kContext];
  const bool helpFile = slots[kHelpFile] && slots[kHelpFile]->First < slots[kHelpFile]->Last;
  if (context && context->First < context->Last && !helpFile) {
    // MsgBox takes a help context only with the file it belongs to.
    outcome.Call.reset();
    outcome.Refusal =
        ReadRefusal{"help context", context->Offset, {}, "is given without a help file"};
    Place(outcome);
    return;
  }
  if (context && context->First < context->Last) {
    call.Settings.HelpContextText = JoinedLines(SourceOf(context->First, context->Last));
  }
  Place(outcome);
}

// A text that is not constant is kept as code; a text is never refused.
void CallScanner::ReadText(const Argument* argument, std::string& text, ArgumentSource& source) {
  text.clear();
  source = {};
  if (!argument || argument->First == argument->Last) {
    return;
  }
  const auto tokens = Tokens(argument->First, argument->Last);
  if (TextEvaluator(source_, tokens).Evaluate(TextEvaluator::Breaks::AsTheBuilderHolds, text)) {
    return;
  }
  source.Code = std::string(SourceOf(argument->First, argument->Last));
  source.ValueKnown = false;
  if (tokens.size() == 1 && tokens.front().Kind == TokenKind::Word) {
    if (auto value = BuildUp().ValueOf(*source.Code)) {
      text = std::move(*value);
      source.ValueKnown = true;
    }
  }
}

std::optional<ReadRefusal> CallScanner::ReadStyle(const Argument* argument, ReadCall& call) {
  if (!argument || argument->First == argument->Last) {
    return std::nullopt;
  }
  const StyleSum sum = StyleEvaluator(source_, Tokens(argument->First, argument->Last)).Evaluate();
  const std::size_t offset = line_[argument->First].Begin;
  auto refuse = [&](std::string reason) {
    return std::optional<ReadRefusal>(ReadRefusal{"style", offset, {}, std::move(reason)});
  };
  if (sum.Refusal) {
    return refuse(*sum.Refusal);
  }
  const std::int64_t value = sum.Value;
  auto refuseValue = [&](std::string_view what) {
    return refuse("adds up to " + std::to_string(value) + ", which " + std::string(what));
  };
  if (value < 0 || value > kLongest) {
    return refuseValue("is no style");
  }
  const std::int64_t icon = value & kIconBits;
  const bool iconKnown = std::ranges::any_of(
      IconOptions(), [icon](const IconOption& row) { return row.Value == icon; });
  if (!iconKnown) {
    return refuseValue("is no icon");
  }
  if (!Offers(ButtonSetOptions(), value & kButtonBits)) {
    return refuseValue("is no set of buttons");
  }
  // Each dialect's default buttons are looked up in the table once.
  static const std::span<const StyleOption> kVb6Defaults = DefaultButtonOptions(Dialect::Vb6);
  static const std::span<const StyleOption> kVb4Defaults = DefaultButtonOptions(Dialect::Vb4);
  if (!Offers(kVb6Defaults, value & kDefaultBits)) {
    return refuseValue("is no default button");
  }
  if (!Offers(ModalityOptions(), value & kModalityBits)) {
    return refuseValue("is no modality");
  }
  std::int64_t flags = value & ~(kIconBits | kButtonBits | kDefaultBits | kModalityBits);
  for (const StyleOption& flag : FlagOptions()) {
    flags &= ~std::int64_t{flag.ItemNumber};
  }
  if (flags != 0) {
    return refuseValue("holds a flag that MsgBox has none of");
  }
  BuilderSettings& settings = call.Settings;
  settings.IconStyle = static_cast<std::int16_t>(icon);
  settings.ButtonsStyle = static_cast<std::int32_t>(value & kButtonBits);
  settings.DefaultButtonStyle = static_cast<std::int32_t>(value & kDefaultBits);
  settings.ModalityStyle = static_cast<std::int32_t>(value & kModalityBits);
  settings.FlagsStyle =
      static_cast<std::int32_t>(value & ~(kIconBits | kButtonBits | kDefaultBits | kModalityBits));
  const bool vb6Value =
      settings.FlagsStyle != 0 || !Offers(kVb4Defaults, settings.DefaultButtonStyle);
  call.Language = sum.NamesLibreOffice             ? Dialect::LibreOffice
                  : (sum.NamesVb6Only || vb6Value) ? Dialect::Vb6
                                                   : Dialect::Vb4;
  return std::nullopt;
}

void CallScanner::Refuse(CallOutcome& outcome, SourceSpan span, std::string argument,
                         std::size_t offset, std::string reason) {
  outcome.Span = span;
  outcome.Refusal = ReadRefusal{std::move(argument), offset, {}, std::move(reason)};
  Place(outcome);
}

// The refusals' places are asked for in the order they stand in the source.
void CallScanner::Place(CallOutcome& outcome) {
  if (outcome.Refusal) {
    outcome.Refusal->Place = places_.At(outcome.Refusal->Offset);
  }
}

}  // namespace tarvix::detail
