#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvix {

/// The variables a child process is given, built from this process's own.
class Environment {
 public:
  /// This process's variables as they stand now.
  static Environment Current();

  Environment& Set(const std::string& name, const std::string& value);
  Environment& Unset(const std::string& name);
  std::optional<std::string> Get(const std::string& name) const;

  /// "NAME=value" texts, as exec takes them.
  std::vector<std::string> Entries() const;

 private:
  std::map<std::string, std::string> variables_;
};

}  // namespace tarvix
