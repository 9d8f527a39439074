#pragma once

// The changes that can be made to the call under the cursor, as code actions offer them.
//
//   SourceFile + cursor ──► CallAt ──► the call
//   the call ──► CallActions ──► "Convert to LibreOffice Basic", "Convert to VBA", "Handle the
//                                answer", and the fixes of its diagnostics, each a CallChange

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "CallDiagnostics.h"
#include "SourceFile.h"

namespace tarvix::lsp {

/// What an action does to the document: the bytes from `Begin` up to `End`, which read
/// `Expected` when it was offered, become `Text`.
struct CallChange {
  std::string Title;
  /// The protocol's kind: "quickfix" or "refactor.rewrite".
  std::string Kind;
  std::size_t Begin = 0;
  std::size_t End = 0;
  std::string Expected;
  std::string Text;
  /// A warning for the user once it is made: what it left out.
  std::optional<std::string> Note;
  /// The diagnostic it puts right, by its index among those given.
  std::optional<std::size_t> Fixes;
};

/// The index of the call that the bytes from `begin` up to `end` touch, or else the first call in
/// the statement that holds `begin`; none when there is neither.
std::optional<std::size_t> CallAt(const SourceFile& file, std::size_t begin, std::size_t end);

/// The actions on the call at `index`: the fixes of those of `diagnostics` that are its, then the
/// conversions and the answer's handling where they change something.
std::vector<CallChange> CallActions(const SourceFile& file, std::size_t index,
                                    const std::vector<CallDiagnostic>& diagnostics);

}  // namespace tarvix::lsp
