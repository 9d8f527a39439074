#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QVariantMap>
#include <optional>

#include "BuilderRequest.h"

namespace tarvix {

class BuilderWindow;

/// The session's one builder: the `tarvix --builder` process owns the session bus name
/// `io.github.ombrel.tarvix` and serves its show request there, so that a second
/// `tarvix --builder` hands over to it instead of opening a second builder, and so that a program
/// such as an editor can ask it for a statement.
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
  /// The bus method that asks for a statement: a show request whose caller is answered when the
  /// user next presses Copy, with what Copy wrote, or with an error when the builder closes first
  /// or another caller still waits. The answer is a delayed reply; the value returned here is
  /// not sent.
  QVariantMap RequestStatement(const QVariantMap& settings);

 private:
  std::optional<BuilderRequest> Read(const QVariantMap& settings);

  QDBusConnection connection_;
  BuilderWindow& builder_;
  bool owned_ = false;
};

}  // namespace tarvix
