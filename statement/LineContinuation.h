#pragma once

#include <cstddef>
#include <span>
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

/// What opens the first line and each later one, and what ends every line but the last.
struct LinePacking {
  std::string_view FirstOpening;
  std::string_view NextOpening;
  std::string_view Ending;
};

/// The pieces laid out in order, as many on a line as fit in `maxLine` characters with the
/// line's ending. A piece alone on its line and still too long is cut in two, joined by `+`,
/// when it holds a literal that can be cut; otherwise it stands whole on a line of its own.
std::vector<std::string> PackPieces(std::span<const std::string_view> pieces,
                                    const LinePacking& packing, std::size_t maxLine);

/// `line` continued with " _" at term boundaries so that no line is longer than `maxLine`
/// characters; continuation lines start with the line's own indentation and four blanks more.
/// Dropping each " _", line end and that indentation gives the line back, but for a literal
/// longer than a line, which is cut in two joined by `+`.
std::vector<std::string> ContinueLine(std::string_view line, std::size_t maxLine);

}  // namespace tarvix
