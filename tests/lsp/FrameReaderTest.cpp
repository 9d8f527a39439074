/*
 * Checks that a byte stream is cut into messages by their Content-Length headers, however the
 * bytes arrive. Bytes go in through Append, and Next gives one frame at a time until what is left
 * is not yet whole. A bad header or an oversized body comes out as a frame of its own kind, after
 * which the reader finds the next good header by itself.
 */
#include "FrameReader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tarvix::lsp {
namespace {

constexpr std::size_t kMost = 64;

// A frame as the test writes it: "M:body", "B:problem" or "T:problem", the problem cut to its
// first words.
std::string Shown(const Frame& frame) {
  switch (frame.Outcome) {
    case Frame::Kind::Message:
      return "M:" + frame.Body;
    case Frame::Kind::Broken:
      // The search starts at 4 to step over the space at 3 after a leading "The", so "The header"
      // keeps two words. "A message" comes out right as well, since 4 falls inside its second
      // word.
      return "B:" + frame.Problem.substr(0, frame.Problem.find(' ', 4));
    case Frame::Kind::TooLarge:
      return "T:" + frame.Problem.substr(0, frame.Problem.find(' ', 4));
  }
  return "";
}

std::vector<std::string> FramesOf(const std::vector<std::string_view>& chunks) {
  FrameReader reader(kMost);
  std::vector<std::string> frames;
  for (const std::string_view chunk : chunks) {
    reader.Append(chunk);
    // One chunk may complete several frames, so the reader is drained before the next chunk.
    while (const auto frame = reader.Next()) {
      frames.push_back(Shown(*frame));
    }
  }
  return frames;
}

struct FramingCase {
  std::string_view Name;
  std::string_view Bytes;
  std::vector<std::string> Frames;
};

class FramingTest : public ::testing::TestWithParam<FramingCase> {};

// The same frames whether the bytes come at once or one by one.
TEST_P(FramingTest, CutsTheBytesIntoFrames) {
  const std::string_view bytes = GetParam().Bytes;
  EXPECT_EQ(FramesOf({bytes}), GetParam().Frames);
  // Byte by byte, header names, line ends and bodies are all split, so the reader has to keep its
  // state between calls, also while it skips.
  std::vector<std::string_view> single;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    single.push_back(bytes.substr(i, 1));
  }
  EXPECT_EQ(FramesOf(single), GetParam().Frames);
}

// What is passed over after a bad header gives no frame of its own: the "{}" of NoLength vanishes
// and the next Content-Length is read. A length of 100 is over the limit of 64, and the body that
// follows is skipped in the same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, FramingTest,
    ::testing::Values(
        FramingCase{"One", "Content-Length: 2\r\n\r\n{}", {"M:{}"}},
        FramingCase{
            "Two", "Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]", {"M:{}", "M:[1]"}},
        FramingCase{"WithContentType",
                    "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n"
                    "Content-Length: 2\r\n\r\n{}",
                    {"M:{}"}},
        FramingCase{"NameInAnyCase", "content-length:2\r\n\r\n{}", {"M:{}"}},
        FramingCase{"BareLineFeeds", "Content-Length: 2\n\n{}", {"M:{}"}},
        FramingCase{
            "EmptyBody", "Content-Length: 0\r\n\r\nContent-Length: 1\r\n\r\n1", {"M:", "M:1"}},
        FramingCase{"NotYetWhole", "Content-Length: 5\r\n\r\n{}", {}},
        FramingCase{"NoLength",
                    "Content-Type: x\r\n\r\n{}Content-Length: 1\r\n\r\n1",
                    {"B:The header", "M:1"}},
        FramingCase{"LengthNotANumber",
                    "Content-Length: two\r\n\r\n{}Content-Length: 1\r\n\r\n1",
                    {"B:The Content-Length", "M:1"}},
        FramingCase{"NegativeLength",
                    "Content-Length: -2\r\n\r\nContent-Length: 1\r\n\r\n1",
                    {"B:The Content-Length", "M:1"}},
        FramingCase{"LengthBeyondEveryNumber",
                    "Content-Length: 99999999999999999999999\r\n\r\nContent-Length: 1\r\n\r\n1",
                    {"B:The Content-Length", "M:1"}},
        FramingCase{"BodyWithoutHeader",
                    "{\"jsonrpc\":\"2.0\"}Content-Length: 1\r\n\r\n1",
                    {"B:The header", "M:1"}},
        FramingCase{
            "LineWithoutColon", "Hello\r\n\r\nContent-Length: 1\r\n\r\n1", {"B:The header", "M:1"}},
        FramingCase{
            "TooLong",
            "Content-Length: 100\r\n\r\n"
            "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
            "xxxxxxxxxxxxxxxxxxxxxContent-Length: 1\r\n\r\n1",
            {"T:A message", "M:1"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Framing, AHeaderThatNeverEndsIsSkipped) {
  FrameReader reader(kMost);
  // A reader that only waited for the blank line would buffer such input for ever, so it must
  // report the header as broken before its end comes.
  reader.Append(std::string(9000, 'x'));
  const auto frame = reader.Next();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->Outcome, Frame::Kind::Broken);
  // The end of the same bad header must not be reported a second time, so the next frame is
  // already the good one.
  reader.Append("\r\n\r\nContent-Length: 1\r\n\r\n1");
  const auto next = reader.Next();
  ASSERT_TRUE(next);
  EXPECT_EQ(Shown(*next), "M:1");
}

TEST(Framing, FramedBodiesReadBack) {
  FrameReader reader(kMost);
  // The accented letter takes two bytes, so this body has 10 bytes but 9 characters.
  // Content-Length counts bytes; with 9, the closing brace would be left over in front of the next
  // header.
  reader.Append(Framed("{\"a\":\"\xC3\xA9\"}") + Framed(""));
  EXPECT_EQ(Shown(*reader.Next()), "M:{\"a\":\"\xC3\xA9\"}");
  EXPECT_EQ(Shown(*reader.Next()), "M:");
  EXPECT_FALSE(reader.Next());
}

}  // namespace
}  // namespace tarvix::lsp
