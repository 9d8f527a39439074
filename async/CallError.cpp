/*
 * Keeps the error name beside the message that std::runtime_error holds.
 */
#include "CallError.h"

#include <utility>

namespace tarvix {

CallError::CallError(std::string name, const std::string& message)
    : std::runtime_error(message), name_(std::move(name)) {}

}  // namespace tarvix
