#include <gtest/gtest.h>

#include <csignal>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <memory>
#include <string>
#include <vector>

#include "BuilderWindow.h"
#include "BusFixture.h"
#include "BusSession.h"
#include "ChildProcess.h"
#include "Dialect.h"
#include "FormGeometry.h"
#include "TVXClassFactory.h"
#include "TestHost.h"

namespace tarvix {
namespace {

constexpr int kWaitMs = 20000;
// Short, so that the host that never answers costs the test little.
constexpr int kLimitMs = 300;
constexpr char kLimitVariable[] = "TARVIX_HOST_CALL_TIMEOUT_MS";

QVariant Path(const QString& path) {
  return QVariant::fromValue(QDBusObjectPath(path));
}

// Calls AfterClick as the host does, on the handler that the add-in connected to its item.
QDBusMessage Click(const QDBusConnection& connection, const TestHost& host) {
  const auto events = host.Connections().last();
  QDBusMessage click = QDBusMessage::createMethodCall(events.sender, events.handler,
                                                      QLatin1String(BusFixture::kEvents),
                                                      QStringLiteral("AfterClick"));
  QDBusPendingCallWatcher watcher(connection.asyncCall(click));
  BusFixture::Within(kWaitMs, [&] { return watcher.isFinished(); });
  return watcher.reply();
}

class RecordingBuilder : public BuilderWindow {
 public:
  void Show(const BuilderRequest& request) override { shows.push_back(request.Language.value()); }
  bool IsOpen() const override { return false; }
  std::vector<Dialect> shows;
};

// The add-in served in this process, with a builder that only records its show requests.
class AddInDialectTest : public testing::Test {
 protected:
  void SetUp() override {
    // Read once per process, before the first call to a host; the programs that other tests
    // start must not inherit it.
    qputenv(kLimitVariable, QByteArray::number(kLimitMs));
    session_ = std::make_unique<BusSession>();
    ASSERT_TRUE(session_->IsUp());
    addIn_ = session_->Connect(QStringLiteral("addin"));
    factory_ = std::make_unique<TVXClassFactory>(addIn_, builder_);
    ASSERT_TRUE(factory_->Register());
    ASSERT_TRUE(addIn_.registerService(QLatin1String(BusFixture::kService)));
    host_ = session_->Connect(QStringLiteral("host"));
    testHost_ = std::make_unique<TestHost>(host_);
  }
  void TearDown() override {
    testHost_.reset();
    factory_.reset();
    host_ = QDBusConnection(QString());
    addIn_ = QDBusConnection(QString());
    session_.reset();
    qunsetenv(kLimitVariable);
  }

  QDBusMessage Connect() {
    const QDBusMessage created = BusFixture::Call(host_, QLatin1String(BusFixture::kFactoryPath),
                                                  BusFixture::kFactory, "CreateInstance");
    EXPECT_EQ(created.type(), QDBusMessage::ReplyMessage) << created.errorMessage().toStdString();
    const QString instance = created.arguments().value(0).value<QDBusObjectPath>().path();
    return BusFixture::Call(host_, instance, BusFixture::kClass, "ConnectAddIn",
                            {Path(testHost_->Application().path())});
  }

