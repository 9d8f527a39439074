#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

#include "HostCodeWindow.h"

namespace tarvix {

/// LibreOffice's code window, asked over the bridge's pipe: each request is a line out, numbered,
/// and its answer the line in that carries the number. An answer that does not come within
/// kAnswerTimeoutMs fails the request, and comes too late when it does: it is dropped.
class BridgeCodeWindow : public QObject, public HostCodeWindow {
  Q_OBJECT

 public:
  /// As long as an add-in waits for a host's answer.
  static constexpr int kAnswerTimeoutMs = 5000;

  /// `send` writes one line to the environment.
  explicit BridgeCodeWindow(std::function<void(const QStringList&)> send,
                            QObject* parent = nullptr);
  ~BridgeCodeWindow() override;

  /// Whether `command` names a line that answers one of our requests.
  static bool IsAnswer(const QString& command);
  /// Hands an answer to its request; one for a request that no longer waits is dropped.
  void Take(const QStringList& fields);

  // HostCodeWindow
  Async<CodeSelection> Selection() override;
  Async<bool> Replace(CodeReplacement replacement) override;

 private:
  class Answer;

  /// Sends `request` with a new number after its command, and gives the fields of its answer.
  Async<QStringList> Asking(QStringList request);
  /// Ends the wait of `number` with its answer's `fields`, or as too late without them.
  void Resume(qint64 number, std::optional<QStringList> fields);

  std::function<void(const QStringList&)> send_;
  std::map<qint64, Answer*> waiting_;
  qint64 lastNumber_ = 0;
};

}  // namespace tarvix
