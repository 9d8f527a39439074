#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix {

/// The most line continuations VB reads in one statement.
inline constexpr std::size_t MostContinuations = 24;

/// The length of a line in characters (UTF-8), as an editor counts it.
std::size_t CharacterCount(std::string_view line);

/// A generated line cut where it may be continued: before each `+` and each " , " that stand
/// outside quoted literals, and before a literal that opens the call's arguments. The pieces
/// joined give the line back.
std::vector<std::string_view> CodePieces(std::string_view line);

/// A literal piece cut in two where its first part, `"..."`, has `room` characters; the second
/// part is joined to it by `+`. Nothing when the piece holds no literal that can be cut so.
struct CutPiece {
  std::string First;
  std::string Rest;
};
bool CutLiteral(std::string_view piece, std::size_t room, CutPiece& cut);

/// `line` continued with " _" at term boundaries so that no line is longer than `maxLine`
/// characters; continuation lines start with the line's own indentation and four blanks more.
/// Dropping each " _", line end and that indentation gives the line back, but for a literal
/// longer than a line, which is cut in two joined by `+`.
std::vector<std::string> ContinueLine(std::string_view line, std::size_t maxLine);

}  // namespace tarvix
