/*
 * Turns the calls read from a source file into indented JSON. CallsAsJson chooses the calls, and
 * CallJson writes each one's span followed by either its refusal or its dialect, form, settings
 * and kept arguments. Style numbers go back to command-line names through the option tables, and
 * null stands for a value that cannot be given.
 */
#include "CallJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "StyleTables.h"
#include "StyleValue.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kIndent = 2;

Json PlaceJson(const FilePlace& at) {
  return {{"offset", at.Offset}, {"line", at.Place.Line}, {"column", at.Place.Column}};
}

// The command-line name of the row whose value `value` is, or null for a value no row has.
template <typename Row, typename Value>
Json NameOf(std::span<const Row> rows, Value value, Value Row::*field) {
  // The member pointer is the projection, so rows are compared by that one field, and the first
  // match wins.
  const auto row = std::ranges::find(rows, value, field);
  return row == rows.end() ? Json(nullptr) : Json(row->CommandLineName);
}

// Null says that the value is not known, which a reader must be able to tell from a known empty
// text, written as "".
Json TextJson(const std::string& text, const tarvix::ArgumentSource& source) {
  return source.ValueKnown ? Json(text) : Json(nullptr);
}

// Vb6 has its own computation with its own outcome; the other dialects share ComputeStyleValue. An
// outcome other than Computed gives null, so that no misleading number is written.
Json StyleJson(const tarvix::BuilderSettings& settings, tarvix::Dialect dialect) {
  if (dialect == tarvix::Dialect::Vb6) {
    const auto style = tarvix::ComputeLongStyleValue(settings);
    return style.Outcome == tarvix::StyleOutcome::Computed ? Json(style.Value) : Json(nullptr);
  }
  const auto style = tarvix::ComputeStyleValue(settings);
  return style.Outcome == tarvix::StyleOutcome::Computed ? Json(style.Value) : Json(nullptr);
}

Json SettingsJson(const tarvix::ReadCall& call) {
  const tarvix::BuilderSettings& settings = call.Settings;
  Json flags = Json::array();
  for (const tarvix::StyleOption& flag : tarvix::FlagOptions()) {
    // FlagsStyle is a set of bits, so several flags can be named: with rows numbered 16 and 32, a
    // value of 48 lists both, in table order.
    if ((settings.FlagsStyle & flag.ItemNumber) != 0) {
      flags.push_back(flag.CommandLineName);
    }
  }
  // The default button is looked up in the Vb6 table whatever the call's dialect; only "style"
  // depends on call.Language. The keys come out in the order written here, because Json is the
  // ordered variant.
  return {
      {"message", TextJson(settings.MessageText, call.Sources.Message)},
      {"title", TextJson(settings.TitleText, call.Sources.Title)},
      {"help-file", TextJson(settings.HelpFileText, call.Sources.HelpFile)},
      {"help-context", settings.HelpContextText},
      {"icon", NameOf(tarvix::IconOptions(), settings.IconStyle, &tarvix::IconOption::Value)},
      {"buttons",
       NameOf(tarvix::ButtonSetOptions(), settings.ButtonsStyle, &tarvix::StyleOption::ItemNumber)},
      {"default-button", NameOf(tarvix::DefaultButtonOptions(tarvix::Dialect::Vb6),
                                settings.DefaultButtonStyle, &tarvix::StyleOption::ItemNumber)},
      {"modality",
       NameOf(tarvix::ModalityOptions(), settings.ModalityStyle, &tarvix::StyleOption::ItemNumber)},
      {"flags", flags},
      {"style", StyleJson(settings, call.Language)},
  };
}

// The arguments written back as their code: kept, or a variable that the lines before the call
// fill.
Json KeptJson(const tarvix::ArgumentSources& sources) {
  // Made an object at once, so that a call with nothing kept gives {}; a default Json would be
  // written as null.
  Json kept = Json::object();
  const std::pair<const char*, const tarvix::ArgumentSource*> texts[] = {
      {"message", &sources.Message},
      {"title", &sources.Title},
      {"help-file", &sources.HelpFile},
  };
  for (const auto& [name, source] : texts) {
    if (source->Code) {
      kept[name] = *source->Code;
    }
  }
  return kept;
}

Json CallJson(const CallInFile& call) {
  Json json = {{"span", {{"begin", PlaceJson(call.Begin)}, {"end", PlaceJson(call.End)}}}};
  if (call.Outcome.Refusal) {
    // The sentence names the place in the file, which in a stored module is not the source's.
    tarvix::ReadRefusal refusal = *call.Outcome.Refusal;
    // Changed on a copy and before Sentence() is called, so that the sentence agrees with the
    // fields beside it and the outcome stays as it was.
    refusal.Offset = call.Refused.Offset;
    refusal.Place = call.Refused.Place;
    json["refusal"] = {
        {"argument", refusal.Argument}, {"offset", refusal.Offset},
        {"line", refusal.Place.Line},   {"column", refusal.Place.Column},
        {"reason", refusal.Reason},     {"sentence", refusal.Sentence()},
    };
    return json;
  }
  // With neither a refusal nor a call, the span is all there is to tell.
  if (!call.Outcome.Call) {
    return json;
  }
  const tarvix::ReadCall& read = *call.Outcome.Call;
  json["dialect"] = tarvix::DialectName(read.Language);
  json["form"] = read.Form == tarvix::CallForm::Statement ? "statement" : "function";
  json["qualified"] = read.Qualified;
  json["settings"] = SettingsJson(read);
  json["kept"] = KeptJson(read.Sources);
  return json;
}

}  // namespace

std::string CallsAsJson(const SourceFile& file, bool all) {
  // This is also the result for a file without calls: [] with `all`, null without it.
  Json json = all ? Json::array() : Json(nullptr);
  for (const CallInFile& call : file.Calls()) {
    if (!all) {
      json = CallJson(call);
      break;
    }
    json.push_back(CallJson(call));
  }
  // The replace handler puts U+FFFD in place of invalid UTF-8, on which the default handler would
  // throw. Other non-ASCII text is written unescaped.
  return json.dump(kIndent, ' ', false, Json::error_handler_t::replace) + "\n";
}
