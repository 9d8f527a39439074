#include "HostMenuLine.h"

#include <QAction>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QMenu>
#include <utility>

#include "HostMenuLineAdaptor.h"
#include "TVXEventsProxy.h"

namespace tarvix {

HostMenuLine::HostMenuLine(const QDBusConnection& connection, QString path, const QString& caption,
                           QMenu* menu)
    : connection_(connection), path_(std::move(path)), action_(new QAction(caption, this)) {
  new HostMenuLineAdaptor(this);
  // Ours, not the menu's: the item leaves the menu with this object, whichever goes first.
  menu->addAction(action_);
  connect(action_, &QAction::triggered, this, &HostMenuLine::Click);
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
    auto* watcher = new QDBusPendingCallWatcher(events.AfterClick(), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
      if (w->isError()) {
        emit AddInFailed(w->error().message());
      }
      w->deleteLater();
    });
  }
}

}  // namespace tarvix
