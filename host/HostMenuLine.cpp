/*
 * Puts one menu item on the bus and passes its clicks on to the handlers that add-ins connect.
 * ConnectEvents stores the caller's bus name with the handler's path, and Click starts one
 * independent Clicking run per stored handler. Each run ends in either ClickAnswered or
 * AddInFailed, so a slow or failing handler does not hold up the others.
 */
#include "HostMenuLine.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <utility>

#include "BusAnswer.h"
#include "CallError.h"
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
  // Identifiers count up from 1 and are not reused after a disconnect, so an old one cannot cut
  // off a newer handler.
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
    // Started, not awaited, so that the menu never waits for an add-in.
    clicks_.Start(Clicking(handler));
  }
}

// The handler is taken by value: the coroutine outlives Click's loop, and DisconnectEvents may
// remove the map's entry while the answer is awaited.
Async<> HostMenuLine::Clicking(Handler handler) {
  try {
    TVXEventsProxy events(handler.service, handler.path, connection_);
    co_await BusAnswer(events.AfterClick(), HostedAddIn::kCallTimeoutMs,
                       tr("The add-in did not answer the click within %1 seconds.")
                           .arg(HostedAddIn::kCallTimeoutMs / 1000)
                           .toStdString());
  } catch (const CallError& error) {
    emit AddInFailed(QString::fromStdString(error.what()));
    co_return;
  }
  emit ClickAnswered();
}

}  // namespace tarvix
