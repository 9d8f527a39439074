/*
 * Serves the code window's selection over D-Bus: GetSelection starts a coroutine that waits for
 * the window and then sends the reply, so the call itself returns at once.
 */
#include "HostCodePane.h"

#include <QVariantList>

#include "CallError.h"
#include "HostCodeModule.h"
#include "HostCodePaneAdaptor.h"
#include "HostCodeWindow.h"

namespace tarvix {

HostCodePane::HostCodePane(const QDBusConnection& connection, HostCodeWindow& window,
                           QObject* parent)
    : QObject(parent),
      connection_(connection),
      window_(window),
      module_(new HostCodeModule(connection, window, this)) {
  new HostCodePaneAdaptor(this);
}

HostCodePane::~HostCodePane() {
  connection_.unregisterObject(QLatin1String(kPath));
}

bool HostCodePane::Register() {
  // The module goes first, and the pane is registered only if that worked, so CodeModule leads to
  // a registered object.
  return module_->Register() &&
         connection_.registerObject(QLatin1String(kPath), this, QDBusConnection::ExportAdaptors);
}

QDBusObjectPath HostCodePane::CodeModule() const {
  return QDBusObjectPath(QLatin1String(HostCodeModule::kPath));
}

int HostCodePane::GetSelection(int&, int&, int&, int&, int&, QString&) {
  // With a delayed reply Qt sends neither the 0 nor the untouched out parameters.
  setDelayedReply(true);
  answers_.Start(Answering(message()));
  return 0;
}

Async<> HostCodePane::Answering(QDBusMessage call) {
  QDBusMessage reply;
  try {
    const CodeSelection selection = co_await window_.Selection();
    // The start line takes the place of the return value, and the out parameters follow in order:
    // a selection from 2:1 to 3:5 with the cursor at its end goes out as 2, 1, 3, 5, 3, 5 and the
    // text.
    reply = call.createReply(QVariantList{
        selection.Start.Line, selection.Start.Column, selection.End.Line, selection.End.Column,
        selection.Cursor.Line, selection.Cursor.Column, selection.Text});
  } catch (const CallError& error) {
    reply = call.createErrorReply(QString::fromStdString(error.Name()),
                                  QString::fromUtf8(error.what()));
  }
  connection_.send(reply);
}

}  // namespace tarvix