  std::unique_ptr<BusSession> session_;
  QDBusConnection addIn_{QString()};
  QDBusConnection host_{QString()};
  RecordingBuilder builder_;
  std::unique_ptr<TVXClassFactory> factory_;
  std::unique_ptr<TestHost> testHost_;
};

struct HostDialectCase {
  const char* name;
  QVariant dialect;     // the property's value; none for a host without it
  const char* failure;  // "failing" or "hanging", or nothing
  Dialect written;
};

void PrintTo(const HostDialectCase& c, std::ostream* os) {
  *os << c.name;
}

class AddInHostDialectTest : public AddInDialectTest,
                             public testing::WithParamInterface<HostDialectCase> {};

TEST_P(AddInHostDialectTest, ConnectAddInSucceedsAndAfterClickAsksForTheHostsBasicOrVb4) {
  const auto& c = GetParam();
  testHost_->dialect = c.dialect;
  if (c.failure == std::string("failing")) {
    testHost_->failing = QStringLiteral("Dialect");
  } else if (c.failure == std::string("hanging")) {
    testHost_->hanging = QStringLiteral("Dialect");
  }
  QElapsedTimer clock;
  clock.start();
  const QDBusMessage connected = Connect();
  const qint64 elapsed = clock.elapsed();
  ASSERT_EQ(connected.type(), QDBusMessage::ReplyMessage) << connected.errorMessage().toStdString();
  EXPECT_EQ(testHost_->Items().size(), 1);
  ASSERT_EQ(testHost_->Connections().size(), 1);
  if (c.failure == std::string("hanging")) {
    EXPECT_GE(elapsed, kLimitMs) << "the add-in gave up before its limit";
  }

  ASSERT_EQ(Click(host_, *testHost_).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(builder_.shows, std::vector<Dialect>{c.written});
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, AddInHostDialectTest,
    testing::Values(
        HostDialectCase{"Vb4", QStringLiteral("vb4"), "", Dialect::Vb4},
        HostDialectCase{"Vb6", QStringLiteral("vb6"), "", Dialect::Vb6},
        HostDialectCase{"LibreOffice", QStringLiteral("libreoffice"), "", Dialect::LibreOffice},
        HostDialectCase{"WithoutTheProperty", QVariant(), "", Dialect::Vb4},
        HostDialectCase{"Error", QStringLiteral("libreoffice"), "failing", Dialect::Vb4},
        HostDialectCase{"WrongTypeInt", QVariant(2), "", Dialect::Vb4},
        // Bytes would read as the right name if the add-in took any value as text.
        HostDialectCase{"WrongTypeBytes", QByteArray("libreoffice"), "", Dialect::Vb4},
        HostDialectCase{"UnknownName", QStringLiteral("vb7"), "", Dialect::Vb4},
        HostDialectCase{"NoAnswer", QStringLiteral("libreoffice"), "hanging", Dialect::Vb4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddInDialectTest, AsksAfterTheFourStepsAndBeforeItAnswers) {
  testHost_->dialect = QStringLiteral("libreoffice");
  testHost_->slow = QStringLiteral("Dialect");
  testHost_->slowMs = kLimitMs / 2;
  ASSERT_EQ(Connect().type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(testHost_->log,
            (QStringList{"AddInMenu", "MenuItems", "Add Tarvix",
                         "ConnectEvents " + testHost_->Items().first(), "Dialect"}));
  ASSERT_EQ(Click(host_, *testHost_).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(builder_.shows, std::vector<Dialect>{Dialect::LibreOffice});
}

// The whole road with the real program, started by the bus as a host's first call starts it: two
// hosts, one of LibreOffice's Basic and one without the property, click the one builder in turn.
class AddInDialectProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    session_ = BusSession::StartingTheAddIn(TARVIX_EXECUTABLE);
    ASSERT_TRUE(session_->IsUp());
  }
  void TearDown() override {
    hosts_.clear();
    connections_.clear();
    // The builder and the statement it holds keep the add-in running; this test ends it.
    if (serverPid_ > 0) {
      kill(static_cast<pid_t>(serverPid_), SIGTERM);
      BusFixture::Within(kWaitMs,
                         [&] { return ChildProcess::HasEnded(static_cast<pid_t>(serverPid_)); });
    }
    session_.reset();
  }

  // A host on a connection of its own, connected to a new add-in object.
  TestHost& ConnectHost(const QString& name, const QVariant& dialect) {
    connections_.push_back(session_->Connect(name));
    const QDBusConnection& connection = connections_.back();
    hosts_.push_back(std::make_unique<TestHost>(connection));
    TestHost& host = *hosts_.back();
    host.dialect = dialect;
    const QDBusMessage created =
        BusFixture::Call(connection, QLatin1String(BusFixture::kFactoryPath), BusFixture::kFactory,
                         "CreateInstance");
    EXPECT_EQ(created.type(), QDBusMessage::ReplyMessage) << created.errorMessage().toStdString();
    const QString instance = created.arguments().value(0).value<QDBusObjectPath>().path();
    const QDBusMessage connected =
        BusFixture::Call(connection, instance, BusFixture::kClass, "ConnectAddIn",
                         {Path(host.Application().path())});
    EXPECT_EQ(connected.type(), QDBusMessage::ReplyMessage)
        << connected.errorMessage().toStdString();
    if (serverPid_ == 0) {
      const QString owner =
          connection.interface()->serviceOwner(QLatin1String(BusFixture::kService)).value();
      serverPid_ = connection.interface()->servicePid(owner).value();
    }
    return host;
  }

  void ClickFor(std::size_t host) {
    ASSERT_EQ(Click(connections_.at(host), *hosts_.at(host)).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(BusFixture::Within(kWaitMs, [&] { return Windows("Tarvix").size() == 1; }));
  }

  std::vector<std::string> Windows(const std::string& title) const {
    return session_->Session().VisibleWindows(title);
  }

  std::string Tool(std::vector<std::string> command) const {
    std::string out =
        ChildProcess::Run(ProcessRequest(std::move(command)).WithEnvironment(session_->Variables()),
                          kWaitMs)
            .out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
      out.pop_back();
    }
    return out;
  }

  // Clicks the centre of the control at `twips` in the client area of the window named `title`.
  void ClickIn(const std::string& title, const QRect& twips) {
    const std::vector<std::string> windows = Windows(title);
    ASSERT_FALSE(windows.empty()) << title;
    const QPoint centre = twips.center();
    Tool({"xdotool", "mousemove", "--window", windows.front(), std::to_string(centre.x()),
          std::to_string(centre.y()), "click", "1"});
  }

  // "Copy" in the builder, then what it put on the clipboard; the confirmation is closed again.
  std::string Copied() {
    ClickIn("Tarvix", TwipsRect(300, 3780, 1035, 375));  // CopyButton
    EXPECT_TRUE(BusFixture::Within(kWaitMs, [&] { return Windows("Copy").size() == 1; }));
    const std::string copied = Tool({"xclip", "-selection", "clipboard", "-o"});
    ClickIn("Copy", TwipsRect(840, 900, 975, 435));  // the confirmation's OK
    EXPECT_TRUE(BusFixture::Within(kWaitMs, [&] { return Windows("Copy").empty(); }));
    return copied;
  }

  std::unique_ptr<BusSession> session_;
  std::vector<QDBusConnection> connections_;
  std::vector<std::unique_ptr<TestHost>> hosts_;
  uint serverPid_ = 0;
};

TEST_F(AddInDialectProcessTest, CopyWritesTheBasicOfTheHostWhoseClickCameLast) {
  ConnectHost(QStringLiteral("libreoffice"), QStringLiteral("libreoffice"));
  ConnectHost(QStringLiteral("older"), QVariant());
  constexpr std::size_t kLibreOffice = 0;
  constexpr std::size_t kOlder = 1;

  ClickFor(kLibreOffice);
  EXPECT_EQ(Copied(), R"(MsgBox "Your Dialog Message here." , MB_ICONSTOP , "Dialog")");
  // The builder is open and active when the other host's click comes, which must still switch it.
  ClickFor(kLibreOffice);
  ASSERT_TRUE(BusFixture::Within(kWaitMs, [&] {
    const std::vector<std::string> builder = Windows("Tarvix");
    return !builder.empty() && Tool({"xdotool", "getwindowfocus"}) == builder.front();
  }));
  ClickFor(kOlder);
  EXPECT_EQ(Copied(), R"(MsgBox "Your Dialog Message here." , vbCritical , "Dialog")");
  ClickFor(kLibreOffice);
  EXPECT_EQ(Copied(), R"(MsgBox "Your Dialog Message here." , MB_ICONSTOP , "Dialog")");
}

}  // namespace
}  // namespace tarvix
