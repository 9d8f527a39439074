/*
 * Drives a language server from the client's side, with JSON-RPC messages going in and what it
 * sends kept in a list. ServerSession turns its calls into message text, the server answers
 * through a callback, and the tests look results up by request id or method name. They do so right
 * after the call, so the callback has to run before Serve returns. DialogSession adds a builder
 * that only records what it is asked, which lets a test change the document between question and
 * answer. Apart from the tests of the protocol's errors, Initialize comes before anything else.
 */
#include "LanguageServer.h"

#include "BuilderDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvix::lsp {
namespace {

using Json = nlohmann::json;

// A server with what it sends kept, and the messages of a client written shortly.
class ServerSession {
 public:
  // The callback holds this, so a copied or moved session would go on writing into the old one.
  // What the server sends is parsed again, so a body that is not JSON throws here.
  explicit ServerSession(BuilderDialogs* dialogs = nullptr)
      : server_([this](const std::string& body) { sent.push_back(Json::parse(body)); }, "9.9",
                dialogs) {}

  // dump throws on a string that is not UTF-8, and a Json cannot hold a number beyond a double, so
  // tests of such input hand raw text to Serve.
  void Send(const Json& message) { server_.Serve(message.dump()); }
  void Request(int id, const std::string& method, Json params) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
  }
  void Notify(const std::string& method, Json params) {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }
  // Takes id 1 for its request, so its result is Answer(1) and a test uses other ids. Null options
  // leave initializationOptions out instead of sending null.
  void Initialize(Json capabilities, Json options = nullptr) {
    Json params = {{"capabilities", std::move(capabilities)}};
    if (!options.is_null()) {
      params["initializationOptions"] = std::move(options);
    }
    Request(1, "initialize", params);
    Notify("initialized", Json::object());
  }
  void Open(const std::string& uri, const std::string& text) {
    Notify(
        "textDocument/didOpen",
        {{"textDocument", {{"uri", uri}, {"languageId", "vb"}, {"version", 1}, {"text", text}}}});
  }
  void Change(const std::string& uri, int version, Json changes) {
    Notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", version}}},
                                      {"contentChanges", std::move(changes)}});
  }
  Json CodeActions(const std::string& uri, int line, int character) {
    const Json at = {{"line", line}, {"character", character}};
    // Id 50 serves for each of these requests, which works because Answer takes the newest match.
    Request(50, "textDocument/codeAction",
            {{"textDocument", {{"uri", uri}}},
             {"range", {{"start", at}, {"end", at}}},
             {"context", {{"diagnostics", Json::array()}}}});
    return Answer(50)["result"];
  }

  /// The last message sent that answers `id`.
  Json Answer(int id) const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
      // The server's own requests carry ids as well, and one could equal the client's. A message
      // with a method is such a request and not an answer.
      if (it->contains("id") && (*it)["id"] == id && !it->contains("method")) {
        return *it;
      }
    }
    return nullptr;
  }
  std::vector<Json> Sent(const std::string& method) const {
    std::vector<Json> found;
    for (const Json& message : sent) {
      // Answers have no method, so value gives the empty string for them. The order of sending is
      // kept, so back() is the latest message.
      if (message.value("method", "") == method) {
        found.push_back(message);
      }
    }
    return found;
  }

  LanguageServer& Server() { return server_; }
  // Declared before server_, so it is built first and outlives the server, whose callback appends
  // to it.
  std::vector<Json> sent;

 private:
  LanguageServer server_;
};

const std::string kUri = "file:///work/Module1.bas";

