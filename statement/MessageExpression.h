#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvix::detail {

/// How an expression that opens with a chr term writes it.
enum class LeadingTerm {
  /// `+chr( 13)+"x"`, as VB writes it and the first version did.
  AfterPlus,
  /// `chr( 13)+"x"`, for LibreOffice Basic, which refuses a statement whose first argument opens
  /// with `+`.
  Bare,
};

/// Appends the VB string expression of `text` to `out`; see BuildMessageExpression.
///
/// `roomAfter` is how much the caller will append next, so that one allocation holds it all.
void AppendMessageExpression(std::string& out, std::string_view text, std::size_t roomAfter = 0,
                             LeadingTerm leading = LeadingTerm::AfterPlus);

}  // namespace tarvix::detail
