#pragma once

// The protocol's base layer: each message is a header of `Name: value` lines, of which
// Content-Length is the one that counts, an empty line, and that many bytes of JSON.
//
//   bytes as they come ──► FrameReader::Append ──► Next ──► Frame: a message's body, or what was
//                                                           wrong with the bytes it skipped
//   body ──► Framed ──► the bytes to write

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvix::lsp {

/// What the framing gives: one message, or bytes that were skipped and why.
struct Frame {
  enum class Kind {
    /// `Body` holds the message.
    Message,
    /// The bytes were no header, or a header without a length to read the body by; `Problem`
    /// says why. The reader has gone on to the next header.
    Broken,
    /// The body was longer than the reader keeps; it was skipped, and `Problem` says so.
    TooLarge,
  };
  Kind Outcome = Kind::Message;
  std::string Body;
  std::string Problem;
};

/// Cuts the bytes that come in into messages, however the bytes are split between reads. A
/// broken header is skipped up to the next line that begins with Content-Length, and a body
/// longer than `mostBodyBytes` is read past without being kept.
class FrameReader {
 public:
  explicit FrameReader(std::size_t mostBodyBytes) : mostBodyBytes_(mostBodyBytes) {}

  void Append(std::string_view bytes);
  /// The next frame, or none until more bytes come.
  std::optional<Frame> Next();
  /// Whether bytes of an unfinished message are waiting, for what to say when the input ends.
  bool InMessage() const { return !buffer_.empty() || skipping_ > 0 || body_ > 0; }

 private:
  std::optional<Frame> ReadHeader();
  std::optional<Frame> Skip(std::string problem);

  std::size_t mostBodyBytes_;
  std::string buffer_;
  std::size_t at_ = 0;
  // The length of the body whose header has been read, while it comes in.
  std::size_t body_ = 0;
  bool inBody_ = false;
  // The bytes still to pass over of a body too long to keep.
  std::size_t skipping_ = 0;
  // Bytes were skipped up to a header that is yet to come.
  bool resyncing_ = false;
};

/// `body` with the header that frames it.
std::string Framed(std::string_view body);

}  // namespace tarvix::lsp
