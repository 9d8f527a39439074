#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>

#include "Async.h"
#include "AsyncRuns.h"

namespace tarvix {

class HostCodeWindow;
class HostCodeModule;

/// The code window the user works in, as add-ins see it (VBExt.CodePane), with its module
/// (VBExt.CodeModule). Each call is answered when the window has answered, so that a window
/// that takes its time holds up nothing else.
class HostCodePane : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_PROPERTY(QDBusObjectPath CodeModule READ CodeModule)

 public:
  static constexpr char kPath[] = "/VBExt/CodePane/1";

  HostCodePane(const QDBusConnection& connection, HostCodeWindow& window, QObject* parent);
  ~HostCodePane() override;

  /// Puts the pane and its module on the bus; false when that failed.
  bool Register();

  // VBExt.CodePane
  QDBusObjectPath CodeModule() const;
  int GetSelection(int& startColumn, int& endLine, int& endColumn, int& cursorLine,
                   int& cursorColumn, QString& text);

 private:
  Async<> Answering(QDBusMessage call);

  QDBusConnection connection_;
  HostCodeWindow& window_;
  HostCodeModule* module_;
  /// Last, so that the answers that still wait are abandoned before what they use goes.
  AsyncRuns answers_;
};

}  // namespace tarvix
