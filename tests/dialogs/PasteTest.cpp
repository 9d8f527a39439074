#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include "Forms.h"
#include "TarvixForm.h"

namespace tarvix {
namespace {

constexpr int kXServerWaitMs = 5000;

enum class Gesture { MiddleClick, CtrlV, ShiftInsert };
// What the selection a gesture pastes from holds: no owner (as after login), an owner that
// offers only a picture, or an owner that offers text.
enum class Selection { Unowned, PictureOnly, Text };

struct PasteCase {
  const char* Box;
  Gesture How;
  Selection Offered;

  friend void PrintTo(const PasteCase& c, std::ostream* os) {
    *os << c.Box << " gesture " << static_cast<int>(c.How) << " selection "
        << static_cast<int>(c.Offered);
  }
};

// Another program's hold on both selections, through xclip in the foreground.
class SelectionOwners {
 public:
  explicit SelectionOwners(Selection offered) {
    for (const char* selection : {"primary", "clipboard"}) {
      auto* owner = new QProcess();
      owners_.emplace_back(owner);
      QStringList arguments{"-selection", selection, "-i", "-quiet"};
      if (offered != Selection::Text) {
        arguments << "-t"
                  << "image/png";
      }
      owner->start("xclip", arguments);
      EXPECT_TRUE(owner->waitForStarted(kXServerWaitMs));
      owner->write("pasted");
      owner->closeWriteChannel();
    }
    // xclip owns the selection once it can be read back.
    for (const char* selection : {"primary", "clipboard"}) {
      EXPECT_TRUE(
          QTest::qWaitFor([selection] { return Offers(selection, "TARGETS"); }, kXServerWaitMs))
          << selection;
    }
    if (offered == Selection::Unowned) {
      // A selection whose owner is gone has no owner at all.
      Stop();
      for (const char* selection : {"primary", "clipboard"}) {
        EXPECT_TRUE(
            QTest::qWaitFor([selection] { return !Offers(selection, "TARGETS"); }, kXServerWaitMs))
            << selection;
      }
    }
  }
  ~SelectionOwners() { Stop(); }

  static bool Offers(const char* selection, const char* target) {
    QProcess reader;
    reader.start("xclip", {"-selection", selection, "-o", "-t", target});
    reader.waitForFinished(kXServerWaitMs);
    return reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0;
  }

 private:
  void Stop() {
    for (auto& owner : owners_) {
      owner->kill();
      owner->waitForFinished(kXServerWaitMs);
    }
    owners_.clear();
  }

  std::vector<std::unique_ptr<QProcess>> owners_;
};

class PasteTest : public testing::TestWithParam<PasteCase> {
 protected:
  void TearDown() override {
    if (TarvixForm* form = Forms::Builder()) {
      form->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

QString TextOf(QWidget* box) {
  if (auto* line = qobject_cast<QLineEdit*>(box)) {
    return line->text();
  }
  return qobject_cast<QPlainTextEdit*>(box)->toPlainText();
}

TEST_P(PasteTest, PastesOnlyText) {
  const PasteCase& c = GetParam();
  const SelectionOwners owners(c.Offered);
  Forms::ShowBuilder();
  TarvixForm* form = Forms::Builder();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kXServerWaitMs));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form, kXServerWaitMs));
  auto* box = form->findChild<QWidget*>(QString::fromUtf8(c.Box));
  ASSERT_NE(box, nullptr);
  box->setFocus();
  const QString before = TextOf(box);
  QWidget* surface = box;
  if (auto* several = qobject_cast<QPlainTextEdit*>(box)) {
    surface = several->viewport();
  }
  switch (c.How) {
    case Gesture::MiddleClick:
      QTest::mouseClick(surface, Qt::MiddleButton, {}, QPoint(4, 4));
      break;
    case Gesture::CtrlV:
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      break;
    case Gesture::ShiftInsert:
      QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
      break;
  }
  QCoreApplication::processEvents();
  if (c.Offered == Selection::Text) {
    EXPECT_EQ(TextOf(box).size(), before.size() + 6);
    EXPECT_TRUE(TextOf(box).contains("pasted")) << TextOf(box).toStdString();
  } else {
    EXPECT_EQ(TextOf(box), before);
  }
}

std::vector<PasteCase> AllCases() {
  std::vector<PasteCase> cases;
  for (const char* box : {"MsgBoxTxt", "DialogTitle", "FilePath", "HelpContext"}) {
    for (Gesture how : {Gesture::MiddleClick, Gesture::CtrlV, Gesture::ShiftInsert}) {
      for (Selection offered : {Selection::Unowned, Selection::PictureOnly, Selection::Text}) {
        cases.push_back({box, how, offered});
      }
    }
  }
  return cases;
}

std::string CaseName(const testing::TestParamInfo<PasteCase>& info) {
  constexpr const char* kGestures[] = {"MiddleClick", "CtrlV", "ShiftInsert"};
  constexpr const char* kSelections[] = {"Unowned", "PictureOnly", "Text"};
  return std::string(info.param.Box) + "_" + kGestures[static_cast<int>(info.param.How)] + "_" +
         kSelections[static_cast<int>(info.param.Offered)];
}

INSTANTIATE_TEST_SUITE_P(EveryTextBox, PasteTest, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace tarvix
