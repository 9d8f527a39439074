#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace tarvix {

/// The D-Bus error name of a call that used an empty object reference.
inline constexpr char kObjectNotSetError[] = "TarvixTool.Error.ObjectNotSet";

/// The D-Bus error name of a CreateInstance past the limit of live objects per client.
inline constexpr char kTooManyObjectsError[] = "TarvixTool.Error.TooManyObjects";

/// The failure of one step of an automation call. It ends the call, and goes back to the calling
/// client as the call's error: a D-Bus error name and one sentence for the user.
class AutomationError : public std::runtime_error {
 public:
  AutomationError(std::string name, const std::string& message);

  /// The error for an empty object reference, like Visual Basic's "Object variable not set".
  static AutomationError ObjectNotSet();

  /// The D-Bus error name, for example the host's own.
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

/// The object behind `reference`; an empty reference fails the step with ObjectNotSet.
template <class T>
T& Use(const std::shared_ptr<T>& reference) {
  if (!reference) {
    throw AutomationError::ObjectNotSet();
  }
  return *reference;
}

}  // namespace tarvix
