/*
 * Represents one bus connection at the far end: it exports handlers for it, checks that incoming
 * calls come from it, defines the empty object reference and turns failed calls into
 * AutomationError.
 */
#include "RemotePeer.h"

#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <utility>

#include "AutomationError.h"

namespace tarvix {

RemotePeer::RemotePeer(const QDBusConnection& connection, QString name,
                       HandlerExporter exportHandler)
    : connection_(connection), name_(std::move(name)), exportHandler_(std::move(exportHandler)) {}

QDBusObjectPath RemotePeer::ExportHandler(const std::shared_ptr<TVXEvents>& handler) const {
  return exportHandler_(handler);
}

bool RemotePeer::AdmitsCaller(const QDBusContext& context) const {
  // A call made inside the process has no bus sender and is admitted.
  if (!context.calledFromDBus() || context.message().service() == name_) {
    return true;
  }
  // The refusal is already answered here, so a caller that gets false should just return.
  context.sendErrorReply(QDBusError::AccessDenied,
                         QStringLiteral("Only the connection that created this add-in object may "
                                        "use it."));
  return false;
}

bool RemotePeer::IsEmptyReference(const QDBusObjectPath& path) {
  // A D-Bus object path cannot be empty on the wire, so "/" stands for no object; a
  // default-constructed path counts as well.
  return path.path().isEmpty() || path.path() == QLatin1String("/");
}

QDBusObjectPath RemotePeer::EmptyReference() {
  return QDBusObjectPath(QStringLiteral("/"));
}

// Blocks the thread until the call ends.
void RemotePeer::Await(QDBusPendingCall& call) {
  call.waitForFinished();
  if (!call.isError()) {
    return;
  }
  const QDBusError error = call.error();
  // Both kinds mean that no answer came, so the user gets a plain sentence; the error name is
  // kept.
  if (error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout) {
    throw AutomationError(error.name().toStdString(),
                          "The development environment did not answer the add-in in time.");
  }
  throw AutomationError(error.name().toStdString(), error.message().toStdString());
}

}  // namespace tarvix
