/*
 * Checks how a text document turns line and character positions into byte offsets and back, and
 * how its line starts survive edits. Two tables drive this: one maps single positions over a fixed
 * text, the other replays changes in order and compares the result with a document read afresh. A
 * random test does the same for the line index alone, and a last one covers the choice of
 * encoding.
 */
#include "TextDocument.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tarvix::lsp {

// GoogleTest finds this by argument-dependent lookup, which does not look into an unnamed
// namespace, so it stays outside the one below.
void PrintTo(const Position& position, std::ostream* out) {
  *out << position.Line << ":" << position.Character;
}

namespace {

constexpr PositionEncoding kUtf8 = PositionEncoding::Utf8;
constexpr PositionEncoding kUtf16 = PositionEncoding::Utf16;

// "é" takes two bytes and one UTF-16 unit, "😀" four bytes and two units.
constexpr std::string_view kText =
    "a\xC3\xA9"
    "b\r\n\xF0\x9F\x98\x80x\rlast\n";

struct PositionCase {
  std::string_view Name;
  PositionEncoding Encoding;
  Position At;
  std::size_t Offset;
  // The position the offset gives back, when it is not `At`.
  std::optional<Position> Back = std::nullopt;
};

class PositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PositionTest, TurnsPositionsAndOffsetsIntoEachOther) {
  const TextDocument document{std::string(kText)};
  const PositionCase& c = GetParam();
  EXPECT_EQ(document.OffsetAt(c.At, c.Encoding), c.Offset);
  EXPECT_EQ(document.PositionAt(c.Offset, c.Encoding), c.Back.value_or(c.At));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PositionTest,
    ::testing::Values(PositionCase{"Start", kUtf16, {0, 0}, 0},
                      PositionCase{"AfterTwoByteCharacterUtf16", kUtf16, {0, 2}, 3},
                      PositionCase{"AfterTwoByteCharacterUtf8", kUtf8, {0, 3}, 3},
                      PositionCase{"InsideTwoByteCharacterUtf8", kUtf8, {0, 2}, 1, Position{0, 1}},
                      PositionCase{
                          "BeyondTheLineStopsAtItsEnd", kUtf16, {0, 40}, 4, Position{0, 3}},
                      PositionCase{"SecondLineAfterCrLf", kUtf16, {1, 0}, 6},
                      PositionCase{"AfterSurrogatePair", kUtf16, {1, 2}, 10},
                      PositionCase{"InsideSurrogatePair", kUtf16, {1, 1}, 6, Position{1, 0}},
                      PositionCase{"AfterFourByteCharacterUtf8", kUtf8, {1, 4}, 10},
                      PositionCase{"AfterLoneCr", kUtf16, {2, 0}, 12},
                      PositionCase{"LastEmptyLine", kUtf16, {3, 0}, 17},
                      PositionCase{"BeyondTheLastLine", kUtf16, {9, 3}, 17, Position{3, 0}}),
    [](const auto& info) { return std::string(info.param.Name); });

struct SyncCase {
  std::string_view Name;
  std::string_view Text;
  PositionEncoding Encoding;
  // Each change: the range's start and end, and the new text.
  std::vector<std::tuple<Position, Position, std::string_view>> Changes;
  std::string_view After;
};

class SyncTest : public ::testing::TestWithParam<SyncCase> {};

