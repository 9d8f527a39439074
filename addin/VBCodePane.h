#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Async.h"

namespace tarvix {

class VBCodeModule;

/// What a code pane holds around its cursor: the selected text, or with nothing selected the
/// cursor's whole statement, with its place. Lines and columns count from 1, a column counts
/// characters, and the end is the place just after the text.
struct VBSelection {
  std::int32_t StartLine = 1;
  std::int32_t StartColumn = 1;
  std::int32_t EndLine = 1;
  std::int32_t EndColumn = 1;
  std::int32_t CursorLine = 1;
  std::int32_t CursorColumn = 1;
  /// UTF-8, with the host's own line ends.
  std::string Text;
};

/// A code window of the environment. A failing call throws CallError where it is awaited.
class VBCodePane {
 public:
  virtual ~VBCodePane() = default;

  /// `VBExt.CodePane.GetSelection`: the code around the cursor.
  virtual Async<VBSelection> GetSelection() = 0;

  /// `VBExt.CodePane.CodeModule`: the module that the pane shows.
  virtual Async<std::shared_ptr<VBCodeModule>> CodeModule() = 0;
};

}  // namespace tarvix
