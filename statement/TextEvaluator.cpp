#include "TextEvaluator.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "ByteScan.h"
#include "Utf8.h"

namespace tarvix::detail {
namespace {

// Deeper parentheses than anyone writes are taken as code, as they are in a style.
constexpr int kDeepest = 64;

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kConstants{{
    {"vbCr", "\r"},
    {"vbLf", "\n"},
    {"vbCrLf", "\r\n"},
    {"vbNewLine", "\r\n"},
    {"vbTab", "\t"},
    {"vbNullString", ""},
}};

// Above 127, Chr's answer depends on the code page of the machine that runs the code.
constexpr std::int64_t kLastAscii = 127;
constexpr std::int64_t kLastBmp = 0xFFFF;
constexpr std::int64_t kFirstSurrogate = 0xD800;
constexpr std::int64_t kLastSurrogate = 0xDFFF;

// Line breaks come only from terms, since a literal cannot hold one, so they are made CR LF as the
// terms are appended, saving a pass over the whole text; `afterReturn` tells that the last
// character was a CR, written as CR LF already. Inlined, as it is called for a Chr of every line
// break and quote.
[[gnu::always_inline]] inline void AppendCharacter(std::string& out, char c, bool builderBreaks,
                                                   bool& afterReturn) {
  if (!builderBreaks || (c != '\r' && c != '\n')) {
    out += c;
    afterReturn = false;
  } else if (c == '\n' && afterReturn) {
    afterReturn = false;
  } else {
    out += "\r\n";
    afterReturn = c == '\r';
  }
}

}  // namespace

TextEvaluator::TextEvaluator(std::string_view source, std::span<const BasicToken> tokens)
    : source_(source), tokens_(tokens) {}

std::string_view TextEvaluator::TextOf(const BasicToken& token) const {
  return TokenText(source_, token);
}

bool TextEvaluator::Evaluate(Breaks breaks, std::string& out) const {
  out.clear();
  if (!Append(breaks, out)) {
    out.clear();
    return false;
  }
  return true;
}

// The terms and the operators between them, walked once. Both operators join texts, so the
// parentheses only group, and counting them is all that they need.
bool TextEvaluator::Append(Breaks breaks, std::string& out) const {
  if (tokens_.empty()) {
    return false;
  }
  // The text is seldom longer than its code; growing it step by step cost a good share of the
  // time of reading a long message.
  out.reserve(tokens_.back().End - tokens_.front().Begin);
  const bool builderBreaks = breaks == Breaks::AsTheBuilderHolds;
  // The last character appended was a CR, written as CR LF already.
  bool afterReturn = false;
  const BasicToken* at = tokens_.data();
  const BasicToken* const end = at + tokens_.size();
  int depth = 0;
  while (true) {
    // Before a term: signs, which leave a text as it is, and opening parentheses.
    for (; at != end && (at->IsSymbol("+") || at->IsSymbol("(")); ++at) {
      if (at->IsSymbol("(")) {
        if (depth == kDeepest) {
          return false;
        }
        ++depth;
      }
    }
    if (at == end) {
      return false;
    }
    const BasicToken& term = *at++;
    if (term.Kind == TokenKind::Text) {
      if (!term.Closed) {
        return false;
      }
      std::string_view inside = TextOf(term).substr(1);
      inside.remove_suffix(1);
      afterReturn = afterReturn && inside.empty();
      if (!term.DoubledQuote) {
        out.append(inside);
      }
      // A doubled quote stands for one.
      while (term.DoubledQuote && !inside.empty()) {
        const std::size_t quote = std::min(inside.find('"'), inside.size());
        out.append(inside.substr(0, quote + 1));
        inside.remove_prefix(std::min(quote + 2, inside.size()));
      }
    } else if (term.Is(Keyword::Chr) || term.Is(Keyword::ChrW)) {
      if (end - at < 3 || !at[0].IsSymbol("(") || at[1].Kind != TokenKind::Number ||
          !at[2].IsSymbol(")")) {
        return false;
      }
      std::int64_t code = 0;
      if (!QuickNumberValue(TextOf(at[1]), code) || code < 0 ||
          code > (term.Is(Keyword::ChrW) ? kLastBmp : kLastAscii) ||
          (code >= kFirstSurrogate && code <= kLastSurrogate)) {
        return false;
      }
      at += 3;
      if (code <= kLastAscii) {
        AppendCharacter(out, static_cast<char>(code), builderBreaks, afterReturn);
      } else {
        AppendUtf8(out, static_cast<char32_t>(code));
        afterReturn = false;
      }
    } else if (term.Kind == TokenKind::Word) {
      const std::string_view word = TextOf(term);
      const auto constant = std::ranges::find_if(
          kConstants, [word](const auto& row) { return SameWord(row.first, word); });
      if (constant == kConstants.end()) {
        return false;
      }
      for (const char c : constant->second) {
        AppendCharacter(out, c, builderBreaks, afterReturn);
      }
    } else {
      return false;
    }
    for (; at != end && at->IsSymbol(")"); ++at) {
      if (depth == 0) {
        return false;
      }
      --depth;
    }
    if (at == end) {
      return depth == 0;
    }
    if (!at->IsSymbol("&") && !at->IsSymbol("+")) {
      return false;
    }
    ++at;
  }
}

std::string TextEvaluator::WithLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t lineBreak = NextLineBreak(text, at);
    out.append(text.substr(at, lineBreak - at));
    if (lineBreak == text.size()) {
      break;
    }
    out += "\r\n";
    at = lineBreak + 1;
    if (text[lineBreak] == '\r' && at < text.size() && text[at] == '\n') {
      ++at;
    }
  }
  return out;
}

}  // namespace tarvix::detail
