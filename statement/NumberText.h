#pragma once

#include <cstdint>
#include <string>

namespace tarvix {

/// Decimal digits preceded by a blank when not negative, by a minus sign when negative.
std::string NumberWithSignPlace(std::int16_t number);

}  // namespace tarvix
