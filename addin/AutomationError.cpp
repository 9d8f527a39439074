/*
 * Pairs the message that std::runtime_error keeps with a D-Bus error name, and builds the
 * ready-made error for empty references.
 */
#include "AutomationError.h"

#include <utility>

namespace tarvix {

AutomationError::AutomationError(std::string name, const std::string& message)
    : std::runtime_error(message), name_(std::move(name)) {}

AutomationError AutomationError::ObjectNotSet() {
  return {kObjectNotSetError,
          "Object variable not set: the add-in is not connected to that object."};
}

}  // namespace tarvix
