// The code pane's road with the host on a connection of its own to a private bus, and the
// add-in served in this process on another, as `tarvix --automation` serves it.
#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <memory>
#include <string_view>

#include "BusFixture.h"
#include "BusSession.h"
#include "CodePaneRoad.h"
#include "Delay.h"
#include "Dialect.h"
#include "TVXClassFactory.h"
#include "TestHost.h"

namespace tarvix {
namespace {

constexpr int kWaitMs = 20000;
// Short, so that a pane that never answers costs the test little, yet long enough for every
// answer of a host on a busy machine.
constexpr int kLimitMs = 1500;
constexpr char kLimitVariable[] = "TARVIX_HOST_CALL_TIMEOUT_MS";
// More than the longest chain of calls one click or Copy makes of the pane.
constexpr int kMostRounds = 8;

class BusRoad : public CodePaneRoad {
 public:
  BusRoad(BuilderWindow& builder, Dialect dialect) {
    // Read once per process, before the first call to a host.
    qputenv(kLimitVariable, QByteArray::number(kLimitMs));
    session_ = std::make_unique<BusSession>();
    EXPECT_TRUE(session_->IsUp());
    addIn_ = session_->Connect(QStringLiteral("addin"));
    factory_ = std::make_unique<TVXClassFactory>(addIn_, builder);
    EXPECT_TRUE(factory_->Register());
    EXPECT_TRUE(addIn_.registerService(QLatin1String(BusFixture::kService)));
    host_ = session_->Connect(QStringLiteral("host"));
    testHost_ = std::make_unique<TestHost>(host_);
    const std::string_view name = DialectName(dialect);
    testHost_->dialect = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    const QDBusMessage created = BusFixture::Call(host_, QLatin1String(BusFixture::kFactoryPath),
                                                  BusFixture::kFactory, "CreateInstance");
    EXPECT_EQ(created.type(), QDBusMessage::ReplyMessage) << created.errorMessage().toStdString();
    const QString instance = created.arguments().value(0).value<QDBusObjectPath>().path();
    const QDBusMessage connected =
        BusFixture::Call(host_, instance, BusFixture::kClass, "ConnectAddIn",
                         {QVariant::fromValue(testHost_->Application())});
    EXPECT_EQ(connected.type(), QDBusMessage::ReplyMessage)
        << connected.errorMessage().toStdString();
    handler_ = instance + QStringLiteral("/TVXEvents");
  }

  ~BusRoad() override {
    testHost_.reset();
    factory_.reset();
    host_ = QDBusConnection(QString());
    addIn_ = QDBusConnection(QString());
    session_.reset();
    qunsetenv(kLimitVariable);
  }

  FakeCodePane& Pane() override { return testHost_->pane; }

  void Click() override {
    const auto events = testHost_->Connections().last();
    QDBusMessage click = QDBusMessage::createMethodCall(events.sender, events.handler,
                                                        QLatin1String(BusFixture::kEvents),
                                                        QStringLiteral("AfterClick"));
    QDBusPendingCallWatcher watcher(host_.asyncCall(click));
    EXPECT_TRUE(BusFixture::Within(kWaitMs, [&] { return watcher.isFinished(); }));
    EXPECT_EQ(watcher.reply().type(), QDBusMessage::ReplyMessage);
  }

  void Settle() override {
    // A click on an open builder asks the pane once the clicks have paused.
    EXPECT_TRUE(BusFixture::Within(kWaitMs, [] { return Delay::Waiting() == 0; }));
    for (int round = 0; round < kMostRounds; ++round) {
      const std::size_t calls = Pane().calls.size();
      // The add-in has handled whatever the host sent before the answer to this, and the host
      // has seen whatever the add-in asked before it.
      Sync();
      if (testHost_->unansweredPaneCalls > waitedFor_) {
        waitedFor_ = testHost_->unansweredPaneCalls;
        BusFixture::Within(2 * kLimitMs, [] { return false; });
        continue;
      }
      if (Pane().calls.size() == calls) {
        return;
      }
    }
    ADD_FAILURE() << "the add-in went on calling the pane";
  }

  void Release() override {
    // The calls that the add-in is about to make are held too.
    Settle();
    testHost_->ReleaseHeld();
    Settle();
  }

 private:
  void Sync() {
    const QDBusMessage reply =
        BusFixture::Call(host_, handler_, BusFixture::kProperties, "Get",
                         {QLatin1String(BusFixture::kEvents), QStringLiteral("TVXMenuLine")});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  }

  std::unique_ptr<BusSession> session_;
  QDBusConnection addIn_{QString()};
  QDBusConnection host_{QString()};
  std::unique_ptr<TVXClassFactory> factory_;
  std::unique_ptr<TestHost> testHost_;
  QString handler_;
  int waitedFor_ = 0;
};

}  // namespace

std::unique_ptr<CodePaneRoad> MakeCodePaneRoad(BuilderWindow& builder, Dialect dialect) {
  return std::make_unique<BusRoad>(builder, dialect);
}

}  // namespace tarvix
