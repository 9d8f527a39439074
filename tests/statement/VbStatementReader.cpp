/*
 * Reads a statement from left to right through a string_view that shrinks as its parts are
 * consumed, so each step finds either the next separator or the end at the front. Message, title
 * and help file are evaluated as string expressions, while style and help context are kept as raw
 * text. Input that breaks the expected form gives nothing instead of a partial result.
 */
#include "VbStatementReader.h"

#include <charconv>

namespace tarvix::testing {
namespace {

constexpr std::string_view kSeparator = " , ";

// Reads one expression from the front of `text`, leaving the rest there.
std::optional<std::string> TakeExpression(std::string_view& text) {
  std::string value;
  bool first = true;
  while (true) {
    // The first term may have a leading plus, and each later term needs one: `"a"+chr( 66)` gives
    // aB.
    const bool plus = text.starts_with('+');
    if (plus) {
      text.remove_prefix(1);
    } else if (!first) {
      return value;  // the expression ended
    }
    if (text.starts_with('"')) {
      // The first quote closes the literal, as doubled quotes are not an escape here. After
      // `"a""b"` the value is a, and the leftover `"b"` makes the caller reject the text.
      const auto close = text.find('"', 1);
      if (close == std::string_view::npos) {
        return std::nullopt;
      }
      const auto literal = text.substr(1, close - 1);
      if (literal.find_first_of("\r\n") != std::string_view::npos) {
        return std::nullopt;  // a VB string literal cannot span lines
      }
      value += literal;
      text.remove_prefix(close + 1);
    } else if (text.starts_with("chr( ")) {
      text.remove_prefix(5);
      int code = 0;
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
      if (error != std::errc{} || end == text.data() || *end != ')' || code < 0 || code > 255) {
        return std::nullopt;
      }
      value += static_cast<char>(code);
      text.remove_prefix(end - text.data() + 1);
    } else {
      // A bare "+" with no term after it, or no term at all.
      return (plus || !first) ? std::nullopt : std::optional<std::string>{value};
    }
    first = false;
  }
}

bool TakeSeparator(std::string_view& text) {
  if (!text.starts_with(kSeparator)) {
    return false;
  }
  text.remove_prefix(kSeparator.size());
  return true;
}

}  // namespace

std::optional<std::string> EvaluateExpression(std::string_view expression) {
  auto value = TakeExpression(expression);
  // Text left over after the last term means that the whole was not one expression.
  return expression.empty() ? value : std::nullopt;
}

std::optional<ReadStatement> ReadMsgBoxStatement(std::string_view statement) {
  if (!statement.starts_with("MsgBox ")) {
    return std::nullopt;
  }
  statement.remove_prefix(7);
  if (statement.empty() || statement.starts_with(' ')) {
    return std::nullopt;  // the message argument must never be left out
  }
  ReadStatement read;
  auto message = TakeExpression(statement);
  if (!message) {
    return std::nullopt;
  }
  read.Message = *message;
  read.ArgumentCount = 1;
  if (statement.empty()) {
    return read;
  }
  if (!TakeSeparator(statement)) {
    return std::nullopt;
  }
  // Without another separator, styleEnd is npos and the style takes all the remaining text.
  const auto styleEnd = statement.find(kSeparator);
  read.Style = statement.substr(0, styleEnd);
  read.ArgumentCount = 2;
  statement.remove_prefix(styleEnd == std::string_view::npos ? statement.size() : styleEnd);
  // ArgumentCount grows only for arguments that are present, so it tells a blank title from a
  // missing one.
  for (std::string* field : {&read.Title, &read.HelpFile}) {
    if (statement.empty()) {
      return read;
    }
    if (!TakeSeparator(statement)) {
      return std::nullopt;
    }
    auto value = TakeExpression(statement);
    if (!value) {
      return std::nullopt;
    }
    *field = *value;
    ++read.ArgumentCount;
  }
  if (statement.empty()) {
    return read;
  }
  if (!TakeSeparator(statement)) {
    return std::nullopt;
  }
  read.HelpContext = statement;
  ++read.ArgumentCount;
  return read;
}

}  // namespace tarvix::testing
