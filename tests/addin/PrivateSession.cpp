/*
 * Runs a virtual X display and a private session bus as child processes, and builds the
 * environment that programs need to use them. The constructor's order matters: folders, display,
 * environment, the caller's callback, then the bus, which is started with that environment. If the
 * display gives no number, the constructor returns early, so the address stays empty and IsUp() is
 * false. The destructor undoes this, closing the connections before it ends the bus and then the
 * display.
 */
#include "PrivateSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace tarvix {

namespace {

constexpr int kStartWaitMs = 20000;

// The limit counts anew for each wait for output, not for the whole line. A process that fails to
// start, ends or falls silent before a full line gives an empty string, which leaves IsUp() false.
QString FirstLineOf(QProcess& process) {
  while (!process.canReadLine()) {
    if (!process.waitForReadyRead(kStartWaitMs)) {
      return {};
    }
  }
  return QString::fromUtf8(process.readLine()).trimmed();
}

}  // namespace

PrivateSession::PrivateSession(const std::function<void(const QProcessEnvironment&)>& beforeBus) {
  const QString runtime = folder_.path() + QStringLiteral("/runtime");
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QDir().mkpath(DataHome());

  xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
  xvfb_.setStandardErrorFile(QProcess::nullDevice());
  // With -displayfd 1, Xvfb picks a free display number itself and writes it to standard output,
  // so sessions that run side by side do not clash.
  xvfb_.start(QStringLiteral("Xvfb"),
              {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
               QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
               QStringLiteral("1024x768x24")});
  const QString number = FirstLineOf(xvfb_);
  if (number.isEmpty()) {
    return;
  }
  display_ = QLatin1Char(':') + number;

  environment_ = QProcessEnvironment::systemEnvironment();
  environment_.insert(QStringLiteral("XDG_DATA_HOME"), DataHome());
  environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  // Every start of tarvix registers it in VB.INI; that file must be the test's own too.
  environment_.insert(QStringLiteral("XDG_CONFIG_HOME"),
                      folder_.path() + QStringLiteral("/config"));
  environment_.remove(QStringLiteral("WINDIR"));
  environment_.insert(QStringLiteral("DISPLAY"), display_);
  environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  // The inherited bus and Wayland addresses must go, or programs could reach the desktop session
  // that the test runs in.
  environment_.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  environment_.remove(QStringLiteral("WAYLAND_DISPLAY"));
  if (beforeBus) {
    beforeBus(environment_);
  }

  bus_.setProcessEnvironment(environment_);
  bus_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  bus_.start(QStringLiteral("dbus-daemon"),
             {QStringLiteral("--session"), QStringLiteral("--nofork"),
              QStringLiteral("--print-address=1")});
  address_ = FirstLineOf(bus_);
  environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
}

PrivateSession::~PrivateSession() {
  for (const QString& name : connections_) {
    QDBusConnection::disconnectFromBus(name);
  }
  for (QProcess* process : {&bus_, &xvfb_}) {
    if (process->state() != QProcess::NotRunning) {
      process->terminate();
      process->waitForFinished(kStartWaitMs);
    }
  }
}

QDBusConnection PrivateSession::Connect(const QString& name) {
  connections_.append(name);
  return QDBusConnection::connectToBus(address_, name);
}

// The condition is checked before the deadline, so it gets one check even when ms is 0.
bool PrivateSession::Within(int ms, const std::function<bool()>& done) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return true;
}

QStringList PrivateSession::VisibleWindows(const QString& title) const {
  QProcess search;
  search.setProcessEnvironment(environment_);
  // xdotool takes the name as a regular expression, so the title is escaped and anchored: a.b is
  // searched as ^a\.b$ and does not match "a.b - more".
  search.start(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
  search.waitForFinished();
  return QString::fromUtf8(search.readAllStandardOutput())
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace tarvix
