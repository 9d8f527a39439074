#include "NumberText.h"

namespace tarvix {

std::string NumberWithSignPlace(std::int16_t number) {
  // Widen first: negating -32768 in 16 bits would overflow.
  const int wide = number;
  return (wide < 0 ? "-" : " ") + std::to_string(wide < 0 ? -wide : wide);
}

}  // namespace tarvix
