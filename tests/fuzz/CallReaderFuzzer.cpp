// Feeds arbitrary Basic source to the reader and checks what every reading must satisfy: the
// outcomes' spans lie inside the text and in order, a refusal's place is the one PlaceOf counts,
// and a call read and written back reads again as the same box; written once more, it stays as it
// is.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "CallReader.h"
#include "CallWriter.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "call reader fuzzer: %s\n", what);
    std::abort();
  }
}

bool Present(const std::string& text, const tarvix::ArgumentSource& source) {
  return !text.empty() || source.Code.has_value();
}

// The text comes back as it was, or as code when it was code; the code itself may lose the
// parentheses of a call that stands alone.
void CheckText(const std::string& before, const tarvix::ArgumentSource& from,
               const std::string& after, const tarvix::ArgumentSource& to, const char* what) {
  if (from.Code) {
    Check(to.Code.has_value(), what);
  } else {
    Check(!to.Code && after == before, what);
  }
}

void CheckWrittenBack(const tarvix::ReadCall& call) {
  const tarvix::WrittenCall written = WriteMsgBoxCall(call, call.Language);
  Check(written.Text.has_value() != written.Refusal.has_value(), "written neither or both ways");
  if (!written.Text) {
    return;
  }
  const auto again = tarvix::ReadOneMsgBoxCall(*written.Text);
  Check(again && again->Call, "a written call does not read again");
  const tarvix::ReadCall& read = *again->Call;
  const tarvix::BuilderSettings& was = call.Settings;
  const tarvix::BuilderSettings& is = read.Settings;
  Check(is.IconStyle == was.IconStyle && is.ButtonsStyle == was.ButtonsStyle &&
            is.DefaultButtonStyle == was.DefaultButtonStyle &&
            is.ModalityStyle == was.ModalityStyle && is.FlagsStyle == was.FlagsStyle,
        "the style does not read again");
  CheckText(was.MessageText, call.Sources.Message, is.MessageText, read.Sources.Message,
            "the message does not read again");
  CheckText(was.TitleText, call.Sources.Title, is.TitleText, read.Sources.Title,
            "the title does not read again");
  // The help arguments are written only together, and never to LibreOffice Basic.
  const bool help = Present(was.HelpFileText, call.Sources.HelpFile) &&
                    call.Language != tarvix::Dialect::LibreOffice;
  Check(written.HelpLeftOut ==
            (call.Language == tarvix::Dialect::LibreOffice &&
             (Present(was.HelpFileText, call.Sources.HelpFile) || !was.HelpContextText.empty())),
        "help left out is wrong");
  if (help) {
    CheckText(was.HelpFileText, call.Sources.HelpFile, is.HelpFileText, read.Sources.HelpFile,
              "the help file does not read again");
    Check(is.HelpContextText == was.HelpContextText, "the help context does not read again");
  } else {
    Check(!Present(is.HelpFileText, read.Sources.HelpFile) && is.HelpContextText.empty(),
          "help arguments appear");
  }
  const tarvix::WrittenCall twice = WriteMsgBoxCall(read, read.Language);
  const auto third = tarvix::ReadOneMsgBoxCall(twice.Text.value_or(""));
  Check(third && third->Call, "a call written twice does not read again");
  Check(WriteMsgBoxCall(*third->Call, third->Call->Language).Text == twice.Text,
        "a call written twice changes again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(bytes), size);
  std::size_t previousEnd = 0;
  for (const tarvix::CallOutcome& outcome : tarvix::ReadMsgBoxCalls(source)) {
    Check(outcome.Span.Begin >= previousEnd && outcome.Span.Begin < outcome.Span.End &&
              outcome.Span.End <= size,
          "a span is out of order or out of the text");
    previousEnd = outcome.Span.End;
    Check(outcome.Call.has_value() != outcome.Refusal.has_value(), "read neither or both ways");
    if (outcome.Refusal) {
      Check(outcome.Refusal->Offset >= outcome.Span.Begin &&
                outcome.Refusal->Offset <= outcome.Span.End,
            "a refusal lies outside its call");
      Check(outcome.Refusal->Place == tarvix::PlaceOf(source, outcome.Refusal->Offset),
            "a refusal's place is wrong");
      continue;
    }
    const tarvix::ReadCall& call = *outcome.Call;
    Check(call.Span == outcome.Span, "the call's span differs from its outcome's");
    const std::string_view text = source.substr(call.Span.Begin, call.Span.End - call.Span.Begin);
    for (const tarvix::ArgumentSource* argument :
         {&call.Sources.Message, &call.Sources.Title, &call.Sources.HelpFile}) {
      Check(!argument->Code || text.find(*argument->Code) != std::string_view::npos,
            "kept code is not the call's own text");
      Check(argument->Code || argument->ValueKnown, "a value neither known nor kept");
    }
    CheckWrittenBack(call);
  }
  return 0;
}