TEST(Lifecycle, AnswersAsTheProtocolAsks) {
  ServerSession session;
  // The protocol's code -32002 stands for a server not yet initialized and -32600 for an invalid
  // request. A second initialize and a request after shutdown get the latter.
  session.Request(7, "textDocument/hover", Json::object());
  EXPECT_EQ(session.Answer(7)["error"]["code"], -32002);
  session.Initialize(Json::object());
  EXPECT_EQ(session.Answer(1)["result"]["serverInfo"]["version"], "9.9");
  session.Request(2, "initialize", {{"capabilities", Json::object()}});
  EXPECT_EQ(session.Answer(2)["error"]["code"], -32600);
  session.Request(3, "shutdown", nullptr);
  EXPECT_TRUE(session.Answer(3)["result"].is_null());
  session.Request(4, "textDocument/hover", Json::object());
  EXPECT_EQ(session.Answer(4)["error"]["code"], -32600);
  // shutdown alone does not end the server; exit does, and the status is 0 because shutdown came
  // first.
  EXPECT_FALSE(session.Server().Ended());
  session.Notify("exit", nullptr);
  EXPECT_TRUE(session.Server().Ended());
  EXPECT_EQ(session.Server().ExitStatus(), 0);
}

// A number beyond every type the JSON library holds is no reason to end.
TEST(BadJson, IsAParseError) {
  ServerSession session;
  // Both exponents pass the largest double, about 1.8e308. Each message still gets its answer, so
  // the first failure must not stop the server from reading the second.
  session.Server().Serve(R"({"jsonrpc":"2.0","id":1e999,"method":"initialize"})");
  session.Server().Serve(R"({"jsonrpc":"2.0","id":3,"method":"x","params":{"line":-1e400}})");
  ASSERT_EQ(session.sent.size(), 2u);
  EXPECT_EQ(session.sent[0]["error"]["code"], -32700);
  EXPECT_EQ(session.sent[1]["error"]["message"],
            "The message holds a number too large to be read.");
}

TEST(Lifecycle, ExitWithoutShutdownEndsWithOne) {
  ServerSession session;
  session.Initialize(Json::object());
  session.Notify("exit", nullptr);
  EXPECT_EQ(session.Server().ExitStatus(), 1);
}

struct EncodingCase {
  std::string_view Name;
  Json Capabilities;
  std::string Chosen;
  // The result repeats the choice as offsetEncoding only for a client that offered its encodings
  // under that name.
  bool OffsetEncodingAnswered;
};

class EncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTest, IsTheOneTheClientOffers) {
  ServerSession session;
  session.Initialize(GetParam().Capabilities);
  const Json result = session.Answer(1)["result"];
  EXPECT_EQ(result["capabilities"]["positionEncoding"], GetParam().Chosen);
  EXPECT_EQ(result.contains("offsetEncoding"), GetParam().OffsetEncodingAnswered);
  if (GetParam().OffsetEncodingAnswered) {
    EXPECT_EQ(result["offsetEncoding"], GetParam().Chosen);
  }
}

// UTF-8 is taken when it is offered, even when listed after utf-16. With nothing offered, the
// protocol's default of UTF-16 holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodingTest,
    ::testing::Values(
        EncodingCase{"None", Json::object(), "utf-16", false},
        EncodingCase{"PositionEncodings",
                     {{"general", {{"positionEncodings", {"utf-16", "utf-8"}}}}},
                     "utf-8",
                     false},
        EncodingCase{
            "OnlyUtf16", {{"general", {{"positionEncodings", {"utf-16"}}}}}, "utf-16", false},
        EncodingCase{
            "OffsetEncodingOfNeovim", {{"offsetEncoding", {"utf-8", "utf-16"}}}, "utf-8", true}),
    [](const auto& info) { return std::string(info.param.Name); });

