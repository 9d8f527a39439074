// The code window's whole road with the reference host's window and the add-in's class factory in
// this one process, each on a connection of its own to a private bus, as the code pane's benchmark
// serves them: the host's menu item, the add-in, its builder (the program's own, with the dialogs
// tests' stand-ins for the platform), Copy, and the host's code window with its Undo.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QTextCursor>
#include <memory>
#include <string>
#include <vector>

#include "BusSession.h"
#include "Delay.h"
#include "FakeServices.h"
#include "HostCodeEditor.h"
#include "HostCodePane.h"
#include "HostMenuLine.h"
#include "HostRoad.h"
#include "HostWindow.h"
#include "HostedAddIn.h"
#include "TVXClassFactory.h"
#include "TestBuilder.h"

namespace tarvix {
namespace {

constexpr int kWaitMs = 20000;
// The add-in's limit for each answer of the host: short, so that a pane that never answers costs
// the test little, yet long enough for every answer of a host on a busy machine.
constexpr int kLimitMs = 1500;
constexpr char kLimitVariable[] = "TARVIX_HOST_CALL_TIMEOUT_MS";
constexpr char kService[] = "TarvixTool.TVXClass";

constexpr char kPaneFailed[] =
    "The development environment did not give the code at its cursor, so the builder was not "
    "filled from it.";
constexpr char kRefused[] =
    "The code changed where the statement was to go, so it was not put there; it is on the "
    "clipboard.";
constexpr char kFailed[] =
    "The development environment did not confirm that the statement went into its code; it is on "
    "the clipboard.";
constexpr char kInitialMessage[] = "Your Dialog Message here.";

// In place of the host's code pane while it lives: one that takes every call and answers none,
// as the host's window would if it hung.
class SilentPane : public QDBusVirtualObject {
 public:
  explicit SilentPane(const QDBusConnection& connection) : connection_(connection) {
    connection_.unregisterObject(QLatin1String(HostCodePane::kPath));
    registered = connection_.registerVirtualObject(QLatin1String(HostCodePane::kPath), this);
  }
  ~SilentPane() override { connection_.unregisterObject(QLatin1String(HostCodePane::kPath)); }

  QString introspect(const QString& /*path*/) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& /*connection*/) override {
    calls.push_back(message.member());
    return true;
  }

  bool registered = false;
  QStringList calls;

 private:
  QDBusConnection connection_;
};

class HostAddInRoadTest : public FormsFixture {
 protected:
  void SetUp() override {
    FormsFixture::SetUp();
    // Read once per process, before the add-in's first call to a host.
    qputenv(kLimitVariable, QByteArray::number(kLimitMs));
    session_ = std::make_unique<BusSession>();
    ASSERT_TRUE(session_->IsUp());
    const QString config = QString::fromStdString(session_->Session().ConfigHome());
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("XDG_DATA_HOME", session_->Session().DataHome().c_str());
    qputenv("XDG_DATA_DIRS", (config + QStringLiteral("/no-system-data")).toUtf8());
    qunsetenv("WINDIR");
    QDir().mkpath(config + QStringLiteral("/tarvix"));
    QFile ini(config + QStringLiteral("/tarvix/VB.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Add-Ins32]\r\nTarvixTool.TVXClass=1\r\n");
    ini.close();

    addIn_ = session_->Connect(QStringLiteral("addin"));
    factory_ = std::make_unique<TVXClassFactory>(addIn_, TestBuilder());
    ASSERT_TRUE(factory_->Register());
    ASSERT_TRUE(addIn_.registerService(QLatin1String(kService)));
    host_ = session_->Connect(QStringLiteral("host"));
    window_ = std::make_unique<HostWindow>(host_);
    ASSERT_TRUE(window_->IsServing());
    window_->ConnectSavedAddIns();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const auto* addIn = window_->findChild<HostedAddIn*>();
          return addIn && addIn->IsConnected() && TarvixItem(*window_) != nullptr;
        },
        kWaitMs));
    // The item belongs to its menu line.
    auto* line = qobject_cast<HostMenuLine*>(TarvixItem(*window_)->parent());
    ASSERT_NE(line, nullptr);
    QObject::connect(line, &HostMenuLine::ClickAnswered, [this] { ++answered_; });
  }

  void TearDown() override {
    FormsFixture::TearDown();
    window_.reset();
    factory_.reset();
    host_ = QDBusConnection(QString());
    addIn_ = QDBusConnection(QString());
    session_.reset();
    qunsetenv(kLimitVariable);
  }

  HostCodeEditor& Editor() const { return *window_->CodeEditor(); }

  /// Chooses Tarvix in the host's Add-Ins menu, until the host has the add-in's answer and the
  /// builder shows.
  void ChooseTarvix() {
    const int before = answered_;
    TarvixItem(*window_)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered_ > before && Form() != nullptr; }, kWaitMs));
  }

  /// Until the builder shows the call at the code window's cursor.
  void UntilTheCallShows() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form() != nullptr && Form()->ShowsCall(); }, kWaitMs));
  }

  /// Until the add-in has given up on whatever the host still has not answered.
  void UntilTheLimitHasPassed() {
    EXPECT_TRUE(QTest::qWaitFor([] { return Delay::Waiting() == 0; }, kWaitMs));
    QTest::qWait(2 * kLimitMs);
  }

  static TarvixForm* Form() { return TestBuilder().Form(); }
  QPlainTextEdit* Message() { return Child<QPlainTextEdit>(Form(), "MsgBoxTxt"); }
  QLineEdit* Title() { return Child<QLineEdit>(Form(), "DialogTitle"); }
  QComboBox* Buttons() { return Child<QComboBox>(Form(), "ButtonSelect"); }
  QScrollBar* Icon() { return Child<QScrollBar>(Form(), "IconSelection"); }
  void Copy() { Child<QPushButton>(Form(), "CopyButton")->click(); }

  std::vector<QString> Notices() const {
    std::vector<QString> texts;
    for (const FakeServices::Message& message : services_.Messages) {
      texts.push_back(message.Text);
    }
    return texts;
  }
  QString Clipboard() const {
    return services_.ClipboardTexts.empty() ? QString() : services_.ClipboardTexts.back();
  }

  std::unique_ptr<BusSession> session_;
  QDBusConnection addIn_{QString()};
  QDBusConnection host_{QString()};
  std::unique_ptr<TVXClassFactory> factory_;
  std::unique_ptr<HostWindow> window_;
  int answered_ = 0;
};

