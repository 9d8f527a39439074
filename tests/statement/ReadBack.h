#pragma once

// What the reader gives back for the code Tarvix writes, for the tests that check a statement
// against the texts it was built from.

#include <optional>
#include <string>
#include <string_view>

#include "CallReader.h"

namespace tarvix::testing {

/// A text as it comes back from the code Tarvix writes for it: line feeds are dropped, and each
/// CR left is a line break, which the reader gives as CR LF.
inline std::string AsReadBack(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\r') {
      out += "\r\n";
    } else if (c != '\n') {
      out += c;
    }
  }
  return out;
}

/// The one call that `code` holds, read; nothing when it holds none, more or a refused one.
inline std::optional<ReadCall> ReadCallIn(std::string_view code) {
  auto outcome = ReadOneMsgBoxCall(code);
  if (!outcome || !outcome->Call) {
    return std::nullopt;
  }
  return std::move(outcome->Call);
}

/// The constant text that a string expression stands for; nothing when it is not constant text.
/// An empty expression stands for the empty text.
inline std::optional<std::string> ReadExpression(std::string_view expression) {
  if (expression.empty()) {
    return std::string();
  }
  const auto call = ReadCallIn("MsgBox " + std::string(expression));
  if (!call || call->Sources.Message.Code) {
    return std::nullopt;
  }
  return call->Settings.MessageText;
}

}  // namespace tarvix::testing
