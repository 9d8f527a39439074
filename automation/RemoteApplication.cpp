/*
 * Reaches the host's application object through one method call and two property reads. Each
 * request yields a pending reply, which is awaited through the peer and then turned into a text or
 * into a wrapper for the object path it holds. Property values are checked for their exact type on
 * the way. The last code pane sits in a cell shared with the coroutines that may replace it.
 */
#include "RemoteApplication.h"

#include <QDBusError>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <utility>

#include "CallError.h"
#include "RemoteAddInMenu.h"
#include "RemoteCodePane.h"
#include "RemotePeer.h"
#include "VBExtApplicationProxy.h"

namespace tarvix {

namespace {

constexpr char kDialectProperty[] = "Dialect";
constexpr char kActiveCodePaneProperty[] = "ActiveCodePane";

// The application's property `name`, once the host has answered.
QDBusPendingReply<QDBusVariant> Property(const RemotePeer& peer, const QDBusObjectPath& path,
                                         const char* name) {
  return peer.GetProperty(path, QLatin1String(VBExtApplicationProxy::staticInterfaceName()),
                          QLatin1String(name));
}

// The pane that `reply` names, the same object as `last` for the same path.
Async<std::shared_ptr<VBCodePane>> ActivePane(
    std::shared_ptr<const RemotePeer> peer, QDBusPendingReply<QDBusVariant> reply,
    std::shared_ptr<std::shared_ptr<RemoteCodePane>> last) {
  // Peer, reply and cell are parameters by value, so the coroutine owns its share of them and does
  // not need the RemoteApplication to outlive the wait.
  co_await peer->Answer(reply);
  const QDBusObjectPath path =
      RemotePeer::PropertyValue(reply, QMetaType::fromType<QDBusObjectPath>(),
                                "The development environment gave its code pane as something "
                                "other than an object.")
          .value<QDBusObjectPath>();
  // Only one pane is remembered: answers /p/1, /p/1 give the same object twice, while /p/1, /p/2,
  // /p/1 refer to the first path anew at the end.
  if (!*last || (*last)->Path() != path) {
    *last = RemotePeer::Refer<RemoteCodePane>(peer, path);
  }
  co_return *last;
}

}  // namespace

RemoteApplication::RemoteApplication(std::shared_ptr<const RemotePeer> peer,
                                     const QDBusObjectPath& path)
    : peer_(std::move(peer)), path_(path) {}

Async<std::shared_ptr<VBAddInMenu>> RemoteApplication::AddInMenu() {
  const auto peer = peer_;
  const QDBusPendingReply<QDBusObjectPath> reply =
      peer->ProxyAt<VBExtApplicationProxy>(path_).AddInMenu();
  co_await peer->Answer(reply);
  co_return RemotePeer::Refer<RemoteAddInMenu>(peer, reply.value());
}

Async<std::string> RemoteApplication::Dialect() {
  const auto peer = peer_;
  const QDBusPendingReply<QDBusVariant> reply = Property(*peer, path_, kDialectProperty);
  co_await peer->Answer(reply);
  // The type check comes before toString(), which would otherwise turn a number such as 5 into the
  // text "5" without complaint.
  co_return RemotePeer::PropertyValue(reply, QMetaType::fromType<QString>(),
                                      "The development environment named its Basic with "
                                      "something other than a text.")
      .toString()
      .toStdString();
}

Async<std::shared_ptr<VBCodePane>> RemoteApplication::ActiveCodePane() {
  // This is a plain function, not a coroutine: Property() runs as an argument, so the request is
  // sent before ActivePane starts.
  return ActivePane(peer_, Property(*peer_, path_, kActiveCodePaneProperty), activeCodePane_);
}

}  // namespace tarvix
