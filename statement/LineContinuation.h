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

/// What opens the first line and each later one, and what ends every line but the last.
struct LinePacking {
  std::string_view FirstOpening;
  std::string_view NextOpening;
  std::string_view Ending;
};

/// Generated code laid out on lines of at most `maxLine` characters with their ending, as many
/// pieces on a line as fit. The code is cut into pieces before each `+` that joins two terms of a
/// text, before each " , " that stands outside quoted literals, and before a literal that opens
/// the call's arguments; a sum of names, such as the style, stays one piece. A piece alone on its
/// line and still too long is cut in two: a literal, joined by `+`, after a blank in the line's
/// last third where one lies there, else within a word; a sum before one of its `+`. A piece that
/// cannot be cut stands whole on a line of its own.
std::vector<std::string> PackCode(std::string_view code, const LinePacking& packing,
                                  std::size_t maxLine);

/// `line` continued with " _" at term boundaries so that no line is longer than `maxLine`
/// characters; continuation lines start with the line's own indentation and four blanks more.
/// Dropping each " _", line end and that indentation gives the line back, but for a literal
/// longer than a line, which is cut in two joined by `+`.
std::vector<std::string> ContinueLine(std::string_view line, std::size_t maxLine);

}  // namespace tarvix
