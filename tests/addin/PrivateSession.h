#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace tarvix {

/// Left for tests/host alone until it moves to tests/support's TestSession, which the add-in's
/// tests use.
///
/// A session of our own for one test: an Xvfb display and a private session bus, started with
/// XDG_DATA_HOME in a fresh folder, so that the bus activates what the test registers there.
class PrivateSession {
 public:
  /// `beforeBus` runs with the session's environment before the bus starts, to register services.
  explicit PrivateSession(const std::function<void(const QProcessEnvironment&)>& beforeBus = {});
  ~PrivateSession();

  bool IsUp() const { return !address_.isEmpty() && !display_.isEmpty(); }
  const QString& Address() const { return address_; }
  const QString& Display() const { return display_; }
  QString DataHome() const { return folder_.path() + QStringLiteral("/data"); }
  /// Where the session's programs keep VB.INI.
  QString ConfigHome() const { return folder_.path() + QStringLiteral("/config"); }

  /// The environment the bus gives the programs it starts.
  const QProcessEnvironment& Environment() const { return environment_; }

  /// A new connection to the bus, under the Qt connection name `name`.
  QDBusConnection Connect(const QString& name);

  /// Serves events until `done` holds or `ms` pass; false if it never held.
  static bool Within(int ms, const std::function<bool()>& done);

  /// The ids of the visible windows on the display whose title is `title` exactly.
  QStringList VisibleWindows(const QString& title) const;

 private:
  QTemporaryDir folder_;
  QProcessEnvironment environment_;
  QProcess xvfb_;
  QProcess bus_;
  QString display_;
  QString address_;
  QStringList connections_;
};

}  // namespace tarvix
