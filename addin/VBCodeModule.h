#pragma once

#include <cstdint>
#include <string>

#include "Async.h"

namespace tarvix {

/// The code of a module, as a code pane gives it. A failing call throws CallError where it is
/// awaited. Arguments are taken by value, because the call outlives the caller's expression.
class VBCodeModule {
 public:
  virtual ~VBCodeModule() = default;

  /// `VBExt.CodeModule.ReplaceText`: puts `text` (UTF-8) in place of the code from the start to
  /// just before the end, only while that place still holds `expected`, as one step of the
  /// environment's Undo; whether it did.
  virtual Async<bool> ReplaceText(std::int32_t startLine, std::int32_t startColumn,
                                  std::int32_t endLine, std::int32_t endColumn,
                                  std::string expected, std::string text) = 0;
};

}  // namespace tarvix
