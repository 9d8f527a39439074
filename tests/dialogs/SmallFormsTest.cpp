/*
 * Checks what the copy and about windows have in common, once per FormHandle, and then the traits
 * in which they differ. The shared tests show a window through its handle, act on it with events
 * or clicks, and ask the handle again which window is loaded. Where an action might unload the
 * window, Unloaded() runs before that question.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include "AboutForm.h"
#include "ApplicationInfo.h"
#include "FakeServices.h"
#include "FormHandle.h"

namespace tarvix {
namespace {

class SmallFormTest : public FormsFixture, public testing::WithParamInterface<FormHandle> {
 protected:
  QWidget* Shown() { return GetParam().ShowAndGet(); }
};

TEST_P(SmallFormTest, EscDoesNotCloseIt) {
  QWidget* form = Shown();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // The key goes to the button and then to the window itself, so a handler in either place that
  // closed the window would be noticed.
  QCoreApplication::sendEvent(Child<QWidget>(form, "Command1"), &esc);
  QCoreApplication::sendEvent(form, &esc);
  Unloaded();
  EXPECT_EQ(GetParam().Loaded(), form);
}

TEST_P(SmallFormTest, OkUnloadsAndTheNextShowCentresAgain) {
  QWidget* form = Shown();
  // Off centre first, so a position kept from this showing would fail below.
  form->move(3, 4);
  Child<QPushButton>(form, "Command1")->click();
  Unloaded();
  EXPECT_EQ(GetParam().Loaded(), nullptr);
  form = Shown();
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  // Positions are whole pixels: a difference of 723 centres at 361.5, and both 361 and 362 pass.
  EXPECT_NEAR(form->x(), (screen.width() - form->frameGeometry().width()) / 2.0, 0.5);
  EXPECT_NEAR(form->y(), (screen.height() - form->frameGeometry().height()) / 2.0, 0.5);
}

TEST_P(SmallFormTest, AShowRequestWhileOpenNeitherReloadsNorMoves) {
  QWidget* form = Shown();
  form->move(7, 8);
  GetParam().Show();
  EXPECT_EQ(GetParam().Loaded(), form);
  EXPECT_EQ(form->pos(), QPoint(7, 8));
}

INSTANTIATE_TEST_SUITE_P(Forms, SmallFormTest, testing::Values(kCopyForm, kAboutForm),
                         [](const testing::TestParamInfo<FormHandle>& info) {
                           return std::string(info.param.Name);
                         });

TEST_F(FormsFixture, CopyIsAFixedDialogAndAboutIsSizable) {
  Forms::ShowCopy(nullptr);
  Forms::ShowAbout();
  QWidget* copy = Forms::Copy();
  QWidget* about = Forms::About();
  EXPECT_EQ(copy->windowTitle(), "Copy");
  EXPECT_EQ(copy->minimumSize(), copy->maximumSize());
  EXPECT_FALSE(copy->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(copy->windowIcon().isNull());
  EXPECT_EQ(about->windowTitle(), "About");
  EXPECT_NE(about->minimumSize(), about->maximumSize());
  EXPECT_TRUE(about->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(about->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(FormsFixture, ResizingAboutMovesNothing) {
  Forms::ShowAbout();
  QWidget* about = Forms::About();
  // Relative to the button's parent, so moving the window itself would not matter.
  const QRect ok = Child<QWidget>(about, "Command1")->geometry();
  about->resize(about->width() * 2, about->height() * 2);
  EXPECT_EQ(Child<QWidget>(about, "Command1")->geometry(), ok);
}

TEST(AboutVersionCaptionTest, GivesEachNumberItsSignPlace) {
  // The text is "Version " followed by " 1", ".", " 1", "." and " 0": a blank stands where a minus
  // would.
  EXPECT_EQ(AboutVersionCaption({1, 1, 0}).toStdString(), "Version  1. 1. 0");
}

}  // namespace
}  // namespace tarvix
