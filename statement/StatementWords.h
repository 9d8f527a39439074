#pragma once

#include <string_view>

namespace tarvix {

/// The statement's keyword with the blank that follows it, as every generated statement begins.
inline constexpr std::string_view kMsgBoxKeyword = "MsgBox ";
/// What stands between two arguments of a generated statement.
inline constexpr std::string_view kArgumentSeparator = " , ";

}  // namespace tarvix
