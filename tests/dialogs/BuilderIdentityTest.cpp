#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "BuilderRequestersTest.h"

namespace tarvix {
namespace {

// The centres of the builder's buttons, in pixels of its client area (their twips over 15).
constexpr int kButtonY = (3780 + 375 / 2) / 15;
constexpr int kCopyButtonX = (300 + 1035 / 2) / 15;
constexpr int kAboutButtonX = (4080 + 1035 / 2) / 15;

enum class Opener { OwnStart, AddInClick };

struct IdentityCase {
  Opener How;
  /// Whether the builder asks to be left out of the task bar.
  bool OutOfTaskBar;

  friend void PrintTo(const IdentityCase& c, std::ostream* os) {
    *os << (c.How == Opener::OwnStart ? "OwnStart" : "AddInClick");
  }
};

// The class that the desktop entry says its windows carry, by which a dock or task bar shows
// them with the entry's icon and name.
std::string EntrysWindowClass() {
  std::ifstream entry(TARVIX_DESKTOP_ENTRY);
  const std::string key = "StartupWMClass=";
  for (std::string line; std::getline(entry, line);) {
    if (line.starts_with(key)) {
      return line.substr(key.size());
    }
  }
  return {};
}

// What the builder's windows tell the desktop, read with xprop as a task bar reads it: the
// application they belong to, whether the task bar lists them, and the window they belong to.
class BuilderIdentityTest : public BuilderRequestersTest<IdentityCase> {
 protected:
  std::string OpenBuilder() {
    if (GetParam().How == Opener::OwnStart) {
      StartBuilder();
    } else {
      const QString item = StartBridgeWithTheAddIn();
      EXPECT_FALSE(item.isEmpty()) << "the add-in added no menu item";
      ClickTheItem(item);
      EXPECT_TRUE(ClickAnswered());
    }
    return WaitForWindow("Tarvix");
  }

  QString Property(const std::string& window, const char* name) const {
    return QString::fromStdString(Tool({"xprop", "-id", window, name}));
  }

  // WM_CLASS's instance and class names.
  QStringList WindowClass(const std::string& window) const {
    QStringList names = Property(window, "WM_CLASS").section('=', 1).split(',');
    for (QString& name : names) {
      name = name.trimmed().remove('"');
    }
    return names;
  }

  bool KeptOutOfTaskBar(const std::string& window) const {
    return Property(window, "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR");
  }

  // The window that WM_TRANSIENT_FOR names, as a decimal id like xdotool's; empty for none.
  std::string TransientFor(const std::string& window) const {
    const QString line = Property(window, "WM_TRANSIENT_FOR");
    bool number = false;
    const qulonglong id = line.section('#', 1).trimmed().toULongLong(&number, 16);
    return number ? std::to_string(id) : std::string();
  }
};

TEST_P(BuilderIdentityTest, TheWindowsCarryTheEntrysClassAndTheBuilderItsTaskBarState) {
  const std::string klass = EntrysWindowClass();
  ASSERT_FALSE(klass.empty()) << "the desktop entry names no StartupWMClass";
  const std::string builder = OpenBuilder();
  ASSERT_FALSE(builder.empty()) << "no builder window";
  const QStringList expected{QString::fromStdString(klass), QString::fromStdString(klass)};
  EXPECT_EQ(WindowClass(builder), expected);
  EXPECT_EQ(KeptOutOfTaskBar(builder), GetParam().OutOfTaskBar);

  ASSERT_TRUE(session_->Session().Click(builder, kCopyButtonX, kButtonY));
  const std::string confirmation = WaitForWindow("Copy");
  ASSERT_FALSE(confirmation.empty()) << "no Copy confirmation";
  EXPECT_EQ(WindowClass(confirmation), expected);
  EXPECT_TRUE(KeptOutOfTaskBar(confirmation));
  // The builder's, so that the window manager stacks it as the builder's dialog.
  EXPECT_EQ(TransientFor(confirmation), builder);

  ASSERT_TRUE(session_->Session().Click(builder, kAboutButtonX, kButtonY));
  const std::string about = WaitForWindow("About");
  ASSERT_FALSE(about.empty()) << "no About box";
  EXPECT_EQ(WindowClass(about), expected);
  EXPECT_EQ(TransientFor(about), "") << "About is a window of its own";
}

INSTANTIATE_TEST_SUITE_P(Openers, BuilderIdentityTest,
                         testing::Values(IdentityCase{Opener::OwnStart, false},
                                         IdentityCase{Opener::AddInClick, true}),
                         [](const testing::TestParamInfo<IdentityCase>& info) {
                           return info.param.How == Opener::OwnStart ? "OwnStart" : "AddInClick";
                         });

}  // namespace
}  // namespace tarvix
