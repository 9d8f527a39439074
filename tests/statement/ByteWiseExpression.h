#pragma once

#include <string>
#include <string_view>

namespace tarvix::testing {

/// The expression written the slow way, one byte at a time: every control character but tab and
/// LF, DEL and the quote as its own term, LF dropped. The writer, which scans blocks of bytes, is
/// checked against it wherever block edges, the end of the text or a growing output could go
/// wrong.
inline std::string ExpressionByteByByte(std::string_view text) {
  const auto isTerm = [](char c) {
    const auto code = static_cast<unsigned char>(c);
    return (code < 0x20 && c != '\t' && c != '\n') || code == 0x7F || c == '"';
  };
  std::string expression;
  bool inLiteral = false;
  for (const char c : text) {
    if (c == '\n') {
      continue;
    }
    if (isTerm(c)) {
      if (inLiteral) {
        expression += '"';
        inLiteral = false;
      }
      expression += "+chr( " + std::to_string(static_cast<unsigned char>(c)) + ")";
      continue;
    }
    if (!inLiteral) {
      expression += expression.empty() ? "\"" : "+\"";
      inLiteral = true;
    }
    expression += c;
  }
  if (inLiteral) {
    expression += '"';
  }
  return expression;
}

}  // namespace tarvix::testing
