#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QVariantList>

class QDBusPendingCall;

namespace tarvix {

/// A peer's object whose calls are answered only when the test says: what the steps under test
/// wait for.
class HeldCalls : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.github.ombrel.tarvix.test.Held")

 public:
  /// Serves the object on `connection` for as long as it lives.
  explicit HeldCalls(const QDBusConnection& connection);
  ~HeldCalls() override;

  /// Calls Hold from `caller`, with the bus library's own limit `timeoutMs` (-1 for its default).
  QDBusPendingCall CallFrom(const QDBusConnection& caller, int timeoutMs = -1) const;

  /// How many calls have come so far.
  int Count() const { return static_cast<int>(held_.size()); }
  void Answer(int call, const QVariantList& values);
  void Fail(int call, const QString& name, const QString& message);

 public slots:
  int Hold();

 private:
  QDBusConnection connection_;
  QList<QDBusMessage> held_;
};

}  // namespace tarvix
