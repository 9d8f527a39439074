/*
 * Checks a command-line name against a fixed list and builds both the help text and the refusal
 * from that same list.
 */
#include "NamedChoice.h"

#include <algorithm>

// `names` must not be empty, as its first entry is the default; given_ reads names_, so names_
// must stay declared before it.
NamedChoice::NamedChoice(std::string option, std::vector<std::string_view> names)
    : option_(std::move(option)), names_(std::move(names)), given_(names_.front()) {}

std::string NamedChoice::HelpList() const {
  return Joined(" | ");
}

std::optional<std::size_t> NamedChoice::Row() const {
  const auto found = std::ranges::find(names_, given_);
  if (found == names_.end()) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(found - names_.begin());
}

std::string NamedChoice::Refusal() const {
  return "unknown " + option_ + " \"" + given_ + "\"; use one of: " + Joined(", ") + ".";
}

std::string NamedChoice::Joined(std::string_view separator) const {
  std::string list;
  for (std::string_view name : names_) {
    list += list.empty() ? "" : separator;
    list += name;
  }
  return list;
}
