#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <chrono>
#include <memory>

#include "BusSession.h"
#include "HostSessionTest.h"
#include "HostWindow.h"

namespace tarvix {
namespace {

constexpr int kWaitMs = 20000;

qint64 MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

QProcessEnvironment ToQt(const Environment& environment) {
  QProcessEnvironment variables;
  for (const std::string& entry : environment.Entries()) {
    const auto equals = entry.find('=');
    variables.insert(QString::fromStdString(entry.substr(0, equals)),
                     QString::fromStdString(entry.substr(equals + 1)));
  }
  return variables;
}

// `tarvix-host --bridge` on a private session whose bus starts the add-in, driven through its
// pipe as LibreOffice drives it, with VB.INI in the session's folder for both sides.
class HostBridgeTest : public HostSessionTest {
 protected:
  void SetUp() override {
    HostSessionTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    // QProcess, not ChildProcess: the test writes to the bridge line by line and then closes
    // its input.
    bridge_.setProcessEnvironment(ToQt(session_->Variables()));
    bridge_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bridge_.start(
        QStringLiteral(TARVIX_HOST_EXECUTABLE),
        {QStringLiteral("--bridge"), QStringLiteral("--dialect"), QStringLiteral("libreoffice")});
    ASSERT_EQ(Next(), QStringList{QStringLiteral("ready")});
  }

  void TearDown() override {
    if (bridge_.state() != QProcess::NotRunning) {
      bridge_.kill();
      bridge_.waitForFinished(kWaitMs);
    }
    HostSessionTest::TearDown();
  }

  void Send(const QByteArray& line) { bridge_.write(line + '\n'); }

  /// The next line the bridge writes, split into its fields; empty if none comes in time.
  QStringList Next() {
    while (!bridge_.canReadLine()) {
      if (!bridge_.waitForReadyRead(kWaitMs)) {
        return {};
      }
    }
    return QString::fromUtf8(bridge_.readLine()).chopped(1).split(QLatin1Char('\t'));
  }

  QProcess bridge_;
};

const QStringList kAdded{QStringLiteral("item-added"), QStringLiteral("/VBExt/MenuLine/1"),
                         QStringLiteral("Tarvix")};
const QStringList kRemoved{QStringLiteral("item-removed"), QStringLiteral("/VBExt/MenuLine/1")};
const QStringList kOn{QStringLiteral("state"), QStringLiteral("TarvixTool.TVXClass"),
                      QStringLiteral("1")};
const QStringList kOff{QStringLiteral("state"), QStringLiteral("TarvixTool.TVXClass"),
                       QStringLiteral("0")};

TEST_F(HostBridgeTest, ConnectsTheSavedAddInsPassesClicksOnAndListsVbIni) {
  Send("connect-saved");
  EXPECT_EQ(Next(), kAdded);
  EXPECT_EQ(Next(), kOn);

  const qint64 clicked = MonotonicNs();
  Send("click\t/VBExt/MenuLine/1");
  const QStringList answered = Next();
  const qint64 heard = MonotonicNs();
  ASSERT_EQ(answered.size(), 3);
  EXPECT_EQ(answered.mid(0, 2),
            (QStringList{QStringLiteral("answered"), QStringLiteral("/VBExt/MenuLine/1")}));
  const qint64 came = answered[2].toLongLong();
  EXPECT_LT(clicked, came) << "the answer is stamped on the clock that this process reads too";
  EXPECT_LT(came, heard);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return session_->Session().VisibleWindows("Tarvix").size() == 1; }, kWaitMs));

  Send("list");
  EXPECT_EQ(Next(), (QStringList{QStringLiteral("addin"), QStringLiteral("TarvixTool.TVXClass"),
                                 QStringLiteral("1")}));
  EXPECT_EQ(Next(), QStringList{QStringLiteral("listed")});
}

TEST_F(HostBridgeTest, SwitchesWriteVbIniAndTheEndOfTheInputLetsTheAddInsGoButKeepsTheirValue) {
  Send("switch\tTarvixTool.TVXClass\t1");
  EXPECT_EQ(Next(), kAdded);
  EXPECT_EQ(Next(), kOn);
  Send("switch\tTarvixTool.TVXClass\t1");
  EXPECT_EQ(Next(), kOn) << "already on: nothing more happens";

  Send("switch\tTarvixTool.TVXClass\t0");
  EXPECT_EQ(Next(), kRemoved);
  EXPECT_EQ(Next(), kOff);
  EXPECT_TRUE(Ini().contains("TarvixTool.TVXClass=0"));

  Send("switch\tTarvixTool.TVXClass\t1");
  EXPECT_EQ(Next().value(0), QStringLiteral("item-added"));
  EXPECT_EQ(Next(), kOn);
  EXPECT_TRUE(Ini().contains("TarvixTool.TVXClass=1"));

  bridge_.closeWriteChannel();
  EXPECT_EQ(Next().value(0), QStringLiteral("item-removed")) << "disconnected at the end";
  EXPECT_EQ(Next(), kOff);
  EXPECT_EQ(Next(), QStringList{QStringLiteral("bye")});
  ASSERT_TRUE(bridge_.waitForFinished(kWaitMs));
  EXPECT_EQ(bridge_.exitCode(), 0);
  EXPECT_TRUE(Ini().contains("TarvixTool.TVXClass=1")) << "connected again at the next start";
}

TEST_F(HostBridgeTest, AMissingAddInIsReportedAndStaysOff) {
  Send("switch\tTarvixTest.Missing\t1");
  const QStringList failed = Next();
  EXPECT_EQ(failed.value(0), QStringLiteral("failed"));
  EXPECT_EQ(failed.value(1), QStringLiteral("TarvixTest.Missing"));
  EXPECT_FALSE(failed.value(2).isEmpty());
  EXPECT_EQ(Next(), (QStringList{QStringLiteral("state"), QStringLiteral("TarvixTest.Missing"),
                                 QStringLiteral("0")}));
  EXPECT_FALSE(Ini().contains("TarvixTest.Missing"));
}

QString DialectOf(const QDBusConnection& connection, const QString& host) {
  QDBusMessage get = QDBusMessage::createMethodCall(
      host, QStringLiteral("/VBExt/Application"), QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  get << QStringLiteral("VBExt.Application") << QStringLiteral("Dialect");
  // Serving events meanwhile: the host may live in this process.
  const QDBusReply<QDBusVariant> reply = connection.call(get, QDBus::BlockWithGui);
  return reply.isValid() ? reply.value().variant().toString() : reply.error().message();
}

TEST_F(HostBridgeTest, EachHostAnswersItsDialect) {
  QDBusConnection probe = session_->Connect(QStringLiteral("probe"));
  QString bridgeName;
  for (const QString& name : probe.interface()->registeredServiceNames().value()) {
    if (probe.interface()->servicePid(name).value() == bridge_.processId()) {
      bridgeName = name;
    }
  }
  EXPECT_EQ(DialectOf(probe, bridgeName), QStringLiteral("libreoffice"));

  struct Case {
    QString dialect;
    const char* connectionName;
  };
  for (const Case& host :
       {Case{QStringLiteral("vb4"), "vb4host"}, Case{QStringLiteral("vb6"), "vb6host"}}) {
    const QDBusConnection connection = session_->Connect(QLatin1String(host.connectionName));
    HostWindow window(connection, host.dialect);
    ASSERT_TRUE(window.IsServing());
    EXPECT_EQ(DialectOf(probe, connection.baseService()), host.dialect);
  }
}

}  // namespace
}  // namespace tarvix
