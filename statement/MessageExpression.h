#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvix::detail {

/// Appends the VB string expression of `text` to `out`; see BuildMessageExpression.
///
/// `roomAfter` is how much the caller will append next, so that one allocation holds it all.
void AppendMessageExpression(std::string& out, std::string_view text, std::size_t roomAfter = 0);

}  // namespace tarvix::detail
