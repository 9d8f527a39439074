#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::detail {

/// The text variables that the lines just before a line build up from constant text, as Tarvix
/// writes them when one statement would need too many continuations:
///
///   Dim Msg As String
///   Msg = "first part"+chr( 13)
///   Msg = Msg +"second part"
///
/// Only the run of such lines (and `Dim Answer As ...`) directly before the line is read.
class VariableBuildUp {
 public:
  /// The build-ups on the lines that end just before `lineBegin`, the first byte of a line.
  VariableBuildUp(std::string_view source, std::size_t lineBegin);

  /// The text that `name` holds, with CR LF line breaks; nothing when the lines do not build it.
  std::optional<std::string> ValueOf(std::string_view name) const;

 private:
  struct Variable {
    std::string Name;
    std::string Value;
    bool Assigned = false;
  };
  std::vector<Variable> variables_;
};

}  // namespace tarvix::detail
