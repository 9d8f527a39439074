/*
 * Runs the add-in's executable as a server on a private bus and gives tests a host connection to
 * talk to it. SetUp brings up the session, then the host, then the server, and waits for its
 * service name. TearDown lets go of the host first, so that the server sees its last client leave,
 * and only then looks at how it ended. Calls go out asynchronously while events are served,
 * because the test host answers the add-in from this same process.
 */
#include "BusFixture.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTest>

namespace tarvix {

namespace {

constexpr int kStartMs = 20000;
// A server without clients ends after its wait for the first one, and some more for ASan.
constexpr int kEndMs = 30000;

}  // namespace

void BusFixture::SetUp() {
  session_ = std::make_unique<BusSession>();
  ASSERT_TRUE(session_->IsUp()) << "Xvfb or dbus-daemon did not start";
  host_ = session_->Connect(QStringLiteral("host"));
  ASSERT_TRUE(host_.isConnected()) << host_.lastError().message().toStdString();
  testHost_ = std::make_unique<TestHost>(host_);

  Environment environment = session_->Variables();
  for (auto variable = serverVariables_.cbegin(); variable != serverVariables_.cend(); ++variable) {
    environment.Set(variable.key().toStdString(), variable.value().toStdString());
  }
  ASSERT_TRUE(server_.Start(ProcessRequest({TARVIX_EXECUTABLE, "--automation"})
                                .WithEnvironment(environment)
                                .PassingOutputOn()));
  // The wait also ends when the server exits, so a failed start does not cost the full 20 seconds;
  // the check after it tells the two outcomes apart.
  ASSERT_TRUE(Within(kStartMs, [&] {
    return host_.interface()->isServiceRegistered(QLatin1String(kService)).value() ||
           !server_.Running();
  }));
  ASSERT_TRUE(server_.Running());
}

void BusFixture::TearDown() {
  // GoogleTest runs TearDown even after a fatal failure in SetUp, so the server may not have
  // started; a test may also have seen it end.
  if (!server_.Running()) {
    return;
  }
  // The connection closes only when no handle to it is left.
  testHost_.reset();
  host_ = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(QStringLiteral("host"));
  if (serverMustEndIdle_) {
    EXPECT_TRUE(ServerEnds(kEndMs)) << "the server did not end when its last client left";
    EXPECT_TRUE(server_.ExitedNormally());
    EXPECT_EQ(server_.ExitCode(), 0);
  }
  server_.Terminate(kEndMs);
}

bool BusFixture::ServerEnds(int ms) {
  return Within(ms, [&] { return !server_.Running(); });
}

bool BusFixture::Within(int ms, const std::function<bool()>& done) {
  return QTest::qWaitFor(done, ms);
}

QDBusMessage BusFixture::Call(const QDBusConnection& connection, const QString& path,
                              const char* interface, const char* member,
                              const QVariantList& arguments) {
  // A blocking call would keep the host from answering what the add-in asks before it replies, and
  // each would wait for the other.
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
  // Without a usable argument the conversions yield an empty path, so a failed call does not crash
  // here.
  return reply.arguments().value(0).value<QDBusObjectPath>().path();
}

QString BusFixture::MenuLineOf(const QString& instance) {
  const QDBusMessage reply = Call(HandlerOf(instance), kProperties, "Get",
                                  {QLatin1String(kEvents), QStringLiteral("TVXMenuLine")});
  // Get wraps the property in a variant, hence two steps: the argument to QDBusVariant, then its
  // content to the object path.
  return reply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
}

}  // namespace tarvix
