#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// A command-line option that takes one of a few names.
///
/// Names are looked up here rather than by a CLI11 transformer, which would also let the bare
/// numbers through and word its refusal in a way that reads like an internal error.
class NamedChoice {
 public:
  /// The names of a style table's rows, in the table's order; the first is the default.
  template <typename Row>
  NamedChoice(std::string option, std::span<const Row> rows) : option_(std::move(option)) {
    for (const Row& row : rows) {
      names_.push_back(row.CommandLineName);
    }
    given_ = names_.front();
  }

  NamedChoice(std::string option, std::vector<std::string_view> names);

  /// Where CLI11 stores the name given.
  std::string& Given() { return given_; }
  const std::string& Given() const { return given_; }

  /// The names joined as the help lists them.
  std::string HelpList() const;

  /// The position of the given name, or nothing when it is none of them.
  std::optional<std::size_t> Row() const;

  /// The sentence that refuses a name that is none of them.
  std::string Refusal() const;

 private:
  std::string Joined(std::string_view separator) const;

  std::string option_;
  std::vector<std::string_view> names_;
  std::string given_;
};
