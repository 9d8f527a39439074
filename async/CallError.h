#pragma once

#include <stdexcept>
#include <string>

namespace tarvix {

/// The failure of one step of a call over the bus. It ends the call, and goes back to the calling
/// client as the call's error: a D-Bus error name and one sentence for the user.
class CallError : public std::runtime_error {
 public:
  CallError(std::string name, const std::string& message);

  /// The D-Bus error name, for example the peer's own.
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace tarvix
