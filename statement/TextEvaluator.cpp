#include "TextEvaluator.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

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

void AppendUtf8(std::string& out, std::int64_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

TextEvaluator::TextEvaluator(std::string_view source, std::span<const BasicToken> tokens)
    : source_(source), tokens_(tokens) {}

std::string_view TextEvaluator::TextOf(const BasicToken& token) const {
  return source_.substr(token.Begin, token.End - token.Begin);
}

bool TextEvaluator::AtSymbol(std::string_view symbol) const {
  return at_ < tokens_.size() && tokens_[at_].Kind == TokenKind::Symbol &&
         TextOf(tokens_[at_]) == symbol;
}

std::optional<std::string> TextEvaluator::Evaluate() {
  at_ = 0;
  std::string out;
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
    // A doubled quote stands for one.
    for (std::size_t i = 0; i < inside.size(); ++i) {
      out += inside[i];
      if (inside[i] == '"') {
        ++i;
      }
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
  const std::string_view word = TextOf(token);
  const auto constant = std::ranges::find_if(
      kConstants, [word](const auto& row) { return SameWord(row.first, word); });
  if (constant != kConstants.end()) {
    out += constant->second;
    ++at_;
    return true;
  }
  ++at_;
  return Character(word, out);
}

bool TextEvaluator::Character(std::string_view function, std::string& out) {
  const bool wide = SameWord(function, "ChrW") || SameWord(function, "ChrW$");
  if (!wide && !SameWord(function, "Chr") && !SameWord(function, "Chr$")) {
    return false;
  }
  if (!AtSymbol("(") || at_ + 2 >= tokens_.size() || tokens_[at_ + 1].Kind != TokenKind::Number) {
    return false;
  }
  const auto code = NumberValue(TextOf(tokens_[at_ + 1]));
  at_ += 2;
  if (!code || !AtSymbol(")") || *code < 0 || *code > (wide ? kLastBmp : kLastAscii) ||
      (*code >= kFirstSurrogate && *code <= kLastSurrogate)) {
    return false;
  }
  ++at_;
  AppendUtf8(out, *code);
  return true;
}

std::string TextEvaluator::WithLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto brk = text.find_first_of("\r\n", at);
    if (brk == std::string_view::npos) {
      out.append(text.substr(at));
      break;
    }
    out.append(text.substr(at, brk - at));
    out += "\r\n";
    at = brk + 1;
    if (text[brk] == '\r' && at < text.size() && text[at] == '\n') {
      ++at;
    }
  }
  return out;
}

}  // namespace tarvix::detail