TEST_F(HostAddInRoadTest, TheCallUnderTheCursorIsEditedInPlaceAndUndoRestoresIt) {
  ShowModule(Editor(), kModule, 2, 12);
  ChooseTarvix();
  UntilTheCallShows();
  EXPECT_EQ(Message()->toPlainText(), QStringLiteral("Save?"));
  EXPECT_EQ(Icon()->value(), 2) << "Question";
  EXPECT_EQ(Buttons()->currentText(), QStringLiteral("Yes / No"));
  EXPECT_EQ(Title()->text(), QStringLiteral("Editor"));

  Icon()->setValue(3);  // Exclamation
  Copy();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Editor().toPlainText() != kModule; }, kWaitMs));
  EXPECT_EQ(Editor().toPlainText(), QString(kModule).replace(kCall, kExclamationCall))
      << "only the call changed";
  EXPECT_EQ(Editor().textCursor().selectedText(), kExclamationCall) << "shown selected";
  EXPECT_EQ(Clipboard(), kExclamationCall);
  EXPECT_TRUE(Notices().empty()) << Notices().front().toStdString();

  QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Editor().toPlainText(), kModule) << "one Undo restores the module";
}

TEST_F(HostAddInRoadTest, TextTypedWhereTheCallStoodIsNeverOverwritten) {
  ShowModule(Editor(), kModule, 2, 12);
  ChooseTarvix();
  UntilTheCallShows();
  // The user types into the call, after `MsgBox("`, while the builder is open.
  PlaceCursor(Editor(), 2, 16);
  QTest::keyClicks(&Editor(), QStringLiteral("Really "));
  const QString typed = Editor().toPlainText();
  ASSERT_EQ(typed, QString(kModule).replace(QStringLiteral("(\"Save?"),
                                            QStringLiteral("(\"Really Save?")));
  Icon()->setValue(3);
  Copy();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Notices().empty(); }, kWaitMs));
  EXPECT_EQ(Notices(), std::vector<QString>{QLatin1String(kRefused)});
  EXPECT_EQ(services_.Messages.front().Owner, Form());
  EXPECT_EQ(Editor().toPlainText(), typed) << "the typed text stands";
  EXPECT_EQ(Clipboard(), kExclamationCall) << "the statement is on the clipboard";
}

TEST_F(HostAddInRoadTest, APaneThatNeverAnswersLeavesTheBuilderAsItOpenedAndTheHostWorking) {
  SilentPane silent(host_);
  ASSERT_TRUE(silent.registered);
  ShowModule(Editor(), kModule, 2, 12);
  ChooseTarvix();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !silent.calls.isEmpty(); }, kWaitMs));

  // While the add-in waits, the host answers, the user types, and the builder works.
  ChooseTarvix();
  QTest::keyClicks(&Editor(), QStringLiteral("x"));
  EXPECT_NE(Editor().toPlainText(), kModule);
  Title()->setText(QStringLiteral("Mine"));

  UntilTheLimitHasPassed();
  EXPECT_EQ(Notices(), std::vector<QString>{QLatin1String(kPaneFailed)});
  ChooseTarvix();
  UntilTheLimitHasPassed();
  EXPECT_EQ(Notices(), std::vector<QString>{QLatin1String(kPaneFailed)}) << "told once";
  EXPECT_GE(silent.calls.count(QStringLiteral("GetSelection")), 2);
  ASSERT_NE(Form(), nullptr);
  EXPECT_EQ(Message()->toPlainText(), QLatin1String(kInitialMessage));
  EXPECT_EQ(Title()->text(), QStringLiteral("Mine"));
}

TEST_F(HostAddInRoadTest, AHostThatWentAwayBeforeCopyLeavesTheStatementOnTheClipboard) {
  ShowModule(Editor(), kModule, 2, 12);
  ChooseTarvix();
  UntilTheCallShows();
  window_.reset();
  host_ = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(QStringLiteral("host"));
  // The add-in lets the host's objects go once the bus has said that it left.
  ASSERT_TRUE(QTest::qWaitFor([&] { return factory_->InstanceCount() == 0; }, kWaitMs));

  Icon()->setValue(3);
  Copy();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Notices().empty(); }, kWaitMs));
  EXPECT_EQ(Notices(), std::vector<QString>{QLatin1String(kFailed)});
  EXPECT_EQ(Clipboard(), kExclamationCall);
  ASSERT_NE(Form(), nullptr) << "the builder stays open";
  Copy();
  EXPECT_EQ(Clipboard(), kExclamationCall) << "and copies on";
}

}  // namespace
}  // namespace tarvix
