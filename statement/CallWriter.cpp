#include "CallWriter.h"

namespace tarvix {

// Placeholder until the writer lands.
WrittenCall WriteMsgBoxCall(const ReadCall&, Dialect) {
  return {std::nullopt, "cannot be written yet", false};
}

}  // namespace tarvix
