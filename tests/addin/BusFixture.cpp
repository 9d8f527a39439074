#include "BusFixture.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>

namespace tarvix {

namespace {

constexpr int kStartMs = 20000;
// A server without clients ends after its wait for the first one, and some more for ASan.
constexpr int kEndMs = 30000;

}  // namespace

void BusFixture::SetUp() {
  session_ = std::make_unique<PrivateSession>();
  ASSERT_TRUE(session_->IsUp()) << "Xvfb or dbus-daemon did not start";
  host_ = session_->Connect(QStringLiteral("host"));
  ASSERT_TRUE(host_.isConnected()) << host_.lastError().message().toStdString();
  testHost_ = std::make_unique<TestHost>(host_);

  QProcessEnvironment environment = session_->Environment();
  for (auto variable = serverVariables_.cbegin(); variable != serverVariables_.cend(); ++variable) {
    environment.insert(variable.key(), variable.value());
  }
  server_.setProcessEnvironment(environment);
  server_.setProcessChannelMode(QProcess::ForwardedChannels);
  server_.start(QStringLiteral(TARVIX_EXECUTABLE), {QStringLiteral("--automation")});
  ASSERT_TRUE(Within(kStartMs, [&] {
    return host_.interface()->isServiceRegistered(QLatin1String(kService)).value() ||
           server_.state() == QProcess::NotRunning;
  }));
  ASSERT_EQ(server_.state(), QProcess::Running);
}

void BusFixture::TearDown() {
  if (server_.state() == QProcess::NotRunning) {
    return;
  }
  // The connection closes only when no handle to it is left.
  testHost_.reset();
  host_ = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(QStringLiteral("host"));
  if (serverMustEndIdle_) {
    EXPECT_TRUE(ServerEnds(kEndMs)) << "the server did not end when its last client left";
    EXPECT_EQ(server_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server_.exitCode(), 0);
  }
  if (server_.state() != QProcess::NotRunning) {
    server_.terminate();
    server_.waitForFinished(kEndMs);
  }
}

bool BusFixture::ServerEnds(int ms) {
  return Within(ms, [&] { return server_.state() == QProcess::NotRunning; });
}

QDBusMessage BusFixture::Call(const QDBusConnection& connection, const QString& path,
                              const char* interface, const char* member,
                              const QVariantList& arguments) {
  QDBusPendingCallWatcher watcher(Send(connection, path, interface, member, arguments));
  QEventLoop loop;
  QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
  if (!watcher.isFinished()) {
    loop.exec();
  }
  return watcher.reply();
}

QDBusPendingCall BusFixture::Send(const QDBusConnection& connection, const QString& path,
                                  const char* interface, const char* member,
                                  const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QLatin1String(kService), path, QLatin1String(interface), QLatin1String(member));
  call.setArguments(arguments);
  return connection.asyncCall(call);
}

QString BusFixture::CreateInstance(const QDBusConnection& connection) {
  const QDBusMessage reply =
      Call(connection, QLatin1String(kFactoryPath), kFactory, "CreateInstance");
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  return reply.arguments().value(0).value<QDBusObjectPath>().path();
}

QString BusFixture::MenuLineOf(const QString& instance) {
  const QDBusMessage reply = Call(HandlerOf(instance), kProperties, "Get",
                                  {QLatin1String(kEvents), QStringLiteral("TVXMenuLine")});
  return reply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
}

}  // namespace tarvix
