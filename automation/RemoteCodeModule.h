/*
 * Declares the wrapper through which the add-in has the host replace text in a code module.
 */
#pragma once

#include <QDBusObjectPath>
#include <memory>

#include "VBCodeModule.h"

namespace tarvix {

class RemotePeer;

/// The host's VBExt.CodeModule object, reached over D-Bus.
class RemoteCodeModule : public VBCodeModule {
 public:
  RemoteCodeModule(std::shared_ptr<const RemotePeer> peer, const QDBusObjectPath& path);

  Async<bool> ReplaceText(std::int32_t startLine, std::int32_t startColumn, std::int32_t endLine,
                          std::int32_t endColumn, std::string expected, std::string text) override;

 private:
  // Shared with the coroutines, which take their own copy for the wait.
  std::shared_ptr<const RemotePeer> peer_;
  // Set once at construction and sent with each call.
  QDBusObjectPath path_;
};

}  // namespace tarvix
