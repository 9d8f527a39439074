#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "CentredFormClick.h"
#include "ChildProcess.h"
#include "SessionBus.h"
#include "TemporaryFolder.h"

namespace tarvix {
namespace {

constexpr int kWaitMs = 5000;

bool Succeeds(const std::vector<std::string>& command) {
  return ChildProcess::Run(ProcessRequest(command), kWaitMs).status == 0;
}

void WaitForWindow(const char* title) {
  EXPECT_TRUE(Succeeds({"xdotool", "search", "--sync", "--onlyvisible", "--name", title})) << title;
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

// The builder's environment, with its own VB.INI in `folder`, on the session bus `bus`, whose
// accessibility bus `at-spi-bus-launcher` provides.
Environment AccessibleEnvironment(const TemporaryFolder& folder, const SessionBus& bus) {
  const std::filesystem::path suppressions = folder.Path() / "lsan-suppressions";
  std::ofstream(suppressions) << "leak:libdbus-1.so\nleak:libatspi\n";
  const std::filesystem::path windows = folder.Path() / "windows";
  std::filesystem::create_directories(windows);
  return Environment::Current()
      .Set("DBUS_SESSION_BUS_ADDRESS", bus.Address())
      .Set("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1")
      .Set("WINDIR", windows.string())
      .Set("LSAN_OPTIONS", "suppressions=" + suppressions.string());
}

// What a screen reader finds in the builder's process once it shows `windows` windows.
QJsonArray AccessibleTree(const Environment& environment, int windows) {
  // Debian's pyatspi is a module of its own Python, not of another python3 on the PATH.
  const ProcessResult reader = ChildProcess::Run(
      ProcessRequest({"/usr/bin/python3", TARVIX_ATSPI_TREE, "tarvix", std::to_string(windows)})
          .WithEnvironment(environment),
      20000);
  EXPECT_FALSE(reader.timedOut);
  const QJsonArray tree = QJsonDocument::fromJson(QByteArray::fromStdString(reader.out)).array();
  EXPECT_FALSE(tree.isEmpty()) << reader.err;
  return tree;
}

// The builder, Copy, About and a Test message box, read through AT-SPI on an accessibility bus
// of the test's own session bus.
class AtSpiTest : public testing::TestWithParam<Expected> {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<TemporaryFolder>();
    bus_ = std::make_unique<SessionBus>(Environment::Current());
    ASSERT_TRUE(bus_->IsUp());
    const Environment environment = AccessibleEnvironment(*folder_, *bus_);
    builder_ = std::make_unique<ChildProcess>();
    ASSERT_TRUE(builder_->Start(ProcessRequest({TARVIX_EXECUTABLE, "--builder"})
                                    .WithEnvironment(environment)
                                    .PassingOutputOn()));
    WaitForWindow("^Tarvix$");
    ClickInCentredForm({6765, 4290}, {300, 3780, 1035, 375});  // CopyButton
    WaitForWindow("^Copy$");
    ClickInCentredForm({6765, 4290}, {4080, 3780, 1035, 375});  // AboutButton
    WaitForWindow("^About$");
    ClickInCentredForm({6765, 4290}, {1560, 3780, 1035, 375});  // TestButton
    WaitForWindow("^Dialog$");
    tree_ = std::make_unique<QJsonArray>(AccessibleTree(environment, 4));
  }

  static void TearDownTestSuite() {
    // The builder before the bus it talks to.
    builder_.reset();
    bus_.reset();
    tree_.reset();
    folder_.reset();
  }

  static std::unique_ptr<TemporaryFolder> folder_;
  static std::unique_ptr<SessionBus> bus_;
  static std::unique_ptr<ChildProcess> builder_;
  static std::unique_ptr<QJsonArray> tree_;
};

std::unique_ptr<TemporaryFolder> AtSpiTest::folder_;
std::unique_ptr<SessionBus> AtSpiTest::bus_;
std::unique_ptr<ChildProcess> AtSpiTest::builder_;
std::unique_ptr<QJsonArray> AtSpiTest::tree_;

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

// The help boxes of the running builder, as a screen reader finds them: (enabled, description).
std::vector<std::pair<bool, QString>> HelpBoxes(const Environment& environment) {
  std::vector<std::pair<bool, QString>> boxes;
  for (const QJsonValue& value : AccessibleTree(environment, 1)) {
    const QJsonObject object = value.toObject();
    const QString name = object["name"].toString();
    if (object["role"].toString() == "text" && (name == "Help File" || name == "Context")) {
      boxes.emplace_back(object["enabled"].toBool(), object["description"].toString());
    }
  }
  return boxes;
}

// A second start for LibreOffice Basic hands its request to the running builder, whose help
// boxes LibreOffice's MsgBox has no use for; a start for VB4 gives them back.
TEST(AtSpiDialectTest, ASecondStartThatNamesAnotherBasicChangesTheOpenBuildersHelpBoxes) {
  const TemporaryFolder folder;
  const SessionBus bus(Environment::Current());
  ASSERT_TRUE(bus.IsUp());
  const Environment environment = AccessibleEnvironment(folder, bus);
  ChildProcess builder;
  ASSERT_TRUE(builder.Start(ProcessRequest({TARVIX_EXECUTABLE, "--builder"})
                                .WithEnvironment(environment)
                                .PassingOutputOn()));
  WaitForWindow("^Tarvix$");
  const QString why = QStringLiteral(
      "LibreOffice Basic's MsgBox takes no help file and no help context, so Copy leaves both "
      "out.");
  for (const auto& [dialect, enabled] :
       {std::pair{"libreoffice", false}, {"vb4", true}, {"libreoffice", false}}) {
    const ProcessResult second =
        ChildProcess::Run(ProcessRequest({TARVIX_EXECUTABLE, "--builder", "--dialect", dialect})
                              .WithEnvironment(environment),
                          20000);
    ASSERT_EQ(second.status, 0) << second.err;
    // The running builder takes the request after the second start has its answer.
    std::vector<std::pair<bool, QString>> boxes;
    for (int read = 0; read < 20; ++read) {
      boxes = HelpBoxes(environment);
      if (boxes.size() == 2 && boxes[0].first == enabled && boxes[1].first == enabled) {
        break;
      }
    }
    ASSERT_EQ(boxes.size(), 2U) << dialect;
    for (const auto& [boxEnabled, description] : boxes) {
      EXPECT_EQ(boxEnabled, enabled) << dialect;
      EXPECT_EQ(description == why, !enabled) << dialect << ": " << description.toStdString();
    }
  }
  EXPECT_TRUE(builder.Running());
}

}  // namespace
}  // namespace tarvix
