#include "TextEvaluator.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "ByteScan.h"
#include "Utf8.h"

namespace tarvix::detail {
namespace {

// Deeper parentheses than anyone writes are taken as code, which keeps the recursion bounded.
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

}  // namespace

TextEvaluator::TextEvaluator(std::string_view source, std::span<const BasicToken> tokens)
    : source_(source), tokens_(tokens) {}

std::string_view TextEvaluator::TextOf(const BasicToken& token) const {
  return TokenText(source_, token);
}

bool TextEvaluator::AtSymbol(std::string_view symbol) const {
  return at_ < tokens_.size() && tokens_[at_].IsSymbol(symbol);
}

std::optional<std::string> TextEvaluator::Evaluate(Breaks breaks) {
  at_ = 0;
  builderBreaks_ = breaks == Breaks::AsTheBuilderHolds;
  afterReturn_ = false;
  std::string out;
  // The text is seldom longer than its code; growing it step by step cost a good share of the
  // time of reading a long message.
  if (!tokens_.empty()) {
    out.reserve(tokens_.back().End - tokens_.front().Begin);
  }
  if (tokens_.empty() || !Sum(out, 0) || at_ != tokens_.size()) {
    return std::nullopt;
  }
  return out;
}

bool TextEvaluator::Sum(std::string& out, int depth) {
  if (!Term(out, depth)) {
    return false;
  }
  while (AtSymbol("&") || AtSymbol("+")) {
    ++at_;
    if (!Term(out, depth)) {
      return false;
    }
  }
  return true;
}

bool TextEvaluator::Term(std::string& out, int depth) {
  // A leading `+` is a sign, which leaves a text as it is.
  while (AtSymbol("+")) {
    ++at_;
  }
  if (at_ >= tokens_.size()) {
    return false;
  }
  const BasicToken& token = tokens_[at_];
  if (token.Kind == TokenKind::Text) {
    if (!token.Closed) {
      return false;
    }
    std::string_view inside = TextOf(token).substr(1);
    inside.remove_suffix(1);
    // A doubled quote stands for one. A literal holds no line break, so none is changed here.
    afterReturn_ = afterReturn_ && inside.empty();
    if (!token.DoubledQuote) {
      out.append(inside);
      inside = {};
    }
    while (!inside.empty()) {
      const std::size_t quote = std::min(inside.find('"'), inside.size());
      out.append(inside.substr(0, quote + 1));
      inside.remove_prefix(std::min(quote + 2, inside.size()));
    }
    ++at_;
    return true;
  }
  if (AtSymbol("(")) {
    if (depth >= kDeepest) {
      return false;
    }
    ++at_;
    if (!Sum(out, depth + 1) || !AtSymbol(")")) {
      return false;
    }
    ++at_;
    return true;
  }
  if (token.Kind != TokenKind::Word) {
    return false;
  }
  ++at_;
  if (token.Is(Keyword::Chr) || token.Is(Keyword::ChrW)) {
    return Character(token.Is(Keyword::ChrW), out);
  }
  const std::string_view word = TextOf(token);
  const auto constant = std::ranges::find_if(
      kConstants, [word](const auto& row) { return SameWord(row.first, word); });
  if (constant != kConstants.end()) {
    AppendTerm(out, constant->second);
    return true;
  }
  return false;
}

bool TextEvaluator::Character(bool wide, std::string& out) {
  if (!AtSymbol("(") || at_ + 2 >= tokens_.size() || tokens_[at_ + 1].Kind != TokenKind::Number) {
    return false;
  }
  const auto code = QuickNumberValue(TextOf(tokens_[at_ + 1]));
  at_ += 2;
  if (!code || !AtSymbol(")") || *code < 0 || *code > (wide ? kLastBmp : kLastAscii) ||
      (*code >= kFirstSurrogate && *code <= kLastSurrogate)) {
    return false;
  }
  ++at_;
  // Most are ASCII, a byte of its own, which spares building the character's bytes.
  if (*code <= kLastAscii) {
    const char byte = static_cast<char>(*code);
    AppendTerm(out, {&byte, 1});
    return true;
  }
  std::string character;
  AppendUtf8(character, static_cast<char32_t>(*code));
  AppendTerm(out, character);
  return true;
}

// Line breaks come only from terms, since a literal cannot hold one, so they are made CR LF as
// the terms are appended, saving a pass over the whole text.
void TextEvaluator::AppendTerm(std::string& out, std::string_view term) {
  if (!builderBreaks_) {
    out += term;
    return;
  }
  for (const char c : term) {
    if (c == '\n' && afterReturn_) {
      afterReturn_ = false;
    } else if (c == '\r' || c == '\n') {
      out += "\r\n";
      afterReturn_ = c == '\r';
    } else {
      out += c;
      afterReturn_ = false;
    }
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
