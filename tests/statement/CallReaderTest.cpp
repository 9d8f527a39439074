/*
 * Checks how MsgBox calls are found in Basic source and taken apart into settings, and how the
 * reader words its refusals. Tables of short sources cover accepted calls, text that holds no
 * call, spans, and refusals; separate tests cover line and column counting. The last tests go the
 * whole way round: random settings are written as code by BuildMsgBoxCode, read back, and compared
 * with what can survive that trip. Helpers below work out that expectation, since line feeds,
 * unused help arguments and the dialect do not come back as they went in.
 */
#include "CallReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "BuilderSettings.h"
#include "CallWriter.h"
#include "ReadBack.h"
#include "SourcePlaces.h"
#include "StatementCode.h"
#include "StyleTables.h"
#include "StyleValue.h"

namespace tarvix {

// Lets GoogleTest print an argument's source in a failure message. It is found through the
// namespace of ArgumentSource, so it has to stay outside the unnamed namespace.
void PrintTo(const ArgumentSource& source, std::ostream* out) {
  *out << (source.Code ? ::testing::PrintToString(*source.Code) : "no code")
       << (source.ValueKnown ? ", value known" : ", value unknown");
}

namespace {

// The span's end is one past its last byte. The result points into the source, which has to
// outlive it.
std::string_view SpanText(std::string_view source, SourceSpan span) {
  return source.substr(span.Begin, span.End - span.Begin);
}

// The defaults describe the plainest call, a VB4 statement with style 0 and a message alone, so a
// row spells out only what differs. An empty call text means that the span covers the whole
// source.
struct ReadCase {
  std::string_view source;
  // The text of the call's span.
  std::string_view call;
  CallForm form = CallForm::Statement;
  Dialect dialect = Dialect::Vb4;
  // The sum of all style parts, not the parts one by one.
  std::int32_t style = 0;
  // The message after decoding: doubled quotes are single, and a lone CR or LF has become CR LF.
  std::string_view message;
  std::string_view title = "";
  std::string_view helpFile = "";
  std::string_view context = "";
  // True when the call is written with VBA in front, which then belongs to the span.
  bool qualified = false;
};

TEST(ReadMsgBoxCalls, ReadsTheCallsThatPeopleWrite) {
  using enum CallForm;
  using enum Dialect;
  // The style is computed, not looked up: vbCritical + vbYesNo is 16 + 4 = 20, and vbCritical +
  // vbCritical is 32, a different icon, while joining the two with Or leaves 16. The dialect
  // follows from the constants used: MB_ names mean LibreOffice, the value 768 or a help button
  // flag means VB6, and the rest counts as VB4. Parentheses around a whole argument list on a line
  // of its own still make a statement, but after the word Call they make a function.
  const ReadCase cases[] = {
      {R"(MsgBox "Hi")", R"(MsgBox "Hi")", Statement, Vb4, 0, "Hi"},
      {R"(msgbox "Hi", vbCritical + vbYesNo, "T")", R"(msgbox "Hi", vbCritical + vbYesNo, "T")",
       Statement, Vb4, 20, "Hi", "T"},
      {R"(MsgBox("x", 16))", R"(MsgBox("x", 16))", Statement, Vb4, 16, "x"},
      {R"(Call MsgBox("x", 16))", R"(MsgBox("x", 16))", Function, Vb4, 16, "x"},
      {R"(If MsgBox("Go?", vbYesNo) = vbYes Then)", R"(MsgBox("Go?", vbYesNo))", Function, Vb4, 4,
       "Go?"},
      {R"(Select Case MsgBox("Save?", 3))", R"(MsgBox("Save?", 3))", Function, Vb4, 3, "Save?"},
      {R"(x = MSGBOX("a"))", R"(MSGBOX("a"))", Function, Vb4, 0, "a"},
      {R"(VBA.MsgBox "q")", R"(VBA.MsgBox "q")", Statement, Vb4, 0, "q", "", "", "", true},
      {R"(r = vba.MsgBox("q", vbOKCancel))", R"(vba.MsgBox("q", vbOKCancel))", Function, Vb4, 1,
       "q", "", "", "", true},
      {R"(MsgBox ("a") & "b", 48)", R"(MsgBox ("a") & "b", 48)", Statement, Vb4, 48, "ab"},
      {R"(MsgBox "He said ""no""")", R"(MsgBox "He said ""no""")", Statement, Vb4, 0,
       R"(He said "no")"},
      {R"(MsgBox "a" & vbCrLf & "b" + vbCr + "c" & vbLf & "d" & vbNewLine & vbTab & vbNullString)",
       "", Statement, Vb4, 0, "a\r\nb\r\nc\r\nd\r\n\t"},
      {R"(MsgBox Chr(65) & Chr$(&H42) & ChrW(&O103) & ChrW$(8364&) & Chr(13%) & chr( 10))", "",
       Statement, Vb4, 0, "ABC€\r\n"},
      {R"(MsgBox "x", MB_ICONSTOP Or MB_YESNO)", "", Statement, LibreOffice, 20, "x"},
      {R"(MsgBox "x", vbQuestion + vbDefaultButton4)", "", Statement, Vb6, 32 + 768, "x"},
      {R"(MsgBox "x", 768)", "", Statement, Vb6, 768, "x"},
      {R"(MsgBox "x", vbMsgBoxHelpButton + vbMsgBoxRight)", "", Statement, Vb6, 16384 + 524288,
       "x"},
      {R"(MsgBox "x", vbCritical + vbCritical)", "", Statement, Vb4, 32, "x"},
      {R"(MsgBox "x", (vbCritical Or vbCritical) + &H1000& + vbOKOnly + vbDefaultButton1)", "",
       Statement, Vb4, 16 + 4096, "x"},
      {R"(MsgBox "x", vbApplicationModal + MB_OK + MB_DEFBUTTON1 + MB_APPLMODAL + 2)", "",
       Statement, LibreOffice, 2, "x"},
      {R"(MsgBox "x", , "T")", R"(MsgBox "x", , "T")", Statement, Vb4, 0, "x", "T"},
      {R"(MsgBox Title:="T", Prompt:="P", buttons:=vbExclamation)", "", Statement, Vb4, 48, "P",
       "T"},
      {R"(MsgBox "P", helpfile:="A.HLP", Context:=IDH_X)", "", Statement, Vb4, 0, "P", "", "A.HLP",
       "IDH_X"},
      {R"(MsgBox "P", 0, "T", "A.HLP", 12 + 3)", "", Statement, Vb4, 0, "P", "T", "A.HLP",
       "12 + 3"},
      {"10 MsgBox \"numbered\"", R"(MsgBox "numbered")", Statement, Vb4, 0, "numbered"},
  };
  for (const ReadCase& row : cases) {
    SCOPED_TRACE(row.source);
    const auto calls = ReadMsgBoxCalls(row.source);
    ASSERT_EQ(calls.size(), 1u);
    // The streamed sentence is evaluated only when the check fails, which is when a refusal is
    // expected in place of the call.
    ASSERT_TRUE(calls[0].Call.has_value()) << calls[0].Refusal->Sentence();
    const ReadCall& call = *calls[0].Call;
    EXPECT_EQ(SpanText(row.source, call.Span), row.call.empty() ? row.source : row.call);
    EXPECT_EQ(calls[0].Span, call.Span);
    EXPECT_EQ(call.Form, row.form);
    EXPECT_EQ(call.Language, row.dialect);
    EXPECT_EQ(call.Qualified, row.qualified);
    // Adds the separate style parts up again, so a part that was lost or counted twice changes the
    // number.
    EXPECT_EQ(ComputeLongStyleValue(call.Settings).Value, row.style);
    EXPECT_EQ(call.Settings.MessageText, row.message);
    EXPECT_EQ(call.Settings.TitleText, row.title);
    EXPECT_EQ(call.Settings.HelpFileText, row.helpFile);
    EXPECT_EQ(call.Settings.HelpContextText, row.context);
    // Default sources mean that each text argument was resolved completely and no code had to be
    // kept for it.
    EXPECT_EQ(call.Sources, ArgumentSources{});
  }
}

// A line's tokens are kept in the reader itself up to a usual count and on the heap past it, so
// calls are read on lines of every count about those edges, each with a call on the next line.
TEST(ReadMsgBoxCalls, ReadsLinesOfAnyNumberOfTokens) {
  // Each further term adds two tokens, an & and a literal, so the line grows in small steps past
  // the size of the reader's own storage.
  for (std::size_t terms = 1; terms < 300; ++terms) {
    std::string source = "MsgBox \"x\"";
    for (std::size_t term = 1; term < terms; ++term) {
      source += "&\"x\"";
    }
    // The style stands behind all the terms, so it is read correctly only if the tokens at the end
    // of a long line are kept. The second call shows that the next line starts afresh.
    source += ", 16\nMsgBox \"after\"";
    const auto calls = ReadMsgBoxCalls(source);
    ASSERT_EQ(calls.size(), 2u) << terms;
    ASSERT_TRUE(calls[0].Call && calls[1].Call) << terms;
    EXPECT_EQ(calls[0].Call->Settings.MessageText, std::string(terms, 'x')) << terms;
    EXPECT_EQ(calls[0].Call->Settings.IconStyle, 16) << terms;
    EXPECT_EQ(calls[1].Call->Settings.MessageText, "after") << terms;
  }
}

TEST(ReadMsgBoxCalls, FindsNoCallWhereNoneIsMade) {
  // The name alone is not enough. It does not count inside strings and comments, as the start of a
  // longer name, as a member of another object, or where it is declared or assigned to. VBA in
  // front is accepted only when it is not itself a member, hence the row with Me.
  const std::string_view sources[] = {
      R"(s = "MsgBox ""x""")",
      "' MsgBox \"x\"",
      "Rem MsgBox \"x\"",
      "a = 1: rem MsgBox \"x\"",
      "MsgBoxAnswer = 1",
      R"(oDlg.MsgBox "x")",
      R"(x = Me.VBA.MsgBox("x"))",
      "Sub MsgBox(s)",
      "Private Function MsgBox(s As String) As Integer",
      "MsgBox = 1",
      "Sub Show(MsgBox As String)",
      "",
  };
  for (const std::string_view source : sources) {
    EXPECT_TRUE(ReadMsgBoxCalls(source).empty()) << source;
  }
}

TEST(ReadMsgBoxCalls, SpansHoldTheCallAlone) {
  struct SpanCase {
    std::string_view source;
    std::vector<std::string_view> calls;
  };
  // A span stops before the colon, the comment or the Else that ends the call, without the blanks
  // in between, but runs on across continued lines. Rem after a dot is a member name and ends
  // nothing.
  const SpanCase cases[] = {
      {R"(a = 1: MsgBox "x": b = 2)", {R"(MsgBox "x")"}},
      {R"(MsgBox "x" ' a comment)", {R"(MsgBox "x")"}},
      {"MsgBox \"x\": Rem a comment", {"MsgBox \"x\""}},
      // LibreOffice Basic takes a Rem after code without a colon.
      {"MsgBox \"x\", vbCritical REM a comment", {"MsgBox \"x\", vbCritical"}},
      {"MsgBox Buttons:=4, Prompt:=\"x\" rem a comment", {"MsgBox Buttons:=4, Prompt:=\"x\""}},
      {"MsgBox o.Rem, 16", {"MsgBox o.Rem, 16"}},
      {R"(If a Then MsgBox "x" Else MsgBox "y")", {R"(MsgBox "x")", R"(MsgBox "y")"}},
      // A number ends where letters follow it, so that the Else of `16Else` ends the call.
      {R"(If a Then MsgBox "x", 16Else MsgBox "y")", {R"(MsgBox "x", 16)", R"(MsgBox "y")"}},
      {"MsgBox \"a\" _  \r\n    & \"b\", _\n vbCritical\r\nMsgBox \"c\"",
       {"MsgBox \"a\" _  \r\n    & \"b\", _\n vbCritical", "MsgBox \"c\""}},
      {"x = MsgBox(\"a\") + MsgBox(\"b\")\rMsgBox(\"c\")",
       {"MsgBox(\"a\")", "MsgBox(\"b\")", "MsgBox(\"c\")"}},
  };
  for (const SpanCase& row : cases) {
    SCOPED_TRACE(row.source);
    const auto calls = ReadMsgBoxCalls(row.source);
    std::vector<std::string_view> texts;
    for (const CallOutcome& call : calls) {
      texts.push_back(SpanText(row.source, call.Span));
    }
    EXPECT_EQ(texts, row.calls);
  }
}

TEST(ReadMsgBoxCalls, PlacesCountLinesAndCharacters) {
  const std::string_view source = "x = 1\r\n' é\nIf é = 1 Then MsgBox \"é\", _\r\n  16\rMsgBox 1";
  const auto calls = ReadMsgBoxCalls(source);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(PlaceOf(source, calls[0].Span.Begin), (SourcePlace{3, 15}));
  EXPECT_EQ(PlaceOf(source, calls[0].Span.End), (SourcePlace{4, 5}));
  EXPECT_EQ(PlaceOf(source, calls[1].Span.Begin), (SourcePlace{5, 1}));
}

// Places are counted sixteen bytes a step, so line breaks and characters of several bytes are
// put everywhere about the steps' edges, and the places asked in order and out of it.
TEST(PlaceOf, CountsAsOneByteAtATimeWouldWherePiecesFall) {
  // The slow count that the fast one has to match. A CR before an LF is not yet a line break and
  // takes a column, and the line advances at the LF. Bytes that continue a UTF-8 character add
  // nothing: for é the column grows at its first byte and stays at its second.
  const auto naive = [](std::string_view text, std::size_t offset) {
    SourcePlace place;
    for (std::size_t at = 0; at < offset; ++at) {
      const char c = text[at];
      if (c == '\n' || (c == '\r' && (at + 1 >= text.size() || text[at + 1] != '\n'))) {
        place = {place.Line + 1, 1};
      } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
        ++place.Column;
      }
    }
    return place;
  };
  std::mt19937 random(20261220);
  const std::string_view pieces[] = {"a",  "ab", "\xC3\xA9", "\xE2\x82\xAC",
                                     "\r", "\n", "\r\n",     " "};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const std::size_t count = random() % 90;
    for (std::size_t i = 0; i < count; ++i) {
      // Long runs without a line break, so that whole steps are counted too.
      text += random() % 4 == 0 ? pieces[random() % std::size(pieces)] : "x";
    }
    std::vector<std::size_t> offsets;
    // Offsets rise by one to seven bytes, so some of them fall inside a character or between CR
    // and LF. Zero is always among them, which keeps the list from being empty.
    for (std::size_t at = 0; at <= text.size(); at += 1 + random() % 7) {
      offsets.push_back(at);
    }
    // One object answers all the offsets of a round, so what it remembers from one question is put
    // to use in the next.
    SourcePlaces places(text);
    for (const std::size_t offset : offsets) {
      EXPECT_EQ(places.At(offset), naive(text, offset))
          << ::testing::PrintToString(text) << " at " << offset;
    }
    // Picks an offset from the list again, mostly an earlier one than the last asked, for which
    // counting onward from the last place would not do.
    const std::size_t back = offsets[random() % offsets.size()];
    EXPECT_EQ(places.At(back), naive(text, back))
        << ::testing::PrintToString(text) << " back at " << back;
  }
}

TEST(ReadMsgBoxCalls, PlacesCountLongLinesOfManyBytesACharacter) {
  std::string message;
  for (int i = 0; i < 3000; ++i) {
    message += i % 3 == 0 ? "é" : i % 3 == 1 ? "€" : "a";
  }
  // The message has 3000 characters in 6000 bytes, a third each of one, two and three bytes. The
  // comment line above the call puts the same bytes in front of it, so that line must not leak
  // into the column.
  const std::string source = "' " + message + "\r\nx = 1: MsgBox \"" + message + "\", 16\r\n";
  const auto calls = ReadMsgBoxCalls(source);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(PlaceOf(source, calls[0].Span.Begin), (SourcePlace{2, 8}));
  // The call starts at column 8; then come 7 characters for the name and its blank, 3000 of
  // message with two quotes, and 4 for the style.
  EXPECT_EQ(PlaceOf(source, calls[0].Span.End), (SourcePlace{2, 8 + 7 + 3002 + 4}));
}

TEST(ReadMsgBoxCalls, RefusesWhatItCannotRead) {
  struct RefusalCase {
    std::string_view source;
    std::string_view sentence;
  };
  // The place names the argument at fault, or the spot where a missing one would stand: column 8
  // for an empty first argument, but the call's own column when nothing follows the name. A known
  // name can still be refused, as vbYes is an answer and no style. &HFFFF is a 16-bit literal, so
  // it arrives as -1.
  const RefusalCase cases[] = {
      {"x = 1\nMsgBox \"x\", 80",
       "The style at line 2, column 13 adds up to 80, which is no icon."},
      {R"(MsgBox "x", sStyle)",
       "The style at line 1, column 13 holds sStyle, which is not a constant."},
      {R"(MsgBox "x", vbYes + 1)",
       "The style at line 1, column 13 holds vbYes, which is not a constant."},
      {R"(MsgBox "x", 6)",
       "The style at line 1, column 13 adds up to 6, which is no set of buttons."},
      {R"(MsgBox "x", 1024)",
       "The style at line 1, column 13 adds up to 1024, which is no default button."},
      {R"(MsgBox "x", 8192)",
       "The style at line 1, column 13 adds up to 8192, which is no modality."},
      {R"(MsgBox "x", 32768)",
       "The style at line 1, column 13 adds up to 32768, which holds a flag that MsgBox has none "
       "of."},
      {R"(MsgBox "x", &HFFFF)", "The style at line 1, column 13 adds up to -1, which is no style."},
      {R"(MsgBox "x", 16 - 1)",
       "The style at line 1, column 13 is not a constant sum of style values."},
      {R"(MsgBox , 16)", "The message at line 1, column 8 is left out."},
      {R"(MsgBox)", "The message at line 1, column 1 is left out."},
      {R"(x = MsgBox())", "The message at line 1, column 5 is left out."},
      {R"(MsgBox Title:="T")", "The message at line 1, column 8 is left out."},
      {R"(MsgBox "a", 0, "T", "F", 1, 2)",
       "The call at line 1, column 29 has more than five arguments."},
      {R"(MsgBox "a", Icon:=16)",
       "The call at line 1, column 13 names an argument Icon, which MsgBox has none of."},
      {R"(MsgBox "a", Prompt:="b")", "The message at line 1, column 13 is given twice."},
      {R"(MsgBox Prompt:="a", 16)",
       "The call at line 1, column 21 has an argument without a name after a named one."},
      {R"(x = MsgBox("a", 16)",
       "The call at line 1, column 11 has no closing parenthesis on its line."},
      {R"(x = MsgBox)",
       "The call at line 1, column 5 is not followed by its arguments in parentheses."},
      {"MsgBox \"a\", 16, _' the title\n", "The title at line 1, column 17 ends in a lone _."},
      {"x = MsgBox(as)", "The message at line 1, column 12 begins with the keyword As."},
      {"MsgBox (= 1)", "The message at line 1, column 9 begins with an equals sign."},
      {R"(x = MsgBox(a Else b))", "The message at line 1, column 14 holds the keyword Else."},
      {"MsgBox \"a\", , , , 5",
       "The help context at line 1, column 19 is given without a help file."},
      {R"(MsgBox a & "b, 16)",
       "The message at line 1, column 12 holds a string that is not closed on its line."},
      {R"(MsgBox "a", 16, (t)), "x")",
       "The title at line 1, column 20 closes a parenthesis that it did not open."},
      {R"(MsgBox "a", 16, "t", f(x, 1)",
       "The help file at line 1, column 22 leaves a parenthesis open."},
      {R"(MsgBox Title:= Title:="T", Prompt:="P")",
       "The title at line 1, column 21 holds a := that follows no name of its own."},
      {R"(MsgBox "a" := "b")",
       "The message at line 1, column 12 holds a := that follows no name of its own."},
  };
  for (const RefusalCase& row : cases) {
    SCOPED_TRACE(row.source);
    const auto calls = ReadMsgBoxCalls(row.source);
    // A call that cannot be read is still reported as an outcome, not left out of the list.
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_TRUE(calls[0].Refusal.has_value());
    EXPECT_FALSE(calls[0].Call.has_value());
    EXPECT_EQ(calls[0].Refusal->Sentence(), row.sentence);
    // The line and column in the sentence come from a stored place, which has to agree with the
    // stored offset.
    EXPECT_EQ(calls[0].Refusal->Place, PlaceOf(row.source, calls[0].Refusal->Offset));
  }
}

TEST(ReadMsgBoxCalls, KeepsTextArgumentsThatAreCode) {
  // The raw string holds a real line break after the underscore, so the help file argument spans
  // two lines.
  const std::string_view source = R"(MsgBox "File " & sName, vbCritical, GetTitle(), App.Path _
    & "\x.hlp", 7)";
  const auto call = ReadOneMsgBoxCall(source);
  ASSERT_TRUE(call && call->Call);
  const ArgumentSources& sources = call->Call->Sources;
  EXPECT_EQ(sources.Message.Code, R"("File " & sName)");
  EXPECT_TRUE(sources.Message.Kept());
  EXPECT_EQ(sources.Title.Code, "GetTitle()");
  // Code is kept exactly as written, with its continuation and indent, so that it can be put back
  // unchanged.
  EXPECT_EQ(sources.HelpFile.Code, "App.Path _\n    & \"\\x.hlp\"");
  EXPECT_TRUE(sources.HelpFile.Kept());
  // One variable in the message makes all of it code; the literal part is not offered as text by
  // itself.
  EXPECT_EQ(call->Call->Settings.MessageText, "");
  EXPECT_EQ(call->Call->Settings.HelpContextText, "7");
  // Chr above 127 depends on the code page, a surrogate is no character: both are code.
  // A name inside another call's parentheses is that call's.
  for (std::string_view code : {"MsgBox Chr(200)", "MsgBox ChrW(&HD800)", "MsgBox Chr(n)",
                                R"(MsgBox Format(n, Format:="0"))"}) {
    const auto kept = ReadOneMsgBoxCall(code);
    ASSERT_TRUE(kept && kept->Call) << code;
    EXPECT_TRUE(kept->Call->Sources.Message.Kept()) << code;
    // Seven bytes are the name and the blank after it; the rest is the argument.
    EXPECT_EQ(kept->Call->Sources.Message.Code, code.substr(7)) << code;
  }
}

TEST(ReadMsgBoxCalls, ResolvesTheVariablesThatTarvixBuildsUp) {
  // Mirrors the lines written for a long message: a Dim, a first assignment, then assignments that
  // append. The declaration of Answer stands between the build-up and the call and must not break
  // the link.
  const std::string_view source =
      "Dim Msg As String\r\n"
      "Msg = \"one\"+chr( 13)\r\n"
      "Msg = Msg +\"two\"\r\n"
      "Dim Title As String\r\n"
      "Title = \"T\"\r\n"
      "Dim Answer As Integer\r\n"
      "Answer = MsgBox(Msg , vbCritical , Title)\r\n"
      "MsgBox Msg\r\n";
  const auto calls = ReadMsgBoxCalls(source);
  ASSERT_EQ(calls.size(), 2u);
  ASSERT_TRUE(calls[0].Call && calls[1].Call);
  const ReadCall& built = *calls[0].Call;
  // The chr( 13) alone is read as a full line break, which is why a line feed appears that the
  // source never spells out.
  EXPECT_EQ(built.Settings.MessageText, "one\r\ntwo");
  EXPECT_EQ(built.Settings.TitleText, "T");
  // The variable's name is kept as code even though its value is known, so both facts about the
  // argument are available.
  EXPECT_EQ(built.Sources.Message, (ArgumentSource{"Msg", true}));
  EXPECT_EQ(built.Sources.Title, (ArgumentSource{"Title", true}));
  // The second call's line comes after another statement, not after the build-up.
  EXPECT_EQ(calls[1].Call->Sources.Message, (ArgumentSource{"Msg", false}));
  EXPECT_EQ(calls[1].Call->Settings.MessageText, "");
}

TEST(ReadOneMsgBoxCall, RefusesASecondCall) {
  EXPECT_FALSE(ReadOneMsgBoxCall("x = 1").has_value());
  // Without any call the result is empty, but with two it is a refusal placed at the second one.
  const auto one = ReadOneMsgBoxCall("MsgBox \"a\"\nMsgBox \"b\"");
  ASSERT_TRUE(one && one->Refusal);
  EXPECT_EQ(one->Refusal->Sentence(),
            "The call at line 2, column 1 is a second call, where one alone was expected.");
  // The first call takes 10 bytes and the line feed one, so the second runs from 11 to 21.
  EXPECT_EQ(one->Span, (SourceSpan{11, 21}));
}

// Random texts from the pieces that matter to the reader: quotes, every kind of line end, control
// characters, multi-byte UTF-8, and what looks like code inside a literal.
std::string RandomText(std::mt19937& random, std::size_t pieces) {
  static const char* const kPieces[] = {"a", "Z",    " ",  "\t", "\"", "\r\n",   "\r",   "\n",
                                        "é", "€",    "日", ",",  "+",  "\x01",   "\x7f", " _",
                                        "'", "Rem ", ":",  "&",  "(",  "MsgBox", ")"};
  std::string text;
  // Draws the number of pieces once, from zero up to the given count, so empty texts occur as
  // well.
  for (std::size_t n = random() % (pieces + 1); n > 0; --n) {
    text += kPieces[random() % std::size(kPieces)];
  }
  return text;
}

// Works for tables whose rows carry an ItemNumber. The table must not be empty, since its size is
// the divisor.
template <typename Rows>
std::int32_t RandomValue(std::mt19937& random, const Rows& rows) {
  return rows[random() % rows.size()].ItemNumber;
}

// Draws settings that the given dialect can express. The length bounds the message, counted in
// pieces and not in bytes.
BuilderSettings RandomSettings(std::mt19937& random, Dialect dialect, std::size_t length) {
  BuilderSettings settings;
  settings.MessageText = RandomText(random, length);
  // At least a third of the titles, and half of the help files below, are empty, so calls with
  // arguments left out are common.
  settings.TitleText = RandomText(random, random() % 3 == 0 ? 0 : 8);
  settings.HelpFileText = RandomText(random, random() % 2 == 0 ? 0 : 8);
  static const char* const kContexts[] = {"", "0", "7", "IDH_SAVE", "12 + 3", "&H10"};
  settings.HelpContextText = kContexts[random() % std::size(kContexts)];
  // Icon rows hold their number in Value, so RandomValue does not fit them.
  settings.IconStyle = IconOptions()[random() % IconOptions().size()].Value;
  settings.ButtonsStyle = RandomValue(random, ButtonSetOptions());
  settings.DefaultButtonStyle = RandomValue(random, DefaultButtonOptions(dialect));
  settings.ModalityStyle = RandomValue(random, ModalityOptions());
  // The other dialects keep flags at zero. Each flag is drawn independently, so none, some or all
  // of them can be set together.
  if (dialect == Dialect::Vb6) {
    for (const StyleOption& flag : FlagOptions()) {
      settings.FlagsStyle |= random() % 3 == 0 ? flag.ItemNumber : 0;
    }
  }
  return settings;
}

// What the reader must find in the code that BuildMsgBoxCode writes for `settings`.
BuilderSettings ExpectedSettings(const BuilderSettings& settings, Dialect dialect) {
  // Starts from a copy, because the style parts have to come back unchanged.
  BuilderSettings expected = settings;
  // The text read back is not always the text given: line feeds are dropped in writing, and a
  // carriage return is read as CR LF.
  expected.MessageText = testing::AsReadBack(settings.MessageText);
  expected.TitleText = testing::AsReadBack(settings.TitleText);
  // Help arguments are written only outside LibreOffice and only with a help file, so a context
  // without one is lost. The test looks at the original text, so a help file of line feeds alone
  // still keeps its context.
  const bool helpWritten = dialect != Dialect::LibreOffice && !settings.HelpFileText.empty();
  expected.HelpFileText = helpWritten ? testing::AsReadBack(settings.HelpFileText) : "";
  expected.HelpContextText = helpWritten ? settings.HelpContextText : "";
  return expected;
}

// The reader sees only the code, so it can name a dialect only where the style gives it away. A
// LibreOffice call with style 0 has no MB_ name in it and is therefore expected to read as VB4.
Dialect ExpectedDialect(const BuilderSettings& settings, Dialect dialect) {
  // Flags and the fourth default button, 768, are the values that only VB6 has.
  const bool vb6Value = settings.FlagsStyle != 0 || settings.DefaultButtonStyle == 768;
  const bool named = settings.IconStyle != 0 || settings.ButtonsStyle != 0 ||
                     settings.DefaultButtonStyle != 0 || settings.ModalityStyle != 0;
  if (dialect == Dialect::LibreOffice && named) {
    return Dialect::LibreOffice;
  }
  return vb6Value ? Dialect::Vb6 : Dialect::Vb4;
}

// Compares field by field so that a failure names the field. A new setting has to be added here to
// be checked by the round trips.
void ExpectSameSettings(const BuilderSettings& read, const BuilderSettings& expected) {
  EXPECT_EQ(read.MessageText, expected.MessageText);
  EXPECT_EQ(read.TitleText, expected.TitleText);
  EXPECT_EQ(read.HelpFileText, expected.HelpFileText);
  EXPECT_EQ(read.HelpContextText, expected.HelpContextText);
  EXPECT_EQ(read.IconStyle, expected.IconStyle);
  EXPECT_EQ(read.ButtonsStyle, expected.ButtonsStyle);
  EXPECT_EQ(read.DefaultButtonStyle, expected.DefaultButtonStyle);
  EXPECT_EQ(read.ModalityStyle, expected.ModalityStyle);
  EXPECT_EQ(read.FlagsStyle, expected.FlagsStyle);
}

TEST(ReadMsgBoxCalls, ReadsBackEverythingTarvixWrites) {
  constexpr ResultForm kForms[] = {ResultForm::Statement, ResultForm::If, ResultForm::Select,
                                   ResultForm::Assign};
  std::mt19937 random(20261221);
  int builtUpRounds = 0;
  for (int round = 0; round < 3000; ++round) {
    const Dialect dialect = Dialects()[random() % Dialects().size()];
    const ResultForm form = kForms[random() % std::size(kForms)];
    // Some rounds need continuations, some more than VB reads, so that variables are built up.
    const std::size_t length = std::vector<std::size_t>{12, 12, 300, 3000}[random() % 4];
    // A third of the rounds have no line limit, given as 0; the others get a limit of 80 to 279.
    const std::size_t maxLine = random() % 3 == 0 ? 0 : 80 + random() % 200;
    const BuilderSettings settings = RandomSettings(random, dialect, length);
    // Tarvix's own names for the build-ups, and those a caller gives.
    static const char* const kVariables[] = {"", "", "Notice", "msg2", "Second_Notice"};
    const std::string variable = kVariables[random() % std::size(kVariables)];
    // The name that the generated code uses for the message when the caller gives none.
    const std::string message = variable.empty() ? "Msg" : variable;
    const CodeResult code = BuildMsgBoxCode(settings, {dialect, form, maxLine}, variable);
    // There is no code to read back for an empty message, so the round is skipped.
    if (code.Outcome == StatementOutcome::EmptyMessage) {
      continue;
    }
    const std::string_view lineEnd = random() % 2 == 0 ? "\r\n" : "\n";
    std::string source;
    for (const std::string& line : code.Lines) {
      source += line;
      source += lineEnd;
    }
    SCOPED_TRACE(source.substr(0, 400));
    const auto calls = ReadMsgBoxCalls(source);
    // The random texts contain the word MsgBox, quotes and comment marks, and none of these may
    // show up as a second call.
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_TRUE(calls[0].Call.has_value()) << calls[0].Refusal->Sentence();
    const ReadCall& call = *calls[0].Call;
    ExpectSameSettings(call.Settings, ExpectedSettings(settings, dialect));
    EXPECT_EQ(call.Language, ExpectedDialect(settings, dialect));
    EXPECT_EQ(call.Form, form == ResultForm::Statement ? CallForm::Statement : CallForm::Function);
    // Whether the message was built up is read off the generated code, so the test does not have
    // to repeat the writer's rule for when to do so.
    const bool builtUp = source.starts_with("Dim " + message + " As String");
    builtUpRounds += builtUp ? 1 : 0;
    EXPECT_EQ(call.Sources.Message, (builtUp ? ArgumentSource{message, true} : ArgumentSource{}));
    // Titles and help files have at most eight pieces here, short enough to be written as literals
    // in the call. The long ones have a test of their own below.
    EXPECT_FALSE(call.Sources.Title.Kept());
    EXPECT_FALSE(call.Sources.HelpFile.Kept());
    // A title or help file of line feeds alone is written as "", which reads back as none.
    const bool noneLost =
        testing::AsReadBack(settings.TitleText).empty() == settings.TitleText.empty() &&
        testing::AsReadBack(settings.HelpFileText).empty() == settings.HelpFileText.empty();
    // With a line limit the code may contain continuations that the rewritten call need not place
    // alike, so the exact text is compared only without one.
    if (maxLine == 0 && noneLost) {
      // On one line, writing the call again gives exactly the code Tarvix wrote; an empty help
      // context leaves the blank after its separator, which the span does not hold.
      std::string written = WriteMsgBoxCall(call, dialect).Text.value_or("");
      if (written.ends_with(" , ")) {
        written.pop_back();
      }
      EXPECT_EQ(written, SpanText(source, call.Span));
    }
  }
  // Guards the test itself: if the random rounds seldom reached a build-up, the checks on it would
  // pass without showing much.
  EXPECT_GT(builtUpRounds, 100);
}

TEST(ReadMsgBoxCalls, ResolvesTheTitleAndHelpFileThatTarvixBuildsUpWhenTheyAreLong) {
  for (const Dialect dialect : Dialects()) {
    SCOPED_TRACE(DialectName(dialect));
    BuilderSettings settings = InitialBuilderSettings();
    // Each text is far longer than the limit of 80, so all three are built up in variables of
    // their own before the call.
    settings.MessageText = std::string(3000, 'M');
    settings.TitleText = std::string(3000, 'T');
    settings.HelpFileText = std::string(3000, 'H');
    settings.HelpContextText = "1";
    std::string source;
    for (const std::string& line :
         BuildMsgBoxCode(settings, {dialect, ResultForm::Assign, 80}).Lines) {
      source += line + "\n";
    }
    const auto call = testing::ReadCallIn(source);
    ASSERT_TRUE(call.has_value());
    // LibreOffice code carries no help arguments, so there the help file has neither text nor
    // variable.
    const bool help = dialect != Dialect::LibreOffice;
    ExpectSameSettings(call->Settings, ExpectedSettings(settings, dialect));
    EXPECT_EQ(call->Sources.Message, (ArgumentSource{"Msg", true}));
    EXPECT_EQ(call->Sources.Title, (ArgumentSource{"Title", true}));
    EXPECT_EQ(call->Sources.HelpFile, (help ? ArgumentSource{"HelpFile", true} : ArgumentSource{}));
  }
}

}  // namespace
}  // namespace tarvix
