#pragma once

// What is wrong with the calls of a document, for the protocol's diagnostics, each with the
// call written again that puts it right where there is one.
//
//   SourceFile's calls + DocumentDialect ──► DiagnoseCalls ──► CallDiagnostic for each problem
//                                                                └─ CallFix: the dialect and
//                                                                   the change to rewrite with

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DocumentDialect.h"
#include "SettingsChange.h"
#include "SourceFile.h"

namespace tarvix::lsp {

/// The problems Tarvix warns of; the protocol's `code` is the name.
enum class CallProblem {
  /// VB's constants in LibreOffice Basic without VBA support, where they are empty variables.
  VbConstantsInLibreOffice,
  /// LibreOffice's `MB_` constants in VB, where they are empty variables.
  MbConstantsInVb,
  /// A message longer than VB shows.
  LongMessage,
  /// A help file or context, which LibreOffice Basic's MsgBox ignores.
  HelpInLibreOffice,
  /// A default button beyond the buttons the box has.
  DefaultBeyondButtons,
};

/// The problem's name as the protocol's `code`: "vb-constants", "mb-constants", ...
std::string_view ProblemName(CallProblem problem);

/// A rewrite that puts a problem right: the call written again in `Language` (none keeps its
/// own) with `Change` made in it.
struct CallFix {
  std::string Title;
  std::optional<Dialect> Language;
  SettingsChange Change;
};

struct CallDiagnostic {
  CallProblem Problem;
  /// The call, by its index among the file's calls.
  std::size_t Call = 0;
  /// One sentence for the user.
  std::string Message;
  std::optional<CallFix> Fix;
};

/// The longest message, in characters, that VB's box shows whole.
inline constexpr std::size_t kMostShownMessage = 1024;

/// The problems of each call of `file` that could be read, in the calls' order.
std::vector<CallDiagnostic> DiagnoseCalls(const SourceFile& file, const DocumentDialect& dialect);

/// The problems of the one call at `index` of `file`.
void DiagnoseCall(const SourceFile& file, std::size_t index, const DocumentDialect& dialect,
                  std::vector<CallDiagnostic>& found);

}  // namespace tarvix::lsp
