/*
 * Holds variables in a map keyed by name, so a name occurs once and Entries lists them in name
 * order. Set and Unset change this copy alone, not the running process, and return the object so
 * that calls can be chained.
 */
#include "Environment.h"

#include <unistd.h>

namespace tarvix {

Environment Environment::Current() {
  Environment current;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const auto equals = text.find('=');
    // Text without an equals sign is left out, and `A=b=c` becomes the name A with the value
    // `b=c`.
    if (equals != std::string::npos) {
      current.variables_[text.substr(0, equals)] = text.substr(equals + 1);
    }
  }
  return current;
}

Environment& Environment::Set(const std::string& name, const std::string& value) {
  variables_[name] = value;
  return *this;
}

Environment& Environment::Unset(const std::string& name) {
  variables_.erase(name);
  return *this;
}

std::optional<std::string> Environment::Get(const std::string& name) const {
  const auto found = variables_.find(name);
  if (found == variables_.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::vector<std::string> Environment::Entries() const {
  std::vector<std::string> entries;
  entries.reserve(variables_.size());
  for (const auto& [name, value] : variables_) {
    entries.push_back(name + '=' + value);
  }
  return entries;
}

}  // namespace tarvix
