/*
 * Takes the bodies of JSON-RPC messages from an editor and sends back answers, diagnostics and
 * edits for calls in Basic code. Serve checks that a body is UTF-8 and parses it, and ServeMessage
 * sorts the result into requests, notifications and responses, each with its own dispatcher. The
 * handlers share the open documents, which didOpen, didChange and didClose keep up to date, and
 * the position encoding and client abilities that Initialize settles, so ServeRequest refuses
 * other requests until that has run. Edits are not made to the stored text here: they go out in
 * code actions or as workspace/applyEdit requests, whose responses are matched through pending_. A
 * statement from the builder comes back later, through Answered, and takes the same way out.
 */
#include "LanguageServer.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "BasicLexer.h"
#include "BoxDescription.h"
#include "BuilderDialogs.h"
#include "CallActions.h"
#include "CodePlacement.h"
#include "OpenDocument.h"
#include "Utf8Validation.h"

namespace tarvix::lsp {
namespace {

using Json = nlohmann::json;

// The protocol's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;

// window/showMessage's types.
constexpr int kError = 1;
constexpr int kWarning = 2;
constexpr int kInfo = 3;

// Diagnostic severities are numbered apart from window/showMessage's types, so this is a constant
// of its own although kWarning has the same value.
constexpr int kSeverityWarning = 2;
// Tells the client that it may send changed ranges alone; DidChange takes whole texts as well.
constexpr int kIncrementalSync = 2;
// The command names go out to the client in Initialize and in the actions, and come back in
// ExecuteCommand, which compares them exactly.
constexpr std::string_view kApplyCommand = "tarvix.applyChange";
constexpr std::string_view kEditCommand = "tarvix.editMsgBox";
constexpr std::string_view kInsertCommand = "tarvix.insertMsgBox";
constexpr std::string_view kSettingsSection = "tarvix";
constexpr std::string_view kDialectSetting = "dialect";
constexpr std::string_view kSource = "tarvix";
// Initialize announces this kind as a literal of its own, so a change here has to be made there
// too.
constexpr std::string_view kRewriteKind = "refactor.rewrite";

// The dot is part of each entry because IsBasic cuts the extension from the dot on.
constexpr std::array<std::string_view, 5> kExtensions = {".bas", ".cls", ".frm", ".vba", ".xba"};
constexpr std::array<std::string_view, 7> kLanguageIds = {
    "vb", "vba", "bas", "basic", "vb6", "libreoffice-basic", "xba",
};

// Parameters that are not as the protocol has them; answered with InvalidParams.
class BadParams : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Gives null both for a missing member and for a value that is no object, so lookups can be
// chained over whatever a client sent without checking each level. The pointer leads into `object`
// and lasts no longer than it does.
const Json* Member(const Json& object, std::string_view name) {
  if (!object.is_object()) {
    return nullptr;
  }
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// The required form of Member. The BadParams it throws is caught in ServeRequest, which answers
// with InvalidParams, or in ServeNotification, which shows a warning; code that runs outside those
// two must not let it escape.
const Json& Need(const Json& object, std::string_view name) {
  const Json* member = Member(object, name);
  if (member == nullptr) {
    throw BadParams("The parameters lack \"" + std::string(name) + "\".");
  }
  return *member;
}

const Json& NeedObject(const Json& object, std::string_view name) {
  const Json& member = Need(object, name);
  if (!member.is_object()) {
    throw BadParams("\"" + std::string(name) + "\" is not an object.");
  }
  return member;
}

std::string NeedString(const Json& object, std::string_view name) {
  const Json& member = Need(object, name);
  if (!member.is_string()) {
    throw BadParams("\"" + std::string(name) + "\" is not a string.");
  }
  return member.get<std::string>();
}

// A number written with a fraction or an exponent, such as 3.0, is parsed as floating point and
// refused here even when its value is whole.
std::int64_t NeedInteger(const Json& object, std::string_view name) {
  const Json& member = Need(object, name);
  if (!member.is_number_integer()) {
    throw BadParams("\"" + std::string(name) + "\" is not a whole number.");
  }
  return member.get<std::int64_t>();
}

// The parser stores whole numbers from 0 up as unsigned and negative ones as signed, so this one
// test refuses -1 as well as 1.5, and the conversion to std::size_t cannot wrap a negative number
// round.
std::size_t NeedCount(const Json& object, std::string_view name) {
  const Json& member = Need(object, name);
  if (!member.is_number_unsigned()) {
    throw BadParams("\"" + std::string(name) + "\" is not a whole number from 0.");
  }
  return member.get<std::size_t>();
}

Position NeedPosition(const Json& object, std::string_view name) {
  const Json& position = NeedObject(object, name);
  return {NeedCount(position, "line"), NeedCount(position, "character")};
}

// A step missing along the path, a parent that is no object and a value that is no boolean all
// count as false, so an ability is taken as present only when the client states it outright.
bool FlagAt(const Json& object, std::initializer_list<std::string_view> path) {
  const Json* at = &object;
  for (const std::string_view name : path) {
    at = Member(*at, name);
    if (at == nullptr) {
      return false;
    }
  }
  return at->is_boolean() && at->get<bool>();
}

// Gives an empty list when the path breaks off or ends in something other than an array, and
// passes over items that are not strings. Callers therefore cannot tell a missing list from an
// empty one.
std::vector<std::string> StringsAt(const Json& object,
                                   std::initializer_list<std::string_view> path) {
  const Json* at = &object;
  for (const std::string_view name : path) {
    at = Member(*at, name);
    if (at == nullptr) {
      return {};
    }
  }
  std::vector<std::string> strings;
  if (at->is_array()) {
    for (const Json& item : *at) {
      if (item.is_string()) {
        strings.push_back(item.get<std::string>());
      }
    }
  }
  return strings;
}

// Whether the document is Basic that Tarvix reads: by its file's extension or its language id.
bool IsBasic(std::string_view uri, std::string_view languageId) {
  const std::size_t dot = uri.find_last_of("./");
  const std::string_view extension = dot == std::string_view::npos ? "" : uri.substr(dot);
  return std::ranges::any_of(
             kExtensions,
             [&](std::string_view known) { return detail::SameWord(known, extension); }) ||
         std::ranges::find(kLanguageIds, languageId) != kLanguageIds.end();
}

std::string NameOf(std::string_view uri) {
  const std::size_t slash = uri.find_last_of('/');
  return std::string(slash == std::string_view::npos ? uri : uri.substr(slash + 1));
}

std::string MiB(std::size_t bytes) {
  // Rounds up, so a text one byte over a limit of whole MiB is not reported as being exactly as
  // long as the limit: 1048577 bytes give "2 MiB".
  return std::to_string((bytes + 1024 * 1024 - 1) / (1024 * 1024)) + " MiB";
}

// The body with each byte that is not UTF-8 made a '?', so that what it asks can still be told.
std::string Mended(std::string_view body) {
  std::string mended(body);
  std::size_t at = 0;
  while (const auto bad = FirstBadUtf8Byte(std::string_view(mended).substr(at))) {
    at += *bad;
    mended[at] = '?';
  }
  return mended;
}

}  // namespace

// A null `dialogs` means that there is no builder: Initialize then leaves out the edit and insert
// commands, CodeActions does not offer them and ExecuteCommand refuses them.
LanguageServer::LanguageServer(Sender send, std::string version, BuilderDialogs* dialogs)
    : send_(std::move(send)), version_(std::move(version)), dialogs_(dialogs) {}

// Destroying the documents that documents_ owns needs OpenDocument as a complete type, which it is
// in this file.
LanguageServer::~LanguageServer() = default;

void LanguageServer::Serve(std::string_view body) {
  // Checked ahead of the parser, which would reject such bytes too but leave no way to tell which
  // document or request they belonged to.
  if (const auto bad = FirstBadUtf8Byte(body)) {
    ServeUndecodable(body, *bad);
    return;
  }
  Json message;
  try {
    message = Json::parse(body);
  } catch (const Json::parse_error& error) {
    Fail(
        nullptr, kParseError,
        "The message is not valid JSON: it breaks off at byte " + std::to_string(error.byte) + ".");
    // A number beyond the range of a double, such as 1e999, is valid JSON grammar, and the parser
    // reports it with this other exception; uncaught, it would leave Serve.
    return;
  } catch (const Json::out_of_range&) {
    Fail(nullptr, kParseError, "The message holds a number too large to be read.");
    return;
  }
  ServeMessage(message);
}

void LanguageServer::Refuse(const Frame& frame) {
  // The id is null because a skipped or broken frame gives no request to name. An oversized one is
  // also shown to the user, since the lost message may have been a document's text.
  Fail(nullptr, frame.Outcome == Frame::Kind::TooLarge ? kInvalidRequest : kParseError,
       frame.Problem);
  if (frame.Outcome == Frame::Kind::TooLarge) {
    ShowMessage(kError, "Tarvix skipped a message of more than " + MiB(kMostMessageBytes) +
                            "; a document that long gets no help from it.");
  }
}

void LanguageServer::InputEnded() {
  ended_ = true;
}

void LanguageServer::ServeMessage(const Json& message) {
  if (!message.is_object()) {
    Fail(nullptr, kInvalidRequest, "A message must be a JSON object.");
    return;
  }
  const Json* version = Member(message, "jsonrpc");
  const Json* id = Member(message, "id");
  // An id of null, a fraction or an object is present but not good. The two cases are kept apart
  // because a missing id makes a notification, while a bad one is an error.
  const bool goodId = id != nullptr && (id->is_number_integer() || id->is_string());
  if (version == nullptr || *version != "2.0") {
    Fail(goodId ? *id : Json(nullptr), kInvalidRequest,
         "The message's \"jsonrpc\" is not \"2.0\".");
    return;
  }
  const Json* method = Member(message, "method");
  if (method == nullptr) {
    // Without a method the message can only be a response, which needs an id to find its request
    // by and either a result or an error.
    if (goodId && (Member(message, "result") != nullptr || Member(message, "error") != nullptr)) {
      ServeResponse(message);
    } else {
      Fail(goodId ? *id : Json(nullptr), kInvalidRequest,
           "The message is neither a request, a notification nor a response.");
    }
    return;
  }
  // A bad id is refused here rather than being passed over, or the message would be run as a
  // notification and its sender left waiting for an answer.
  if (!method->is_string() || (id != nullptr && !goodId)) {
    Fail(goodId ? *id : Json(nullptr), kInvalidRequest,
         !method->is_string() ? "The message's \"method\" is not a string."
                              : "The message's \"id\" is neither a whole number nor a string.");
    return;
  }
  const Json* params = Member(message, "params");
  // Static, so that the reference handed to the handlers stays valid. With an empty object in
  // place of missing parameters, a handler that needs a member reports it by name through Need.
  static const Json kNoParams = Json::object();
  // Some clients send a null for no parameters, which JSON-RPC leaves out.
  params = params != nullptr && params->is_null() ? nullptr : params;
  // An array is let through, as JSON-RPC allows it; Member finds nothing in one, so handlers that
  // need members report them as lacking. A notification with parameters of another type is dropped
  // in silence, having no id to answer.
  if (params != nullptr && !params->is_object() && !params->is_array()) {
    if (goodId) {
      Fail(*id, kInvalidParams, "The message's \"params\" is neither an object nor an array.");
    }
    return;
  }
  const std::string name = method->get<std::string>();
  if (goodId) {
    ServeRequest(name, *id, params != nullptr ? *params : kNoParams);
  } else {
    ServeNotification(name, params != nullptr ? *params : kNoParams);
  }
}

void LanguageServer::ServeRequest(const std::string& method, const Json& id, const Json& params) {
  // The phase is checked before the method's name, so even an unknown method gets "not
  // initialized" at this point rather than "no such method".
  if (phase_ == Phase::Uninitialized && method != "initialize") {
    Fail(id, kServerNotInitialized, "The server has not been initialized yet.");
    return;
  }
  if (phase_ == Phase::ShutDown) {
    Fail(id, kInvalidRequest, "The server has been shut down and takes no requests but exit.");
    return;
  }
  try {
    if (method == "initialize") {
      if (phase_ != Phase::Uninitialized) {
        Fail(id, kInvalidRequest, "The server has been initialized already.");
        return;
      }
      // In these branches the result is worked out before Answer sends anything. A BadParams
      // thrown on the way therefore leads to one reply, the error, and not to two.
      Answer(id, Initialize(params));
    } else if (method == "shutdown") {
      phase_ = Phase::ShutDown;
      shutDown_ = true;
      Answer(id, nullptr);
    } else if (method == "textDocument/codeAction") {
      Answer(id, CodeActions(params));
    } else if (method == "textDocument/hover") {
      Answer(id, Hover(params));
    } else if (method == "workspace/executeCommand") {
      Answer(id, ExecuteCommand(params));
    } else {
      Fail(id, kMethodNotFound, "tarvix-lsp has no method " + method + ".");
    }
  } catch (const BadParams& bad) {
    Fail(id, kInvalidParams, "The parameters of " + method + " are wrong: " + bad.what());
  }
}

void LanguageServer::ServeNotification(const std::string& method, const Json& params) {
  // Handled before the phase check, so that the client can end the server before initialize and
  // after shutdown as well.
  if (method == "exit") {
    ended_ = true;
    return;
  }
  // Notifications outside the running phase are dropped without a word, and so are methods not
  // listed below.
  if (phase_ != Phase::Running) {
    return;
  }
  try {
    if (method == "textDocument/didOpen") {
      DidOpen(params);
    } else if (method == "textDocument/didChange") {
      DidChange(params);
    } else if (method == "textDocument/didClose") {
      DidClose(params);
    } else if (method == "workspace/didChangeConfiguration") {
      DidChangeConfiguration(params);
    }
  } catch (const BadParams& bad) {
    // A notification has no answer, so the user hears of it.
    ShowMessage(kWarning, "Tarvix could not take " + method + ": " + bad.what());
  }
}

void LanguageServer::ServeResponse(const Json& message) {
  const Json& id = message["id"];
  // Request gives out whole numbers as ids, so a string id cannot belong to a request of this
  // server.
  if (!id.is_number_integer()) {
    return;
  }
  const auto pending = pending_.find(id.get<std::int64_t>());
  if (pending == pending_.end()) {
    return;
  }
  // The callback is moved out and its entry erased before it runs. It may then send a request of
  // its own, which changes pending_, and a second response with the same id finds nothing to call.
  const auto answered = std::move(pending->second);
  pending_.erase(pending);
  answered(message);
}

// Bytes that are not UTF-8 make no JSON; what the message was is told from its mended bytes, so
// that a document sent that way is refused by name.
void LanguageServer::ServeUndecodable(std::string_view body, std::size_t badByte) {
  const std::string sentence =
      "The message is not UTF-8: its first bad byte is at offset " + std::to_string(badByte) + ".";
  // Parsing without exceptions gives a discarded value when even the mended bytes are no JSON.
  // Member finds nothing in that, so the code falls through to the error with a null id.
  const Json message = Json::parse(Mended(body), nullptr, false);
  const Json* id = Member(message, "id");
  const Json* method = Member(message, "method");
  const Json* params = Member(message, "params");
  const Json* document = params != nullptr ? Member(*params, "textDocument") : nullptr;
  if (method != nullptr && document != nullptr &&
      (*method == "textDocument/didOpen" || *method == "textDocument/didChange")) {
    const Json* uri = Member(*document, "uri");
    if (uri != nullptr && uri->is_string()) {
      Refused(uri->get<std::string>(),
              NameOf(uri->get<std::string>()) +
                  " holds bytes that are not UTF-8, so Tarvix offers nothing for it until it is "
                  "reopened as UTF-8.");
      return;
    }
  }
  // When the id can still be read it is given back, so that the client can match the error to its
  // request.
  Fail(id != nullptr && (id->is_number_integer() || id->is_string()) ? *id : Json(nullptr),
       kParseError, sentence);
}

Json LanguageServer::Initialize(const Json& params) {
  const Json* capabilities = Member(params, "capabilities");
  // Named, not a temporary in the next line, because `client` may refer to it for the rest of the
  // method.
  const Json none = Json::object();
  const Json& client = capabilities != nullptr ? *capabilities : none;
  const std::vector<std::string> positionEncodings =
      StringsAt(client, {"general", "positionEncodings"});
  const std::vector<std::string> offsetEncodings = StringsAt(client, {"offsetEncoding"});
  // general.positionEncodings comes first, and offsetEncoding counts only when that list is
  // missing or empty. The choice must stand before any document is opened, since positions from
  // the client and ranges sent to it are converted with it.
  encoding_ = ChooseEncoding(!positionEncodings.empty() ? positionEncodings : offsetEncodings);
  // Decides how changes reach the client: with it, actions carry a command that is checked again
  // on use; without it, they carry the edit and the builder is not offered.
  applyEdit_ = FlagAt(client, {"workspace", "applyEdit"});
  documentChanges_ = FlagAt(client, {"workspace", "workspaceEdit", "documentChanges"});
  if (const Json* options = Member(params, "initializationOptions")) {
    TakeSettings(*options);
  }
  phase_ = Phase::Running;
  Json server = {
      {"positionEncoding", EncodingName(encoding_)},
      {"textDocumentSync", {{"openClose", true}, {"change", kIncrementalSync}}},
      {"codeActionProvider", {{"codeActionKinds", {"quickfix", "refactor.rewrite"}}}},
      {"hoverProvider", true},
      {"executeCommandProvider",
       {{"commands", dialogs_ != nullptr ? Json{kApplyCommand, kEditCommand, kInsertCommand}
                                         : Json{kApplyCommand}}}},
  };
  Json result = {{"capabilities", std::move(server)},
                 {"serverInfo", {{"name", "tarvix-lsp"}, {"version", version_}}}};
  // A client that asked through offsetEncoding alone looks for the answer under that name, so the
  // choice is repeated there.
  if (!offsetEncodings.empty() && positionEncodings.empty()) {
    result["offsetEncoding"] = EncodingName(encoding_);
  }
  return result;
}

// The client's settings, as `{"tarvix": {"dialect": ...}}` or `{"tarvix.dialect": ...}`.
void LanguageServer::TakeSettings(const Json& settings) {
  const Json* dialect =
      Member(settings, std::string(kSettingsSection) + "." + std::string(kDialectSetting));
  // When the nested section exists it replaces the dotted key's value, even if it holds no
  // dialect; in that case no dialect is set.
  if (const Json* section = Member(settings, kSettingsSection)) {
    dialect = Member(*section, kDialectSetting);
  }
  // Cleared before the checks, so a missing, null or unknown name takes back an earlier setting
  // instead of leaving it in force.
  setting_.reset();
  if (dialect == nullptr || dialect->is_null()) {
    return;
  }
  const std::optional<Dialect> named =
      dialect->is_string() ? DialectNamed(dialect->get<std::string>()) : std::nullopt;
  if (!named) {
    ShowMessage(kWarning, "tarvix.dialect is " + dialect->dump() +
                              ", which names no Basic Tarvix knows (vb4, vb6 or libreoffice); each "
                              "document's own is used.");
    return;
  }
  setting_ = named;
}

void LanguageServer::DidChangeConfiguration(const Json& params) {
  TakeSettings(Need(params, "settings"));
  // The dialect affects how a text is read, so the open documents are read anew and their
  // diagnostics sent again without waiting for an edit.
  for (auto& [uri, document] : documents_) {
    document->ReadAgain(setting_);
    Publish(*document);
  }
}

void LanguageServer::DidOpen(const Json& params) {
  const Json& item = NeedObject(params, "textDocument");
  const std::string uri = NeedString(item, "uri");
  const std::string languageId = NeedString(item, "languageId");
  const std::int64_t version = NeedInteger(item, "version");
  std::string text = NeedString(item, "text");
  // A document that is not Basic is not stored. Later changes, hovers and actions for it find
  // nothing and end quietly.
  if (!IsBasic(uri, languageId)) {
    return;
  }
  // Opening starts afresh: a warning already given for this uri may be given again.
  refused_.erase(uri);
  if (text.size() > kMostDocumentBytes) {
    // The client may open a uri that is still stored; the older text must not go on serving
    // requests.
    documents_.erase(uri);
    Refused(uri, NameOf(uri) + " is " + MiB(text.size()) + " long, more than the " +
                     MiB(kMostDocumentBytes) + " that Tarvix reads, so it offers nothing for it.");
    return;
  }
  auto document = std::make_unique<OpenDocument>(uri, version, std::move(text), setting_);
  // Published before the move, after which `document` is null. Storing it replaces a document
  // already held under the same uri.
  Publish(*document);
  documents_[uri] = std::move(document);
}

void LanguageServer::DidChange(const Json& params) {
  const Json& item = NeedObject(params, "textDocument");
  const std::string uri = NeedString(item, "uri");
  const std::int64_t version = NeedInteger(item, "version");
  const Json& changes = Need(params, "contentChanges");
  if (!changes.is_array()) {
    throw BadParams("\"contentChanges\" is not an array.");
  }
  // Every change is checked before the first is made, so that a wrong one leaves the text as the
  // client had it before.
  struct Change {
    std::optional<std::pair<Position, Position>> Range;
    std::string Text;
  };
  std::vector<Change> edits;
  for (const Json& change : changes) {
    Change edit{std::nullopt, NeedString(change, "text")};
    // A change without a range replaces the whole text. A range that is present but wrong throws,
    // rather than being mistaken for such a replacement.
    if (const Json* range = Member(change, "range")) {
      edit.Range = {NeedPosition(*range, "start"), NeedPosition(*range, "end")};
    }
    edits.push_back(std::move(edit));
  }
  OpenDocument* document = Find(uri);
  if (document == nullptr) {
    return;
  }
  // Changes are applied in order, and the positions of each refer to the text the ones before it
  // left. The offsets must therefore be worked out inside the loop, not for all changes
  // beforehand.
  for (const Change& edit : edits) {
    const TextDocument& text = document->Text();
    if (edit.Range) {
      const std::size_t begin = text.OffsetAt(edit.Range->first, encoding_);
      const std::size_t end = text.OffsetAt(edit.Range->second, encoding_);
      // A reversed range is treated as empty: with begin 10 and end 4, the new text goes in at 10
      // and nothing is removed.
      document->Edit(begin, std::max(begin, end), edit.Text);
    } else {
      document->Edit(0, text.Text().size(), edit.Text);
    }
    // Checked after each change, so the text is given up as soon as it passes the limit, even if a
    // later change in the same message would shorten it.
    if (document->Text().Text().size() > kMostDocumentBytes) {
      const std::size_t size = document->Text().Text().size();
      // The empty list takes away the marks that the client still shows. After the erase
      // `document` points to nothing, which is why the method returns without going on to the
      // rest.
      Notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", Json::array()}});
      documents_.erase(uri);
      Refused(uri, NameOf(uri) + " has grown to " + MiB(size) + ", more than the " +
                       MiB(kMostDocumentBytes) +
                       " that Tarvix reads, so it offers nothing for it.");
      return;
    }
  }
  // Set once all changes are in, so that the diagnostics published next carry the version of the
  // text they describe.
  document->SetVersion(version);
  Publish(*document);
}

void LanguageServer::DidClose(const Json& params) {
  const std::string uri = NeedString(NeedObject(params, "textDocument"), "uri");
  refused_.erase(uri);
  // Diagnostics stay on show until they are replaced, so closing sends an empty list, but just for
  // a document that was held here.
  if (documents_.erase(uri) > 0) {
    Notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", Json::array()}});
  }
}

void LanguageServer::Refused(const std::string& uri, const std::string& sentence) {
  // The insertion succeeds the first time alone, so a document refused again with each keystroke
  // gives one warning. DidOpen and DidClose remove the entry.
  if (refused_.insert(uri).second) {
    ShowMessage(kWarning, sentence);
  }
}

// The document stays owned by documents_; the pointer is good until the uri is closed, reopened or
// dropped for its size. Null covers closed, refused and non-Basic documents alike.
OpenDocument* LanguageServer::Find(const std::string& uri) {
  const auto found = documents_.find(uri);
  return found == documents_.end() ? nullptr : found->second.get();
}

// Turns byte offsets into positions in the encoding agreed with the client; `end` is the offset
// just past the last byte.
Json LanguageServer::RangeJson(const OpenDocument& document, std::size_t begin,
                               std::size_t end) const {
  const auto position = [&](std::size_t offset) {
    const Position at = document.Text().PositionAt(offset, encoding_);
    return Json{{"line", at.Line}, {"character", at.Character}};
  };
  return {{"start", position(begin)}, {"end", position(end)}};
}

// `index` must be within the document's diagnostics. The diagnostic names its call by index, and
// the range comes from that call in the file, so the file must have been read.
Json LanguageServer::DiagnosticJson(const OpenDocument& document, std::size_t index) const {
  const CallDiagnostic& diagnostic = document.Diagnostics()[index];
  const CallInFile& call = document.File()->Calls()[diagnostic.Call];
  return {{"range", RangeJson(document, call.Begin.Offset, call.End.Offset)},
          {"severity", kSeverityWarning},
          {"code", ProblemName(diagnostic.Problem)},
          {"source", kSource},
          {"message", diagnostic.Message}};
}

// The client replaces its earlier list with this one, so the whole list is sent even when it is
// empty. A problem with the document as a whole is marked by an empty range at its very start.
void LanguageServer::Publish(const OpenDocument& document) {
  Json diagnostics = Json::array();
  if (document.Problem()) {
    diagnostics.push_back({{"range", RangeJson(document, 0, 0)},
                           {"severity", kSeverityWarning},
                           {"code", "unreadable"},
                           {"source", kSource},
                           {"message", *document.Problem()}});
  }
  for (std::size_t i = 0; i < document.Diagnostics().size(); ++i) {
    diagnostics.push_back(DiagnosticJson(document, i));
  }
  Notify("textDocument/publishDiagnostics", {{"uri", document.Uri()},
                                             {"version", document.Version()},
                                             {"diagnostics", std::move(diagnostics)}});
}

Json LanguageServer::EditJson(const OpenDocument& document, std::size_t begin, std::size_t end,
                              const std::string& text) const {
  Json edits = Json::array({{{"range", RangeJson(document, begin, end)}, {"newText", text}}});
  // The versioned form lets the client refuse an edit made for an older text. The plain form,
  // keyed by uri, carries no version and is for clients that did not announce the other.
  if (documentChanges_) {
    return {
        {"documentChanges",
         Json::array({{{"textDocument", {{"uri", document.Uri()}, {"version", document.Version()}}},
                       {"edits", std::move(edits)}}})}};
  }
  return {{"changes", {{document.Uri(), std::move(edits)}}}};
}

// A client that can apply edits the server sends gets a command, so that the text is checked
// once more when the action is chosen; any other gets the edit itself.
Json LanguageServer::ActionJson(const OpenDocument& document, const CallChange& change) const {
  Json action = {{"title", change.Title}, {"kind", change.Kind}};
  if (change.Fixes) {
    // The diagnostic is built by the same method as the published one, so that the client can link
    // the fix to the mark it shows.
    action["diagnostics"] = Json::array({DiagnosticJson(document, *change.Fixes)});
    action["isPreferred"] = true;
  }
  if (!applyEdit_) {
    action["edit"] = EditJson(document, change.Begin, change.End, change.Text);
    return action;
  }
  // The client hands this object back unchanged to ExecuteCommand, so the names here must match
  // those read there. "expected" is what the text is compared with at that time.
  Json argument = {{"uri", document.Uri()},
                   {"range", RangeJson(document, change.Begin, change.End)},
                   {"expected", change.Expected},
                   {"text", change.Text},
                   {"title", change.Title}};
  if (change.Note) {
    argument["note"] = *change.Note;
  }
  action["command"] = {{"title", change.Title},
                       {"command", kApplyCommand},
                       {"arguments", Json::array({std::move(argument)})}};
  return action;
}

Json LanguageServer::CodeActions(const Json& params) {
  const std::string uri = NeedString(NeedObject(params, "textDocument"), "uri");
  const Json& range = NeedObject(params, "range");
  const Position start = NeedPosition(range, "start");
  const Position end = NeedPosition(range, "end");
  const std::vector<std::string> only = StringsAt(params, {"context", "only"});
  Json actions = Json::array();
  const OpenDocument* document = Find(uri);
  // An empty list, not an error, for a document that is not held or could not be read.
  if (document == nullptr || document->File() == nullptr) {
    return actions;
  }
  const std::size_t begin = document->Text().OffsetAt(start, encoding_);
  const std::size_t last = std::max(begin, document->Text().OffsetAt(end, encoding_));
  const std::optional<std::size_t> call = CallAt(*document->File(), begin, last);
  // A kind asked for also covers its sub-kinds. "refactor" takes in "refactor.rewrite", but
  // "refactor.re" does not, because the dot is added before comparing. An empty list asks for
  // everything.
  const auto wanted = [&](std::string_view kind) {
    return only.empty() || std::ranges::any_of(only, [&](const std::string& asked) {
             return kind == asked || kind.starts_with(asked + ".");
           });
  };
  if (call) {
    for (const CallChange& change :
         CallActions(*document->File(), *call, document->Diagnostics())) {
      if (wanted(change.Kind)) {
        actions.push_back(ActionJson(*document, change));
      }
    }
  }
  // The builder's statement is ready long after this answer has gone, so it can reach the text
  // just as an edit the server sends; hence the need for applyEdit_.
  if (dialogs_ != nullptr && applyEdit_ && wanted(kRewriteKind)) {
    actions.push_back(DialogAction(*document, begin, call));
  }
  return actions;
}

// "Edit MsgBox…" on a call and "Insert MsgBox…" elsewhere: the builder opens, and its statement
// takes the call's place, or goes where a new statement goes, once it is copied.
Json LanguageServer::DialogAction(const OpenDocument& document, std::size_t offset,
                                  std::optional<std::size_t> call) const {
  const std::string& text = document.Text().Text();
  Json argument = {{"uri", document.Uri()}};
  std::string title;
  std::string_view command;
  if (call) {
    const CallInFile& found = document.File()->Calls()[*call];
    const SourceSpan statement = StatementAround(text, found.Begin.Offset);
    // The range and "expected" cover the call alone, which is what gets replaced, while
    // "statement" is the whole statement around it, which AskBuilder passes to the builder.
    argument["range"] = RangeJson(document, found.Begin.Offset, found.End.Offset);
    argument["expected"] = text.substr(found.Begin.Offset, found.End.Offset - found.Begin.Offset);
    argument["statement"] = text.substr(statement.Begin, statement.End - statement.Begin);
    title = "Edit MsgBox\u2026";
    command = kEditCommand;
  } else {
    const SourceSpan statement = StatementAround(text, offset);
    // Nothing is replaced when inserting. The statement at the cursor is sent so that Answered can
    // tell whether the code changed, and work out the new statement's place from it.
    argument["range"] = RangeJson(document, statement.Begin, statement.End);
    argument["expected"] = text.substr(statement.Begin, statement.End - statement.Begin);
    const Position cursor = document.Text().PositionAt(offset, encoding_);
    argument["cursor"] = {{"line", cursor.Line}, {"character", cursor.Character}};
    title = "Insert MsgBox\u2026";
    command = kInsertCommand;
  }
  return {{"title", title},
          {"kind", kRewriteKind},
          {"command",
           {{"title", title}, {"command", command}, {"arguments", Json::array({argument})}}}};
}

Json LanguageServer::Hover(const Json& params) {
  const std::string uri = NeedString(NeedObject(params, "textDocument"), "uri");
  const Position position = NeedPosition(params, "position");
  const OpenDocument* document = Find(uri);
  if (document == nullptr || document->File() == nullptr) {
    return nullptr;
  }
  const std::size_t offset = document->Text().OffsetAt(position, encoding_);
  const auto& calls = document->File()->Calls();
  const auto call = std::ranges::find_if(calls, [&](const CallInFile& one) {
    // Both ends count, so with a call from offset 10 to 25 a cursor at 25, just behind the closing
    // character, still shows it. Where two calls touch, the first in the list wins.
    return one.Begin.Offset <= offset && offset <= one.End.Offset;
  });
  if (call == calls.end()) {
    return nullptr;
  }
  std::string words;
  if (call->Outcome.Call) {
    words = DescribeBox(*call->Outcome.Call);
  } else if (call->Outcome.Refusal) {
    const ReadRefusal& refusal = *call->Outcome.Refusal;
    words = "Tarvix cannot read this call: the " + refusal.Argument + " " + refusal.Reason + ".";
  }
  return {{"contents", {{"kind", "markdown"}, {"value", words}}},
          {"range", RangeJson(*document, call->Begin.Offset, call->End.Offset)}};
}

// The change is made only when the text at its place is still what the action was made from:
// some clients apply an edit to a text that has changed since, or say that they applied it.
Json LanguageServer::ExecuteCommand(const Json& params) {
  const std::string command = NeedString(params, "command");
  const bool dialog = dialogs_ != nullptr && (command == kEditCommand || command == kInsertCommand);
  if (command != kApplyCommand && !dialog) {
    throw BadParams("tarvix-lsp has no command \"" + command + "\".");
  }
  const Json& arguments = Need(params, "arguments");
  // One object is expected and further arguments are ignored.
  if (!arguments.is_array() || arguments.empty() || !arguments[0].is_object()) {
    throw BadParams("\"arguments\" does not hold the change.");
  }
  const Json& change = arguments[0];
  if (dialog) {
    return AskBuilder(command, change);
  }
  const std::string uri = NeedString(change, "uri");
  const Json& range = NeedObject(change, "range");
  const Position start = NeedPosition(range, "start");
  const Position end = NeedPosition(range, "end");
  const std::string expected = NeedString(change, "expected");
  const std::string text = NeedString(change, "text");
  // The title and the note are optional: if they are missing or not strings, the edit goes out
  // without a label or nothing is shown afterwards.
  const Json* title = Member(change, "title");
  const Json* note = Member(change, "note");
  OpenDocument* document = Find(uri);
  if (document == nullptr) {
    ShowMessage(kWarning, NameOf(uri) + " is not open in Tarvix, so nothing was changed.");
    return nullptr;
  }
  const std::size_t begin = document->Text().OffsetAt(start, encoding_);
  const std::size_t stop = document->Text().OffsetAt(end, encoding_);
  // The order is tested first because stop - begin is unsigned and would wrap round to a huge
  // length.
  if (stop < begin ||
      std::string_view(document->Text().Text()).substr(begin, stop - begin) != expected) {
    ShowMessage(kWarning,
                "The code there has changed since the action was offered, so nothing was "
                "changed.");
    return nullptr;
  }
  const std::string shown = note != nullptr && note->is_string() ? note->get<std::string>() : "";
  // This sends the applyEdit request before ServeRequest answers the command, so the client sees
  // the request first. The null result says nothing about whether the edit was made.
  SendEdit(*document, begin, stop, text,
           title != nullptr && title->is_string() ? title->get<std::string>() : "", shown);
  return nullptr;
}

void LanguageServer::SendEdit(const OpenDocument& document, std::size_t begin, std::size_t end,
                              const std::string& text, const std::string& label,
                              const std::string& note) {
  Json edit = {{"edit", EditJson(document, begin, end, text)}};
  if (!label.empty()) {
    edit["label"] = label;
  }
  // The response comes later, so the note is copied into the callback and no reference to the
  // document is kept. The stored text is left alone; it changes when the client reports the edit
  // through didChange.
  Request("workspace/applyEdit", std::move(edit), [this, note](const Json& response) {
    const Json* result = Member(response, "result");
    // An error response has no result and counts as not applied, as does a result without a true
    // "applied". The note waits for success, so it does not speak of a change that was not made.
    if (result == nullptr || !FlagAt(*result, {"applied"})) {
      const Json* reason = result != nullptr ? Member(*result, "failureReason") : nullptr;
      ShowMessage(kWarning, "The editor did not make the change" +
                                (reason != nullptr && reason->is_string()
                                     ? ": " + reason->get<std::string>() + "."
                                     : std::string(".")));
    } else if (!note.empty()) {
      ShowMessage(kInfo, note);
    }
  });
}

// The builder is asked and the request answered at once, so that the editor is served while
// the builder is open; its statement comes later, through Answered.
Json LanguageServer::AskBuilder(const std::string& command, const Json& change) {
  const std::string uri = NeedString(change, "uri");
  const Json range = NeedObject(change, "range");
  // Checked now, results unused, because Answered reads the same positions later, outside the try
  // block of ServeRequest, where a BadParams would have no handler.
  NeedPosition(range, "start");
  NeedPosition(range, "end");
  const std::string expected = NeedString(change, "expected");
  const OpenDocument* document = Find(uri);
  if (document == nullptr || document->File() == nullptr) {
    ShowMessage(kWarning, NameOf(uri) + " is not open in Tarvix, so the builder was not opened.");
    return nullptr;
  }
  BuilderRequest request;
  request.Language = document->Dialect().Language;
  std::optional<Position> cursor;
  if (command == kEditCommand) {
    request.Statement = NeedString(change, "statement");
  } else {
    cursor = NeedPosition(change, "cursor");
  }
  // Everything is captured by value but the server itself, which must outlive the open builder.
  // The document is not captured, since it may be closed meanwhile; Answered finds it again by
  // uri. The callback uses the server's state without a lock, so it must not run at the same time
  // as Serve.
  dialogs_->Ask(request, [this, uri, range, expected, cursor](const BuilderAnswer& answer) {
    if (!answer.Statement) {
      ShowMessage(kWarning, answer.Problem);
      return;
    }
    Answered(uri, range, expected, cursor, *answer.Statement);
  });
  return nullptr;
}

// The statement replaces the call, or goes in after the cursor's statement, only where the code
// is still what it was when the builder opened; the builder has put it on the clipboard anyway.
void LanguageServer::Answered(const std::string& uri, const Json& range,
                              const std::string& expected, std::optional<Position> cursor,
                              const std::string& statement) {
  OpenDocument* document = Find(uri);
  const TextDocument* text = document != nullptr ? &document->Text() : nullptr;
  const std::size_t begin =
      text != nullptr ? text->OffsetAt(NeedPosition(range, "start"), encoding_) : 0;
  const std::size_t end =
      text != nullptr ? text->OffsetAt(NeedPosition(range, "end"), encoding_) : 0;
  // The positions are applied to the text as it is now. A line added above moves other code into
  // the range, so the comparison fails and nothing is replaced, even if the call itself is
  // untouched further down.
  if (text == nullptr || end < begin ||
      std::string_view(text->Text()).substr(begin, end - begin) != expected) {
    ShowMessage(kWarning,
                "The code there has changed while the builder was open, so nothing was "
                "replaced; the statement is on the clipboard.");
    return;
  }
  // AskBuilder sets a cursor for the insert command alone, so its absence means that the call is
  // to be replaced.
  if (!cursor) {
    SendEdit(*document, begin, end, statement, "Edit MsgBox", "");
    return;
  }
  // Places in CodePlacement count lines and characters from 1.
  const Position at = *cursor;
  const Position from = text->PositionAt(begin, PositionEncoding::Utf32);
  const std::size_t cursorOffset = text->OffsetAt(at, encoding_);
  const Position inCursor = text->PositionAt(cursorOffset, PositionEncoding::Utf32);
  const CodeAround code{std::string_view(text->Text()).substr(begin, end - begin),
                        {from.Line + 1, from.Character + 1},
                        {inCursor.Line + 1, inCursor.Character + 1}};
  const CodeEdit insertion = StatementInsertion(code, statement);
  // The way back: 1 is taken off both numbers, and the position is read as UTF-32, not in the
  // client's encoding. The same offset as begin and end makes the edit a pure insertion.
  const std::size_t place = text->OffsetAt({insertion.Begin.Line - 1, insertion.Begin.Column - 1},
                                           PositionEncoding::Utf32);
  SendEdit(*document, place, place, insertion.Text, "Insert MsgBox", "");
}

void LanguageServer::Answer(const Json& id, Json result) {
  // Compact output with non-ASCII text left as it is. The replace handler puts U+FFFD for bytes
  // that are not UTF-8, where the default would throw and the reply would be lost. The other
  // senders do the same.
  send_(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}.dump(
      -1, ' ', false, Json::error_handler_t::replace));
}

// A null `id` is for errors in messages whose request cannot be told.
void LanguageServer::Fail(const Json& id, int code, const std::string& message) {
  send_(
      Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}.dump(
          -1, ' ', false, Json::error_handler_t::replace));
}

void LanguageServer::Notify(const std::string& method, Json params) {
  send_(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}.dump(
      -1, ' ', false, Json::error_handler_t::replace));
}

void LanguageServer::Request(const std::string& method, Json params,
                             std::function<void(const Json&)> answered) {
  const std::int64_t id = nextRequest_++;
  // Stored before the request is sent, so that the callback is in place however soon the response
  // comes.
  pending_[id] = std::move(answered);
  send_(
      Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}}.dump(
          -1, ' ', false, Json::error_handler_t::replace));
}

void LanguageServer::ShowMessage(int type, const std::string& message) {
  Notify("window/showMessage", {{"type", type}, {"message", message}});
}

}  // namespace tarvix::lsp