// The positions of a change and of a request count in the encoding agreed on: after the emoji,
// the call begins at character 3 in UTF-16 and at byte 5 in UTF-8.
TEST(Sync, IncrementalChangesCountInTheEncodingAgreed) {
  for (const bool utf8 : {false, true}) {
    ServerSession session;
    Json capabilities = {{"workspace", {{"applyEdit", true}}}};
    if (utf8) {
      capabilities["general"]["positionEncodings"] = Json::array({"utf-8"});
    }
    session.Initialize(capabilities);
    session.Open(kUri, "x = 1\n");
    const int column = utf8 ? 4 : 2;
    session.Change(kUri, 2,
                   Json::array({{{"range",
                                  {{"start", {{"line", 0}, {"character", 0}}},
                                   {"end", {{"line", 0}, {"character", 5}}}}},
                                 {"text", "'\xF0\x9F\x98\x80\nMsgBox \"a\", vbYesNo"}}}));
    const Json actions = session.CodeActions(kUri, 1, 1);
    ASSERT_FALSE(actions.empty()) << (utf8 ? "utf-8" : "utf-16");
    const Json range = actions[0]["command"]["arguments"][0]["range"];
    EXPECT_EQ(range["start"]["line"], 1);
    // MsgBox and a space take 7, the literal 3, the comma and space 2 and vbYesNo 7, which makes
    // 19. The line is plain ASCII, so both encodings agree.
    EXPECT_EQ(range["end"]["character"], 19);
    session.Change(kUri, 3,
                   Json::array({{{"range",
                                  {{"start", {{"line", 0}, {"character", column + 1}}},
                                   {"end", {{"line", 0}, {"character", column + 1}}}}},
                                 {"text", "!"}}}));
    // Without a range, the change replaces the whole text, and the diagnostics that follow must
    // carry its version.
    session.Change(kUri, 4, Json::array({{{"text", "MsgBox \"b\", 4\n"}}}));
    EXPECT_EQ(session.Sent("textDocument/publishDiagnostics").back()["params"]["version"], 4);
    EXPECT_EQ(session.CodeActions(kUri, 0, 3)[0]["title"], "Convert to LibreOffice Basic");
  }
}

// The server sends the edit only while the text at the place is what the action was made from.
TEST(ApplyEdit, IsSentOnlyOverTheTextThatWasRead) {
  ServerSession session;
  session.Initialize({{"workspace", {{"applyEdit", true}}}});
  session.Open(kUri, "MsgBox \"a\", vbYesNo\n");
  const Json action = session.CodeActions(kUri, 0, 2)[0];
  // The action's command object goes back as the request's params, since it already holds the
  // command name and the arguments.
  session.Request(60, "workspace/executeCommand", action["command"]);
  ASSERT_EQ(session.Sent("workspace/applyEdit").size(), 1u);
  const Json edit = session.Sent("workspace/applyEdit")[0];
  EXPECT_EQ(edit["params"]["edit"]["changes"][kUri][0]["newText"], "MsgBox \"a\" , MB_YESNO");
  // The client answers under the id that the server chose for its request. A refusal reaches the
  // user with the editor's reason.
  session.Send({{"jsonrpc", "2.0"},
                {"id", edit["id"]},
                {"result", {{"applied", false}, {"failureReason", "busy"}}}});
  EXPECT_EQ(session.Sent("window/showMessage").back()["params"]["message"],
            "The editor did not make the change: busy.");

  // Turns the literal into "ba", inside the range of the call. The old action is then run again,
  // and the count of edits stays at 1.
  session.Change(kUri, 2,
                 Json::array({{{"range",
                                {{"start", {{"line", 0}, {"character", 8}}},
                                 {"end", {{"line", 0}, {"character", 8}}}}},
                               {"text", "b"}}}));
  session.Request(61, "workspace/executeCommand", action["command"]);
  EXPECT_EQ(session.Sent("workspace/applyEdit").size(), 1u);
  EXPECT_EQ(session.Sent("window/showMessage").back()["params"]["message"],
            "The code there has changed since the action was offered, so nothing was changed.");
}

TEST(ApplyEdit, AClientThatCannotTakeEditsGetsThemInTheAction) {
  ServerSession session;
  // The client does not offer applyEdit, so the edit travels in the action itself. documentChanges
  // lets it name the version it was made for, the 1 that Open sends.
  session.Initialize({{"workspace", {{"workspaceEdit", {{"documentChanges", true}}}}}});
  session.Open(kUri, "MsgBox \"a\", vbYesNo\n");
  const Json action = session.CodeActions(kUri, 0, 2)[0];
  EXPECT_FALSE(action.contains("command"));
  const Json change = action["edit"]["documentChanges"][0];
  EXPECT_EQ(change["textDocument"]["version"], 1);
  EXPECT_EQ(change["edits"][0]["newText"], "MsgBox \"a\" , MB_YESNO");
}

