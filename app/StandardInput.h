#pragma once

#include <optional>
#include <string>

/// All of standard input without its one final line end, or nothing when it cannot be read,
/// with the system's reason in `failure`.
///
/// Read by hand rather than through std::cin, which takes a closed or unreadable input for an
/// empty one and would report "You have not entered a message." instead of the failure.
std::optional<std::string> ReadStandardInput(std::string& failure);
