#pragma once

// Tarvix's language server: the protocol's messages in, its answers and notifications out.
//
//   body of a message ──► Serve ──► lifecycle: initialize, shutdown, exit
//                                   documents: OpenDocument, kept in step with didOpen and
//                                     didChange, read again into calls and CallDiagnostics
//                                   textDocument/codeAction ──► CallActions
//                                   textDocument/hover ──► DescribeBox
//                                   workspace/executeCommand ──► workspace/applyEdit, sent only
//                                     once the text at the place is what it was
//   Sender ◄── every answer, publishDiagnostics, showMessage and applyEdit
//
// Malformed messages get the protocol's own errors; nothing a client sends ends the server but
// `exit` and the end of its input.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Dialect.h"
#include "FrameReader.h"
#include "PositionEncoding.h"
#include "TextDocument.h"

namespace tarvix::lsp {

class BuilderDialogs;
class OpenDocument;
struct CallChange;

/// The most bytes of a message that the server reads; a longer one is skipped.
inline constexpr std::size_t kMostMessageBytes = 64 * 1024 * 1024;
/// The most bytes of a document that the server serves; a longer one is refused with a message.
inline constexpr std::size_t kMostDocumentBytes = 16 * 1024 * 1024;

class LanguageServer {
 public:
  using Json = nlohmann::json;
  /// Writes one message's body to the client.
  using Sender = std::function<void(const std::string& body)>;

  /// `dialogs` reaches the builder for the actions that open it; none leaves them out.
  LanguageServer(Sender send, std::string version, BuilderDialogs* dialogs = nullptr);
  ~LanguageServer();

  /// Serves the body of one message.
  void Serve(std::string_view body);
  /// Answers for the bytes that the framing skipped.
  void Refuse(const Frame& frame);
  /// The input ended: the server ends as on `exit`.
  void InputEnded();

  /// Whether the server has ended, on `exit` or at the input's end.
  bool Ended() const { return ended_; }
  /// 0 when `shutdown` came before the end, as the protocol asks, else 1.
  int ExitStatus() const { return shutDown_ ? 0 : 1; }

 private:
  enum class Phase { Uninitialized, Running, ShutDown };

  void ServeMessage(const Json& message);
  void ServeRequest(const std::string& method, const Json& id, const Json& params);
  void ServeNotification(const std::string& method, const Json& params);
  void ServeResponse(const Json& message);
  void ServeUndecodable(std::string_view body, std::size_t badByte);

  Json Initialize(const Json& params);
  Json CodeActions(const Json& params);
  Json Hover(const Json& params);
  Json ExecuteCommand(const Json& params);
  Json AskBuilder(const std::string& command, const Json& change);
  void Answered(const std::string& uri, const Json& range, const std::string& expected,
                std::optional<Position> cursor, const std::string& statement);
  Json DialogAction(const OpenDocument& document, std::size_t offset,
                    std::optional<std::size_t> call) const;
  void DidOpen(const Json& params);
  void DidChange(const Json& params);
  void DidClose(const Json& params);
  void DidChangeConfiguration(const Json& params);

  void TakeSettings(const Json& settings);
  void Publish(const OpenDocument& document);
  Json DiagnosticJson(const OpenDocument& document, std::size_t index) const;
  Json RangeJson(const OpenDocument& document, std::size_t begin, std::size_t end) const;
  Json ActionJson(const OpenDocument& document, const CallChange& change) const;
  Json EditJson(const OpenDocument& document, std::size_t begin, std::size_t end,
                const std::string& text) const;
  OpenDocument* Find(const std::string& uri);
  void Refused(const std::string& uri, const std::string& sentence);

  void Answer(const Json& id, Json result);
  void Fail(const Json& id, int code, const std::string& message);
  void Notify(const std::string& method, Json params);
  void Request(const std::string& method, Json params, std::function<void(const Json&)> answered);
  void SendEdit(const OpenDocument& document, std::size_t begin, std::size_t end,
                const std::string& text, const std::string& label, const std::string& note);
  void ShowMessage(int type, const std::string& message);

  Sender send_;
  std::string version_;
  BuilderDialogs* dialogs_;
  Phase phase_ = Phase::Uninitialized;
  bool shutDown_ = false;
  bool ended_ = false;
  PositionEncoding encoding_ = PositionEncoding::Utf16;
  bool applyEdit_ = false;
  bool documentChanges_ = false;
  std::optional<Dialect> setting_;
  std::map<std::string, std::unique_ptr<OpenDocument>, std::less<>> documents_;
  // Documents refused for their size or bytes, whose changes are passed over until reopened.
  std::set<std::string, std::less<>> refused_;
  std::int64_t nextRequest_ = 1;
  std::map<std::int64_t, std::function<void(const Json&)>> pending_;
};

}  // namespace tarvix::lsp
