#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "BasicLexer.h"

namespace tarvix::detail {

/// The tokens of one line, as the lexer cuts them and the reader walks them. The usual line's
/// tokens are kept in the object itself, so that reading a call takes no block from the heap for
/// them, and the lexer writes them through a span it holds in registers: the heap block, and a
/// vector's bounds loaded again after the store of each token, took 550 of the 8 300 instructions
/// of reading VB's longest call.
class TokenLine {
 public:
  TokenLine() = default;
  TokenLine(const TokenLine&) = delete;
  TokenLine& operator=(const TokenLine&) = delete;

  std::size_t size() const { return size_; }
  const BasicToken& operator[](std::size_t at) const { return data_[at]; }
  const BasicToken* begin() const { return data_; }
  const BasicToken* end() const { return data_ + size_; }
  void clear() { size_ = 0; }

  /// The room after the tokens, at least one token long; Add then keeps what was written there.
  std::span<BasicToken> Room() {
    if (size_ == capacity_) [[unlikely]] {
      Grow();
    }
    return {data_ + size_, capacity_ - size_};
  }

  /// Keeps the first `count` tokens of the room.
  void Add(std::size_t count) { size_ += count; }

 private:
  // A line of a call or two seldom holds more tokens than this.
  static constexpr std::size_t kUsualTokens = 128;

  void Grow();

  // An aggregate of plain fields, so that its objects begin to live in these bytes as the lexer
  // writes them, and none is written before.
  alignas(BasicToken) std::byte usual_[kUsualTokens * sizeof(BasicToken)];
  std::vector<BasicToken> longer_;
  BasicToken* data_ = reinterpret_cast<BasicToken*>(usual_);
  std::size_t size_ = 0;
  std::size_t capacity_ = kUsualTokens;
};

}  // namespace tarvix::detail
