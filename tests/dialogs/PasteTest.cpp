/*
 * Checks that a middle click, Ctrl+V and Shift+Insert paste text, and nothing but text, into four
 * boxes of the builder. For each case a SelectionOwners first brings the X primary selection and
 * the clipboard into the wanted state through xclip processes. The form is then shown and made
 * active, the gesture is sent to the box, and its text is compared with what it held before. The
 * owners must live until that comparison, as X has a selection's owner serve each paste.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "ChildProcess.h"
#include "Forms.h"
#include "TarvixForm.h"
#include "TemporaryFolder.h"
#include "TestBuilder.h"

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
  // Starts one xclip per selection on the same file, so that a gesture meets the same offer
  // whichever of the two it reads. Failed waits are recorded as expectations and do not stop the
  // constructor.
  explicit SelectionOwners(Selection offered) {
    const std::filesystem::path text = folder_.Path() / "pasted";
    std::ofstream(text) << "pasted";
    for (const char* selection : {"primary", "clipboard"}) {
      auto& owner = owners_.emplace_back(std::make_unique<ChildProcess>());
      std::vector<std::string> command{"xclip", "-selection", selection, "-i", "-quiet"};
      if (offered != Selection::Text) {
        // Unowned comes through here too, which makes no difference as its owners are stopped
        // below. The file still holds the six letters: only the type on offer is that of a
        // picture.
        command.insert(command.end(), {"-t", "image/png"});
      }
      command.push_back(text.string());
      EXPECT_TRUE(owner->Start(
          ProcessRequest(command).WithStreams(Stream::Null(), Stream::Null(), Stream::Null())));
    }
    // xclip owns the selection once it can be read back.
    for (const char* selection : {"primary", "clipboard"}) {
      // TARGETS asks for the list of types on offer, so owners of text and of a picture both
      // answer it.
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

  // Goes by xclip's exit status alone and throws the data away.
  static bool Offers(const char* selection, const char* target) {
    return ChildProcess::Run(ProcessRequest({"xclip", "-selection", selection, "-o", "-t", target})
                                 .WithStreams(Stream::Null(), Stream::Null(), Stream::Null()),
                             kXServerWaitMs)
               .status == 0;
  }

 private:
  // Destroying the ChildProcess objects is what ends the xclips; the Unowned case relies on it.
  void Stop() { owners_.clear(); }

  TemporaryFolder folder_;
  std::vector<std::unique_ptr<ChildProcess>> owners_;
};

class PasteTest : public testing::TestWithParam<PasteCase> {
 protected:
  void TearDown() override {
    if (TarvixForm* form = TestBuilder().Form()) {
      form->close();
    }
    // Deferred deletes are delivered by hand, so that a closed form is not left over for the next
    // case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

// Takes a QLineEdit or a QPlainTextEdit; the second cast counts on there being no third kind.
QString TextOf(QWidget* box) {
  if (auto* line = qobject_cast<QLineEdit*>(box)) {
    return line->text();
  }
  return qobject_cast<QPlainTextEdit*>(box)->toPlainText();
}

TEST_P(PasteTest, PastesOnlyText) {
  const PasteCase& c = GetParam();
  const SelectionOwners owners(c.Offered);
  TestBuilder().Show({});
  TarvixForm* form = TestBuilder().Form();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kXServerWaitMs));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form, kXServerWaitMs));
  auto* box = form->findChild<QWidget*>(QString::fromUtf8(c.Box));
  ASSERT_NE(box, nullptr);
  box->setFocus();
  const QString before = TextOf(box);
  QWidget* surface = box;
  if (auto* several = qobject_cast<QPlainTextEdit*>(box)) {
    // A QPlainTextEdit gets its mouse events through its viewport, while keys go to the box
    // itself.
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
    // "pasted" has six letters: a box that held 10 characters must now hold 16. A second paste or
    // a replaced text would give another size.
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
  // Both arrays are indexed by enumerator value, so their order must follow the enums. FilePath
  // with CtrlV and Text becomes "FilePath_CtrlV_Text".
  constexpr const char* kGestures[] = {"MiddleClick", "CtrlV", "ShiftInsert"};
  constexpr const char* kSelections[] = {"Unowned", "PictureOnly", "Text"};
  return std::string(info.param.Box) + "_" + kGestures[static_cast<int>(info.param.How)] + "_" +
         kSelections[static_cast<int>(info.param.Offered)];
}

INSTANTIATE_TEST_SUITE_P(EveryTextBox, PasteTest, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace tarvix
