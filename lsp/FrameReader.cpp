#include "FrameReader.h"

#include <algorithm>
#include <charconv>

#include "BasicLexer.h"

namespace tarvix::lsp {
namespace {

constexpr std::string_view kContentLength = "Content-Length";
constexpr std::string_view kResyncMark = "Content-Length:";
// A header is a line or two; one that goes on this long is no header.
constexpr std::size_t kMostHeaderBytes = 8 * 1024;
// Consumed bytes are dropped from the front once they are this many and the larger part.
constexpr std::size_t kCompactAfter = 64 * 1024;

std::string Shown(std::string_view line) {
  constexpr std::size_t kShownBytes = 40;
  std::string shown(line.substr(0, kShownBytes));
  std::ranges::replace_if(
      shown, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, '?');
  return "\"" + shown + (line.size() > kShownBytes ? "...\"" : "\"");
}

// A header's name is a token of letters, digits and dashes, so that bytes of a body that went
// without its header are not taken for one.
bool IsNameByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

void FrameReader::Append(std::string_view bytes) {
  if (skipping_ > 0) {
    const std::size_t skipped = std::min(skipping_, bytes.size());
    skipping_ -= skipped;
    bytes.remove_prefix(skipped);
  }
  if (at_ >= kCompactAfter && at_ * 2 >= buffer_.size()) {
    buffer_.erase(0, at_);
    at_ = 0;
  }
  buffer_.append(bytes);
}

std::optional<Frame> FrameReader::Next() {
  if (skipping_ > 0) {
    return std::nullopt;
  }
  if (resyncing_) {
    const std::size_t mark = buffer_.find(kResyncMark, at_);
    if (mark == std::string::npos) {
      // The mark may be cut off at the end; keep what could be its start.
      at_ = std::max(at_, buffer_.size() - std::min(buffer_.size(), kResyncMark.size() - 1));
      return std::nullopt;
    }
    at_ = mark;
    resyncing_ = false;
  }
  if (inBody_) {
    if (buffer_.size() - at_ < body_) {
      return std::nullopt;
    }
    Frame frame{Frame::Kind::Message, buffer_.substr(at_, body_), {}};
    at_ += body_;
    inBody_ = false;
    body_ = 0;
    if (at_ == buffer_.size()) {
      buffer_.clear();
      at_ = 0;
    }
    return frame;
  }
  return ReadHeader();
}

std::optional<Frame> FrameReader::ReadHeader() {
  std::optional<std::size_t> length;
  std::size_t line = at_;
  while (true) {
    const std::size_t end = buffer_.find('\n', line);
    if (end == std::string::npos) {
      // Bytes that cannot begin a header, such as a body sent without one, are told at once
      // rather than after a line end that may never come.
      const std::string_view partial(buffer_.data() + line, buffer_.size() - line);
      const std::string_view name = partial.substr(0, partial.find(':'));
      if (!std::ranges::all_of(name, [](char c) { return IsNameByte(c) || c == '\r'; })) {
        return Skip("The header line " + Shown(partial) + " is not of the form \"Name: value\".");
      }
      if (buffer_.size() - at_ > kMostHeaderBytes) {
        return Skip("The header goes on for more than 8 KiB without an empty line.");
      }
      return std::nullopt;
    }
    std::string_view text(buffer_.data() + line, end - line);
    if (text.ends_with('\r')) {
      text.remove_suffix(1);
    }
    line = end + 1;
    if (text.empty()) {
      break;
    }
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        !std::ranges::all_of(text.substr(0, colon), IsNameByte)) {
      return Skip("The header line " + Shown(text) + " is not of the form \"Name: value\".");
    }
    if (!detail::SameWord(text.substr(0, colon), kContentLength)) {
      continue;
    }
    std::string_view value = text.substr(colon + 1);
    value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
    value.remove_suffix(value.size() - (value.find_last_not_of(" \t") + 1));
    std::size_t number = 0;
    const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || error != std::errc() || stop != value.data() + value.size()) {
      return Skip("The Content-Length " + Shown(value) + " is not a number of bytes.");
    }
    length = number;
  }
  if (!length) {
    at_ = line;
    return Skip("The header has no Content-Length.");
  }
  at_ = line;
  if (*length > mostBodyBytes_) {
    const std::size_t present = std::min(*length, buffer_.size() - at_);
    at_ += present;
    skipping_ = *length - present;
    return Frame{Frame::Kind::TooLarge,
                 {},
                 "A message of " + std::to_string(*length) + " bytes is more than the " +
                     std::to_string(mostBodyBytes_ / (1024 * 1024)) +
                     " MiB that tarvix-lsp reads; it was skipped."};
  }
  inBody_ = true;
  body_ = *length;
  return Next();
}

// The bytes of a broken header are passed over up to the next header that can be read.
std::optional<Frame> FrameReader::Skip(std::string problem) {
  at_ = std::min(at_ + 1, buffer_.size());
  resyncing_ = true;
  return Frame{Frame::Kind::Broken, {}, std::move(problem)};
}

std::string Framed(std::string_view body) {
  std::string framed =
      std::string(kContentLength) + ": " + std::to_string(body.size()) + "\r\n\r\n";
  framed.append(body);
  return framed;
}

}  // namespace tarvix::lsp
