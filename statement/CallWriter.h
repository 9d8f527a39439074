#pragma once

#include <optional>
#include <string>

#include "CallReader.h"
#include "Dialect.h"

namespace tarvix {

/// What stands in a read call's span once it is written again.
struct WrittenCall {
  /// The call's new text, on one line, without a line end; none when `Refusal` says why not.
  std::optional<std::string> Text;
  /// Why the call cannot be written in the dialect asked for, as the end of a sentence about the
  /// call: "has the fourth default button, which LibreOffice Basic has no constant for".
  std::optional<std::string> Refusal;
  /// The call has a help file or context, which the dialect's MsgBox takes none of, so they were
  /// left out.
  bool HelpLeftOut = false;
};

/// The call Tarvix writes for `call` in `dialect`, in the call's own form and qualification: its
/// settings' values, but the sources' code written back byte for byte where a source holds code.
/// An empty message is written as `""`, since the call stands already. A value that `dialect`
/// names no constant for (VB6's fourth default button and flags, outside vb6) is refused.
WrittenCall WriteMsgBoxCall(const ReadCall& call, Dialect dialect);

}  // namespace tarvix
