#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QVariantMap>

#include "BuilderRequest.h"

namespace tarvix {

class BuilderWindow;

/// The session's one builder: the `tarvix --builder` process owns the session bus name
/// `io.github.ombrel.tarvix` and serves its show request there, so that a second
/// `tarvix --builder` hands over to it instead of opening a second builder.
class SessionBuilder : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  /// The result of `Claim`.
  enum class Claim { Owned, HandedOver, Unavailable };

  /// Serves show requests by passing them to `builder`.
  SessionBuilder(QDBusConnection connection, BuilderWindow& builder);
  ~SessionBuilder() override;

  /// Takes the name for this process, or, when another process has it, hands `request` over to
  /// that process's builder. `Unavailable` means neither worked (no bus, or the owner did not
  /// answer): open a builder of this process's own, as without a session.
  Claim ClaimOrHandOver(const BuilderRequest& request);

 public slots:
  /// The bus method: a show request with the requester's settings. Settings too large for the
  /// builder are refused with an error and change nothing.
  void Show(const QVariantMap& settings);

 private:
  QDBusConnection connection_;
  BuilderWindow& builder_;
  bool owned_ = false;
};

}  // namespace tarvix
