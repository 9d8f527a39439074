#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include "FormGeometry.h"

namespace tarvix {
namespace {

constexpr int kWaitMs = 5000;

QString Tool(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.start(program, arguments);
  tool.waitForFinished(kWaitMs);
  return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// Clicks a control of a centred form without a window manager's frame, both in twips.
void Click(QSize formTwips, QRect controlTwips) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  const QSize form = TwipsSize(formTwips.width(), formTwips.height());
  const QPointF origin =
      CentredPositionTwips(QSizeF(PixelsToTwips(screen.width()), PixelsToTwips(screen.height())),
                           QSizeF(PixelsToTwips(form.width()), PixelsToTwips(form.height())));
  const QRect control =
      TwipsRect(controlTwips.x(), controlTwips.y(), controlTwips.width(), controlTwips.height());
  const QPoint target =
      QPoint(TwipsToPixels(origin.x()), TwipsToPixels(origin.y())) + control.center();
  Tool("xdotool",
       {"mousemove", QString::number(target.x()), QString::number(target.y()), "click", "1"});
}

void WaitForWindow(const char* title) {
  QProcess search;
  search.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", title});
  EXPECT_TRUE(search.waitForFinished(kWaitMs)) << title;
}

// One object as a screen reader should find it.
struct Expected {
  const char* Window;
  const char* Role;
  const char* Name;
  /// The start of its description, the What's This topic as plain text.
  const char* Description;
  /// The name of its label, or nullptr.
  const char* LabelledBy;

  friend void PrintTo(const Expected& e, std::ostream* os) {
    *os << e.Window << " " << e.Role << " \"" << e.Name << "\"";
  }
};

const Expected kTree[] = {
    {"Tarvix", "dialog", "Tarvix", "", nullptr},
    {"Tarvix", "text", "Message", "The text the message box shows.", nullptr},
    {"Tarvix", "combo box", "Button Selection", "The set of buttons the message box shows",
     "Button Selection :"},
    {"Tarvix", "combo box", "Default Selection", "The button that has the focus",
     "Default Selection :"},
    {"Tarvix", "combo box", "Modal Selection", "Application Modal stops work", "Modal Selection :"},
    {"Tarvix", "text", "Dialog Title", "The text in the message box's caption.", "Dialog Title :"},
    {"Tarvix", "text", "Help File", "The name of a help file", "Help File :"},
    {"Tarvix", "text", "Context", "The help context:", "Context :"},
    {"Tarvix", "image", "Critical", "The scroll bar chooses the icon", "Icon"},
    {"Tarvix", "scroll bar", "Icon: Critical", "The scroll bar chooses the icon", "Icon"},
    {"Tarvix", "push button", "Copy", "Puts the MsgBox statement", nullptr},
    {"Tarvix", "push button", "Test", "Shows the message box as your program", nullptr},
    {"Tarvix", "push button", "Close", "About shows the version", nullptr},
    {"Tarvix", "push button", "About", "About shows the version", nullptr},
    {"Copy", "dialog", "Copy", "", nullptr},
    {"Copy", "image", "Smiley", "", nullptr},
    {"About", "frame", "About", "", nullptr},
    {"Dialog", "image", "Critical", "", nullptr},
};

bool Matches(const QJsonObject& object, const Expected& expected) {
  if (object["window"].toString() != expected.Window ||
      object["role"].toString() != expected.Role || object["name"].toString() != expected.Name ||
      !object["description"].toString().startsWith(expected.Description)) {
    return false;
  }
  const QJsonArray labels = object["labelledBy"].toArray();
  return expected.LabelledBy == nullptr ? labels.isEmpty()
                                        : labels.contains(QString::fromUtf8(expected.LabelledBy));
}

// The builder, Copy, About and a Test message box, read through AT-SPI on an accessibility bus
// of the test's own session bus.
class AtSpiTest : public testing::TestWithParam<Expected> {
 protected:
  static void SetUpTestSuite() {
    bus_ = new QProcess();
    bus_->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus_->waitForReadyRead(kWaitMs));
    const QString address = QString::fromUtf8(bus_->readLine()).trimmed();
    windowsDirectory_ = new QTemporaryDir();
    suppressions_ = new QTemporaryFile();
    ASSERT_TRUE(suppressions_->open());
    suppressions_->write("leak:libdbus-1.so\nleak:libatspi\n");
    suppressions_->flush();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    environment.insert("WINDIR", windowsDirectory_->path());
    environment.insert("LSAN_OPTIONS", "suppressions=" + suppressions_->fileName());
    builder_ = new QProcess();
    builder_->setProcessEnvironment(environment);
    builder_->start(TARVIX_EXECUTABLE, {"--builder"});
    ASSERT_TRUE(builder_->waitForStarted(kWaitMs));
    WaitForWindow("^Tarvix$");
    Click({6765, 4290}, {300, 3780, 1035, 375});  // CopyButton
    WaitForWindow("^Copy$");
    Click({6765, 4290}, {4080, 3780, 1035, 375});  // AboutButton
    WaitForWindow("^About$");
    Click({6765, 4290}, {1560, 3780, 1035, 375});  // TestButton
    WaitForWindow("^Dialog$");
    QProcess reader;
    reader.setProcessEnvironment(environment);
    // Debian's pyatspi is a module of its own Python, not of another python3 on the PATH.
    reader.start("/usr/bin/python3", {TARVIX_ATSPI_TREE, "tarvix", "4"});
    ASSERT_TRUE(reader.waitForFinished(20000));
    tree_ = new QJsonArray(QJsonDocument::fromJson(reader.readAllStandardOutput()).array());
    ASSERT_FALSE(tree_->isEmpty()) << reader.readAllStandardError().toStdString();
  }

  static void TearDownTestSuite() {
    for (QProcess* process : {builder_, bus_}) {
      if (process != nullptr) {
        process->kill();
        process->waitForFinished(kWaitMs);
      }
    }
    delete builder_;
    delete bus_;
    delete tree_;
    delete windowsDirectory_;
    delete suppressions_;
  }

  static QProcess* bus_;
  static QProcess* builder_;
  static QTemporaryDir* windowsDirectory_;
  static QTemporaryFile* suppressions_;
  static QJsonArray* tree_;
};

QProcess* AtSpiTest::bus_ = nullptr;
QProcess* AtSpiTest::builder_ = nullptr;
QTemporaryDir* AtSpiTest::windowsDirectory_ = nullptr;
QTemporaryFile* AtSpiTest::suppressions_ = nullptr;
QJsonArray* AtSpiTest::tree_ = nullptr;

TEST_P(AtSpiTest, AScreenReaderFindsTheControl) {
  ASSERT_NE(tree_, nullptr);
  const bool found = std::any_of(tree_->begin(), tree_->end(), [](const QJsonValue& value) {
    return Matches(value.toObject(), GetParam());
  });
  EXPECT_TRUE(found) << QJsonDocument(*tree_).toJson().left(4000).toStdString();
}

std::string CaseName(const testing::TestParamInfo<Expected>& info) {
  std::string name = std::string(info.param.Window) + "_" + info.param.Role + "_" + info.param.Name;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Forms, AtSpiTest, testing::ValuesIn(kTree), CaseName);

}  // namespace
}  // namespace tarvix
