/*
 * Doubles a full line's token storage, copying the tokens before the move can free their old
 * block.
 */
#include "TokenLine.h"

#include <algorithm>
#include <utility>

namespace tarvix::detail {

void TokenLine::Grow() {
  std::vector<BasicToken> longer(2 * capacity_);
  std::copy_n(data_, size_, longer.begin());
  longer_ = std::move(longer);
  data_ = longer_.data();
  capacity_ = longer_.size();
}

}  // namespace tarvix::detail