TEST_P(SyncTest, KeepsTheTextAsTheClientHasIt) {
  TextDocument document{std::string(GetParam().Text)};
  for (const auto& [start, end, text] : GetParam().Changes) {
    // Each range refers to the text as the earlier changes left it, so the offsets are looked up
    // anew on every pass: Typing puts b at 9, then c at 10.
    document.Replace(document.OffsetAt(start, GetParam().Encoding),
                     document.OffsetAt(end, GetParam().Encoding), text);
  }
  EXPECT_EQ(document.Text(), GetParam().After);
  // The lines stay as a fresh reading counts them.
  const TextDocument fresh{std::string(GetParam().After)};
  // The loop below walks the fresh document's lines, so without this check an extra line in the
  // edited one would go unnoticed.
  ASSERT_EQ(document.LineCount(), fresh.LineCount());
  for (std::size_t line = 0; line < fresh.LineCount(); ++line) {
    EXPECT_EQ(document.OffsetAt({line, 0}, kUtf8), fresh.OffsetAt({line, 0}, kUtf8));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncTest,
    ::testing::Values(
        SyncCase{"Typing",
                 "MsgBox \"a\"\n",
                 kUtf16,
                 {{{0, 9}, {0, 9}, "b"}, {{0, 10}, {0, 10}, "c"}},
                 "MsgBox \"abc\"\n"},
        SyncCase{"DeletingALineEnd", "a\nb\nc", kUtf16, {{{0, 1}, {1, 0}, ""}}, "ab\nc"},
        SyncCase{"SplittingACrLf", "a\r\nb", kUtf16, {{{0, 1}, {1, 0}, "\r"}}, "a\rb"},
        SyncCase{"JoiningACrToAnLf", "a\rb", kUtf16, {{{0, 1}, {1, 0}, "\r\n"}}, "a\r\nb"},
        SyncCase{"AfterAnEmojiInUtf16",
                 "\xF0\x9F\x98\x80x",
                 kUtf16,
                 {{{0, 2}, {0, 3}, "y"}},
                 "\xF0\x9F\x98\x80y"},
        SyncCase{"AfterAnEmojiInUtf8",
                 "\xF0\x9F\x98\x80x",
                 kUtf8,
                 {{{0, 4}, {0, 5}, "y"}},
                 "\xF0\x9F\x98\x80y"},
        SyncCase{
            "ManyLinesInOne", "a\nb\n", kUtf16, {{{1, 0}, {1, 1}, "x\ny\r\nz"}}, "a\nx\ny\r\nz\n"},
        SyncCase{"AtTheEnd", "a", kUtf16, {{{5, 0}, {5, 0}, "\nb"}}, "a\nb"},
        SyncCase{"TheWholeText", "a\nb", kUtf16, {{{0, 0}, {9, 0}, "c"}}, "c"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Random edits of line ends of each kind: the kept index is the one a fresh reading makes.
TEST(LineIndexEdits, MatchAFreshReading) {
  constexpr unsigned kSeed = 7;
  // A lone CR or LF can pair up with a neighbour already in the text, which moves a line start at
  // the very edge of the edit.
  const std::vector<std::string> pieces = {"\n", "\r", "\r\n", "ab", "x\r", "\ny", ""};
  std::mt19937 random(kSeed);
  std::string text = "one\r\ntwo\nthree\rfour";
  LineIndex index(text);
  for (int i = 0; i < 3000; ++i) {
    const std::size_t begin = random() % (text.size() + 1);
    const std::size_t removed = std::min<std::size_t>(text.size() - begin, random() % 4);
    const std::string& piece = pieces[random() % pieces.size()];
    text.replace(begin, removed, piece);
    // Called once the text has changed: the index gets the new text, while the removed length
    // still counts bytes of the old one.
    index.Edited(text, begin, removed, piece.size());
    const LineIndex fresh(text);
    ASSERT_EQ(index.LineCount(), fresh.LineCount())
        << "edit " << i << " of " << ::testing::PrintToString(text);
    for (std::size_t line = 0; line < fresh.LineCount(); ++line) {
      ASSERT_EQ(index.LineStart(line), fresh.LineStart(line)) << "edit " << i;
    }
    // Keeps the text short, as every round reads it whole. Text and index are reset together
    // because the next edit builds on an index that matches.
    if (text.size() > 200) {
      text = "a\r\nb";
      index = LineIndex(text);
    }
  }
}

TEST(Encodings, UtfEightIsTakenWhenOffered) {
  // The order of the offer does not count: utf-8 wins from second place, and without it the answer
  // is UTF-16, even for an empty list.
  EXPECT_EQ(ChooseEncoding(std::vector<std::string>{"utf-16", "utf-8"}), kUtf8);
  EXPECT_EQ(ChooseEncoding(std::vector<std::string>{"utf-32", "utf-16"}), kUtf16);
  EXPECT_EQ(ChooseEncoding(std::vector<std::string>{}), kUtf16);
}

}  // namespace
}  // namespace tarvix::lsp
