#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include "Async.h"
#include "AsyncRuns.h"
#include "HostCodeWindow.h"

namespace tarvix {

/// The module of the host's code pane (VBExt.CodeModule): where an add-in puts its code. Each
/// call is answered when the window has answered.
class HostCodeModule : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  static constexpr char kPath[] = "/VBExt/CodeModule/1";

  HostCodeModule(const QDBusConnection& connection, HostCodeWindow& window, QObject* parent);
  ~HostCodeModule() override;

  bool Register();

  // VBExt.CodeModule
  bool ReplaceText(int startLine, int startColumn, int endLine, int endColumn,
                   const QString& expected, const QString& text);

 private:
  Async<> Answering(QDBusMessage call, CodeReplacement replacement);

  QDBusConnection connection_;
  HostCodeWindow& window_;
  /// Last, so that the answers that still wait are abandoned before what they use goes.
  AsyncRuns answers_;
};

}  // namespace tarvix