struct SettingCase {
  std::string_view Name;
  // The initialization options, as JSON.
  std::string_view Options;
  std::vector<std::string> Codes;
};

class SettingTest : public ::testing::TestWithParam<SettingCase> {};

// The client's dialect decides the diagnostics of a text that says nothing of its own.
TEST_P(SettingTest, DecidesTheDialect) {
  ServerSession session;
  session.Initialize(Json::object(), Json::parse(GetParam().Options));
  session.Open(kUri, "MsgBox \"a\", vbYesNo\n");
  std::vector<std::string> codes;
  // back() needs a publish even for a document without problems, so the server has to send an
  // empty list too. That list is also what clears old warnings in an editor.
  const Json published = session.Sent("textDocument/publishDiagnostics").back();
  for (const Json& diagnostic : published["params"]["diagnostics"]) {
    codes.push_back(diagnostic["code"]);
  }
  EXPECT_EQ(codes, GetParam().Codes);
}

// The options may nest the name or write it with a dot. An unknown dialect leaves the text to
// decide, as if nothing were set.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingTest,
    ::testing::Values(
        SettingCase{"None", "null", {}},
        SettingCase{"Nested", R"({"tarvix": {"dialect": "libreoffice"}})", {"vb-constants"}},
        SettingCase{"Dotted", R"({"tarvix.dialect": "libreoffice"})", {"vb-constants"}},
        SettingCase{"Vb6", R"({"tarvix": {"dialect": "vb6"}})", {}},
        SettingCase{"NoBasic", R"({"tarvix": {"dialect": "cobol"}})", {}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Settings, AChangeReadsTheDocumentsAgain) {
  ServerSession session;
  session.Initialize(Json::object());
  session.Open(kUri, "MsgBox \"a\", vbYesNo\n");
  session.Notify("workspace/didChangeConfiguration",
                 {{"settings", {{"tarvix", {{"dialect", "libreoffice"}}}}}});
  EXPECT_EQ(session.Sent("textDocument/publishDiagnostics").back()["params"]["diagnostics"].size(),
            1u);
  // Null settings take the dialect back to unset. The open document is judged again without being
  // sent again, and the warning goes.
  session.Notify("workspace/didChangeConfiguration", {{"settings", nullptr}});
  EXPECT_TRUE(
      session.Sent("textDocument/publishDiagnostics").back()["params"]["diagnostics"].empty());
}

TEST(Documents, AHugeOneIsRefusedWithAMessage) {
  ServerSession session;
  session.Initialize(Json::object());
  // One byte over 16 MiB is reported as 17 because the size is rounded up; rounded down, the
  // sentence would call 16 more than 16.
  session.Open(kUri, std::string(kMostDocumentBytes + 1, ' '));
  EXPECT_TRUE(session.Sent("textDocument/publishDiagnostics").empty());
  ASSERT_EQ(session.Sent("window/showMessage").size(), 1u);
  EXPECT_EQ(
      session.Sent("window/showMessage")[0]["params"]["message"],
      "Module1.bas is 17 MiB long, more than the 16 MiB that Tarvix reads, so it offers nothing "
      "for it.");
  EXPECT_TRUE(session.CodeActions(kUri, 0, 0).empty());
}

TEST(Documents, OneThatIsNotUtf8IsRefusedByName) {
  ServerSession session;
  session.Initialize(Json::object());
  // The byte E9 followed by a quote is no UTF-8 sequence, so a strict JSON parser rejects the
  // message. The server still has to get the uri out of it to name the file.
  const std::string open =
      "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":{\"textDocument\":"
      "{\"uri\":\"file:///w/Latin.bas\",\"languageId\":\"vb\",\"version\":1,\"text\":\"MsgBox "
      "\xE9\"}}}";
  session.Server().Serve(open);
  ASSERT_EQ(session.Sent("window/showMessage").size(), 1u);
  EXPECT_EQ(session.Sent("window/showMessage")[0]["params"]["message"],
            "Latin.bas holds bytes that are not UTF-8, so Tarvix offers nothing for it until it is "
            "reopened as UTF-8.");
}

TEST(Documents, OnlyBasicIsServed) {
  ServerSession session;
  session.Initialize(Json::object());
  session.Notify("textDocument/didOpen", {{"textDocument",
                                           {{"uri", "file:///w/notes.txt"},
                                            {"languageId", "plaintext"},
                                            {"version", 1},
                                            {"text", "MsgBox 1"}}}});
  EXPECT_TRUE(session.Sent("textDocument/publishDiagnostics").empty());
}

TEST(Hover, SaysWhatTheBoxShows) {
  ServerSession session;
  session.Initialize(Json::object());
  session.Open(kUri, "MsgBox \"Go?\", vbYesNo\nMsgBox \"x\", 80\n");
  session.Request(
      9, "textDocument/hover",
      {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", 0}, {"character", 3}}}});
  EXPECT_EQ(
      session.Answer(9)["result"]["contents"]["value"],
      "**MsgBox** (vb4): a box with no icon and the buttons Yes and No, the first the default; "
      "application modal, titled with the application's name.\n\nIt says \"Go?\".");
  session.Request(
      10, "textDocument/hover",
      {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", 1}, {"character", 3}}}});
  // The icon values are the multiples of 16 up to 64, so 80 is one step past the last. The hover
  // then gives the reason instead of a description.
  EXPECT_EQ(session.Answer(10)["result"]["contents"]["value"],
            "Tarvix cannot read this call: the style adds up to 80, which is no icon.");
}

}  // namespace
}  // namespace tarvix::lsp

namespace tarvix::lsp {
namespace {

// The builder as a test plays it: each request kept, answered when the test says.
class FakeDialogs : public BuilderDialogs {
 public:
  // Keeps the callback instead of calling it, so the test chooses when the builder is done. A
  // request and its callback share an index until a test clears one of the lists.
  void Ask(const BuilderRequest& request,
           std::function<void(const BuilderAnswer&)> answered) override {
    requests.push_back(request);
    answers.push_back(std::move(answered));
  }
  int Descriptor() const override { return -1; }
  void Ready() override {}

  std::vector<BuilderRequest> requests;
  std::vector<std::function<void(const BuilderAnswer&)>> answers;
};

class DialogSession : public ServerSession {
 public:
  // The base class is built before dialogs and destroyed after it, so only the address is passed
  // on here. The server must not call the builder from its constructor or destructor.
  DialogSession() : ServerSession(&dialogs) {}
  FakeDialogs dialogs;
};

Json ActionTitled(const Json& actions, const std::string& title) {
  for (const Json& action : actions) {
    if (action["title"] == title) {
      return action;
    }
  }
  return nullptr;
}

TEST(DialogActions, AreOfferedOnlyWithABuilder) {
  ServerSession session;
  session.Initialize({{"workspace", {{"applyEdit", true}}}});
  // The statement holds no call, so an insertion is what could be offered, and that needs the
  // builder which a plain session leaves out.
  session.Open(kUri, "x = 1\n");
  EXPECT_TRUE(session.CodeActions(kUri, 0, 1).empty());
}

// "Edit MsgBox…" opens the builder on the call's statement, and the statement copied takes
// exactly the call's place.
TEST(DialogActions, EditReplacesTheCall) {
  DialogSession session;
  session.Initialize({{"workspace", {{"applyEdit", true}}}});
  session.Open(kUri, "Sub A\n  If MsgBox(\"a\", vbYesNo) = vbYes Then Go\nEnd Sub\n");
  const Json action = ActionTitled(session.CodeActions(kUri, 1, 8), "Edit MsgBox…");
  ASSERT_FALSE(action.is_null());
  session.Request(70, "workspace/executeCommand", action["command"]);
  // The request is answered with null while the builder is still open; the edit comes later as a
  // request of the server's own.
  EXPECT_TRUE(session.Answer(70)["result"].is_null());
  ASSERT_EQ(session.dialogs.requests.size(), 1u);
  // The builder gets the whole line with its indentation, not only the call.
  EXPECT_EQ(session.dialogs.requests[0].Statement, "  If MsgBox(\"a\", vbYesNo) = vbYes Then Go");
  session.dialogs.answers[0]({"MsgBox(\"b\" , vbYesNo)", ""});
  const auto edits = session.Sent("workspace/applyEdit");
  ASSERT_EQ(edits.size(), 1u);
  const Json edit = edits[0]["params"]["edit"]["changes"][kUri][0];
  EXPECT_EQ(edit["newText"], "MsgBox(\"b\" , vbYesNo)");
  // Two spaces and the If with its space put the call at 5, and its 20 characters end at 25, so
  // the rest of the line stays.
  EXPECT_EQ(edit["range"]["start"], Json({{"line", 1}, {"character", 5}}));
  EXPECT_EQ(edit["range"]["end"], Json({{"line", 1}, {"character", 25}}));
}

TEST(DialogActions, AChangeMeanwhileReplacesNothing) {
  DialogSession session;
  session.Initialize({{"workspace", {{"applyEdit", true}}}});
  session.Open(kUri, "MsgBox \"a\"\n");
  session.Request(71, "workspace/executeCommand",
                  ActionTitled(session.CodeActions(kUri, 0, 2), "Edit MsgBox…")["command"]);
  // Puts a z into the message while the builder is open, so the range no longer holds the call
  // that the builder was asked about.
  session.Change(kUri, 2,
                 Json::array({{{"range",
                                {{"start", {{"line", 0}, {"character", 8}}},
                                 {"end", {{"line", 0}, {"character", 8}}}}},
                               {"text", "z"}}}));
  session.dialogs.answers[0]({"MsgBox \"b\"", ""});
  EXPECT_TRUE(session.Sent("workspace/applyEdit").empty());
  EXPECT_EQ(session.Sent("window/showMessage").back()["params"]["message"],
            "The code there has changed while the builder was open, so nothing was replaced; the "
            "statement is on the clipboard.");
}

// "Insert MsgBox…" puts the statement on a new line after the cursor's, indented like it.
TEST(DialogActions, InsertGoesAfterTheCursorsStatement) {
  DialogSession session;
  session.Initialize({{"workspace", {{"applyEdit", true}}}});
  session.Open(kUri, "Sub A\n    x = 1\nEnd Sub\n");
  const Json action = ActionTitled(session.CodeActions(kUri, 1, 6), "Insert MsgBox…");
  ASSERT_FALSE(action.is_null());
  session.Request(72, "workspace/executeCommand", action["command"]);
  session.dialogs.answers[0]({"MsgBox \"n\"", ""});
  const Json edit = session.Sent("workspace/applyEdit").at(0)["params"]["edit"]["changes"][kUri][0];
  // The edit inserts at 9, after the four spaces and x = 1, so its text starts with the line end
  // and repeats the indentation.
  EXPECT_EQ(edit["newText"], "\n    MsgBox \"n\"");
  EXPECT_EQ(edit["range"]["start"], Json({{"line", 1}, {"character", 9}}));
  // Clearing makes at(0) the callback of the second request. The first edit was sent but not
  // applied to the document, so the old action still fits.
  session.dialogs.answers.clear();
  session.Request(73, "workspace/executeCommand", action["command"]);
  // An answer without a statement carries a reason, which is shown to the user word for word.
  session.dialogs.answers.at(0)({std::nullopt, "The builder was closed before Copy."});
  EXPECT_EQ(session.Sent("window/showMessage").back()["params"]["message"],
            "The builder was closed before Copy.");
}

}  // namespace
}  // namespace tarvix::lsp
