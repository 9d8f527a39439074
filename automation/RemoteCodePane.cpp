/*
 * Reads the selection and the module of a host's code pane. The selection comes from a method call
 * with seven results, the module from a property that holds an object path. Both answers are
 * awaited through the peer before they are read.
 */
#include "RemoteCodePane.h"

#include <QDBusError>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <utility>

#include "CallError.h"
#include "RemoteCodeModule.h"
#include "RemotePeer.h"
#include "VBExtCodePaneProxy.h"

namespace tarvix {

RemoteCodePane::RemoteCodePane(std::shared_ptr<const RemotePeer> peer, const QDBusObjectPath& path)
    : peer_(std::move(peer)), path_(path) {}

namespace {

using SelectionReply = QDBusPendingReply<int, int, int, int, int, int, QString>;

// A free function with its own share of the peer, so the wait does not depend on the pane object.
Async<VBSelection> Selection(std::shared_ptr<const RemotePeer> peer, SelectionReply reply) {
  co_await peer->Answer(reply);
  // The host's argument order must match the member order of VBSelection. Six of the seven are
  // plain integers, so a swapped pair would still compile.
  co_return VBSelection{reply.argumentAt<0>(),
                        reply.argumentAt<1>(),
                        reply.argumentAt<2>(),
                        reply.argumentAt<3>(),
                        reply.argumentAt<4>(),
                        reply.argumentAt<5>(),
                        reply.argumentAt<6>().toStdString()};
}

}  // namespace

Async<VBSelection> RemoteCodePane::GetSelection() {
  return Selection(peer_, peer_->ProxyAt<VBExtCodePaneProxy>(path_).GetSelection());
}

Async<std::shared_ptr<VBCodeModule>> RemoteCodePane::CodeModule() {
  const auto peer = peer_;
  const QDBusPendingReply<QDBusVariant> reply =
      peer->GetProperty(path_, QLatin1String(VBExtCodePaneProxy::staticInterfaceName()),
                        QStringLiteral("CodeModule"));
  // From here on only the local peer and reply are used, so the pane may be gone when the answer
  // comes.
  co_await peer->Answer(reply);
  co_return RemotePeer::Refer<RemoteCodeModule>(
      peer, RemotePeer::PropertyValue(reply, QMetaType::fromType<QDBusObjectPath>(),
                                      "The development environment gave the code pane's module "
                                      "as something other than an object.")
                .value<QDBusObjectPath>());
}

}  // namespace tarvix
