#include "HostMenuLine.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <utility>

#include "HostMenuLineAdaptor.h"
#include "HostedAddIn.h"
#include "TVXEventsProxy.h"

namespace tarvix {

HostMenuLine::HostMenuLine(const QDBusConnection& connection, QString path, QString caption,
                           QString owner)
    : connection_(connection),
      path_(std::move(path)),
      caption_(std::move(caption)),
      owner_(std::move(owner)) {
  new HostMenuLineAdaptor(this);
}

HostMenuLine::~HostMenuLine() {
  connection_.unregisterObject(path_);
}

int HostMenuLine::ConnectEvents(const QDBusObjectPath& handler) {
  handlers_.insert(++lastConnectionId_, {message().service(), handler.path()});
  return lastConnectionId_;
}

void HostMenuLine::DisconnectEvents(int connectionId) {
  if (handlers_.remove(connectionId) == 0) {
    sendErrorReply(
        QDBusError::InvalidArgs,
        QStringLiteral("No event handler is connected with the identifier %1.").arg(connectionId));
  }
}

void HostMenuLine::Click() {
  for (const Handler& handler : std::as_const(handlers_)) {
    // Asynchronous, so that the menu never waits for an add-in.
    TVXEventsProxy events(handler.service, handler.path, connection_);
    events.setTimeout(HostedAddIn::kCallTimeoutMs);
    auto* watcher = new QDBusPendingCallWatcher(events.AfterClick(), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
      if (w->isError()) {
        emit AddInFailed(w->error().message());
      } else {
        emit ClickAnswered();
      }
      w->deleteLater();
    });
  }
}

}  // namespace tarvix
