#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "BusFixture.h"
#include "PrivateSession.h"
#include "ServiceRegistration.h"

namespace tarvix {
namespace {

constexpr char kService[] = "TarvixTool.TVXClass";
constexpr int kWaitMs = 30000;

struct ExecCase {
  const char* executable;
  const char* exec;
};

void PrintTo(const ExecCase& c, std::ostream* os) {
  *os << c.executable;
}

class ServiceFileTextTest : public testing::TestWithParam<ExecCase> {};

TEST_P(ServiceFileTextTest, NamesTheClassAndStartsThisExecutableForAutomation) {
  EXPECT_EQ(ServiceRegistration::ServiceFileText(GetParam().executable),
            std::string("[D-BUS Service]\nName=TarvixTool.TVXClass\nExec=") + GetParam().exec +
                " --automation\n");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ServiceFileTextTest,
    testing::Values(ExecCase{"/usr/lib/tarvix/tarvix", "/usr/lib/tarvix/tarvix"},
                    ExecCase{"/home/a b/tarvix", "'/home/a b/tarvix'"},
                    ExecCase{"/home/o'neil/tarvix", "'/home/o'\\''neil/tarvix'"}));

// Runs the tarvix executable with `arguments` in `environment` and gives its exit code.
int Tarvix(const QStringList& arguments, const QProcessEnvironment& environment) {
  QProcess tarvix;
  tarvix.setProcessEnvironment(environment);
  tarvix.setProcessChannelMode(QProcess::ForwardedChannels);
  tarvix.start(QStringLiteral(TARVIX_EXECUTABLE), arguments);
  if (!tarvix.waitForFinished(kWaitMs) || tarvix.exitStatus() != QProcess::NormalExit) {
    return -1;
  }
  return tarvix.exitCode();
}

class RegServerTest : public testing::Test {
 protected:
  RegServerTest() {
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    environment.remove(QStringLiteral("WINDIR"));
  }
  QString ServiceFile(const QString& dataHome) const {
    return dataHome + QStringLiteral("/dbus-1/services/TarvixTool.TVXClass.service");
  }

  QTemporaryDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(RegServerTest, WritesAndRemovesTheServiceFileUnderXdgDataHome) {
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
  const QString file = ServiceFile(home.path() + QStringLiteral("/data"));

  ASSERT_EQ(Tarvix({QStringLiteral("--regserver")}, environment), 0);
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QString executable = QFileInfo(QStringLiteral(TARVIX_EXECUTABLE)).canonicalFilePath();
  EXPECT_EQ(written.readAll().toStdString(),
            ServiceRegistration::ServiceFileText(executable.toStdString()));

  ASSERT_EQ(Tarvix({QStringLiteral("--unregserver")}, environment), 0);
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_EQ(Tarvix({QStringLiteral("--unregserver")}, environment), 0) << "nothing to remove";
}

TEST_F(RegServerTest, DefaultsToTheLocalShareFolder) {
  environment.remove(QStringLiteral("XDG_DATA_HOME"));
  ASSERT_EQ(Tarvix({QStringLiteral("--regserver")}, environment), 0);
  EXPECT_TRUE(QFile::exists(ServiceFile(home.path() + QStringLiteral("/.local/share"))));
}

TEST_F(RegServerTest, AFolderThatCannotBeMadeFailsWithOneSentence) {
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/file"));
  QFile blocker(home.path() + QStringLiteral("/file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  EXPECT_EQ(Tarvix({QStringLiteral("--regserver")}, environment), 1);
}

// The bus itself starts the server from the service file that --regserver wrote.
class ActivationTest : public testing::Test {
 protected:
  void SetUp() override {
    session_ = std::make_unique<PrivateSession>([](const QProcessEnvironment& environment) {
      ASSERT_EQ(Tarvix({QStringLiteral("--regserver")}, environment), 0);
    });
    ASSERT_TRUE(session_->IsUp());
    client_ = session_->Connect(QStringLiteral("client"));
  }
  void TearDown() override {
    client_ = QDBusConnection(QString());
    session_.reset();
  }

  QString Owner() { return client_.interface()->serviceOwner(QLatin1String(kService)).value(); }

  std::unique_ptr<PrivateSession> session_;
  QDBusConnection client_{QString()};
};

TEST_F(ActivationTest, CreateInstanceStartsTheServerWhichEndsWhenTheLastObjectGoes) {
  ASSERT_TRUE(Owner().isEmpty());
  const QDBusMessage created = BusFixture::Call(client_, QLatin1String(BusFixture::kFactoryPath),
                                                BusFixture::kFactory, "CreateInstance");
  ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage) << created.errorMessage().toStdString();
  const QString owner = Owner();
  ASSERT_FALSE(owner.isEmpty());
  const uint pid = client_.interface()->servicePid(owner).value();
  ASSERT_GT(pid, 0u);

  // A second server finds the name taken and leaves the clients to the first one.
  EXPECT_EQ(Tarvix({QStringLiteral("--automation")}, session_->Environment()), 0);
  EXPECT_EQ(Owner(), owner);

  const QDBusMessage released =
      BusFixture::Call(client_, QLatin1String(BusFixture::kFactoryPath), BusFixture::kFactory,
                       "Release", {created.arguments().value(0)});
  ASSERT_EQ(released.type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(BusFixture::Within(kWaitMs, [&] { return Owner().isEmpty(); }));
  EXPECT_TRUE(BusFixture::Within(
      kWaitMs, [&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }));
}

TEST_F(ActivationTest, AServerThatNoClientAsksForEndsCleanlyAfterItsWait) {
  QProcess server;
  server.setProcessEnvironment(session_->Environment());
  server.setProcessChannelMode(QProcess::ForwardedChannels);
  server.start(QStringLiteral(TARVIX_EXECUTABLE), {QStringLiteral("--automation")});
  ASSERT_TRUE(BusFixture::Within(kWaitMs, [&] { return !Owner().isEmpty(); }));
  ASSERT_TRUE(server.waitForFinished(kWaitMs));
  EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(server.exitCode(), 0);
  EXPECT_TRUE(Owner().isEmpty());
}

}  // namespace
}  // namespace tarvix
