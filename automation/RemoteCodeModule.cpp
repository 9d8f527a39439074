/*
 * Sends a text replacement to the host's code module and returns the host's yes or no.
 */
#include "RemoteCodeModule.h"

#include <QDBusPendingReply>
#include <utility>

#include "RemotePeer.h"
#include "VBExtCodeModuleProxy.h"

namespace tarvix {

RemoteCodeModule::RemoteCodeModule(std::shared_ptr<const RemotePeer> peer,
                                   const QDBusObjectPath& path)
    : peer_(std::move(peer)), path_(path) {}

Async<bool> RemoteCodeModule::ReplaceText(std::int32_t startLine, std::int32_t startColumn,
                                          std::int32_t endLine, std::int32_t endColumn,
                                          std::string expected, std::string text) {
  const auto peer = peer_;
  // The positions go out unchecked, and both texts are converted from UTF-8 before the wait.
  const QDBusPendingReply<bool> reply = peer->ProxyAt<VBExtCodeModuleProxy>(path_).ReplaceText(
      startLine, startColumn, endLine, endColumn, QString::fromStdString(expected),
      QString::fromStdString(text));
  co_await peer->Answer(reply);
  // Read only after the wait, since value() on an unfinished reply blocks the thread.
  co_return reply.value();
}

}  // namespace tarvix
