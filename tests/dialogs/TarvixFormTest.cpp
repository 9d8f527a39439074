/*
 * Drives the builder window through its named child widgets and checks the style numbers,
 * statements, notices and help requests that come out. BuilderTest shows the one builder of the
 * process before each test. Input goes in through the widgets, a button or key triggers the
 * action, and the results are read from the lists in services_ or from the window. Keyboard tests
 * first wait for the window to be active, because focus depends on it. The Basic chosen by a
 * request outlives a closed window, so the fixture sets it back after each test.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWhatsThis>
#include <QWheelEvent>
#include <QWindow>

#include "ApplicationInfo.h"
#include "BuilderSettings.h"
#include "Dialect.h"
#include "FakeServices.h"
#include "FormTable.h"
#include "ImageList.h"
#include "TestBuilder.h"

namespace tarvix {
namespace {

// Fixture for tests that need a loaded builder. The builder is shared by the whole process, so a
// test gets a window in its first state only if the one before it has been unloaded.
class BuilderTest : public FormsFixture {
 protected:
  void SetUp() override {
    FormsFixture::SetUp();
    // An empty request names no Basic, so the builder keeps the one in use.
    TestBuilder().Show({});
    form_ = TestBuilder().Form();
    // A fatal failure here makes GoogleTest skip the test body, which would otherwise use a null
    // form_.
    ASSERT_NE(form_, nullptr);
  }
  // The Basic of new statements is the program's, which outlives a test.
  void TearDown() override {
    TestBuilder().Show({Dialect::Vb4});
    FormsFixture::TearDown();
  }

  // click() needs neither focus nor an active window, but it does nothing on a disabled button.
  void Click(const char* button) { Child<QPushButton>(form_, button)->click(); }
  void SetMessage(const QString& text) {
    Child<QPlainTextEdit>(form_, "MsgBoxTxt")->setPlainText(text);
  }
  void SetText(const char* box, const QString& text) {
    Child<QLineEdit>(form_, box)->setText(text);
  }
  // The icon position counts from 1 and the three list indexes from 0. They are not style numbers:
  // Choose(2, 4, 1, 0) picks the question icon, the fifth button set, the second default button
  // and the first modality.
  void Choose(int position, int buttons, int defaultButton, int modality) {
    Child<QScrollBar>(form_, "IconSelection")->setValue(position);
    Child<QComboBox>(form_, "ButtonSelect")->setCurrentIndex(buttons);
    Child<QComboBox>(form_, "DefaultButton")->setCurrentIndex(defaultButton);
    Child<QComboBox>(form_, "Modal")->setCurrentIndex(modality);
  }
  QImage Preview() { return Child<QLabel>(form_, "CurrentIcon")->pixmap().toImage(); }

  // The state of a freshly loaded window. It serves both the first showing and the one after a
  // close, so a new control with an initial value belongs here too.
  void ExpectInitialState() {
    EXPECT_EQ(Child<QPlainTextEdit>(form_, "MsgBoxTxt")->toPlainText(),
              "Your Dialog Message here.");
    EXPECT_EQ(Child<QLineEdit>(form_, "DialogTitle")->text(), "Dialog");
    EXPECT_EQ(Child<QLineEdit>(form_, "FilePath")->text(), "");
    EXPECT_EQ(Child<QLineEdit>(form_, "HelpContext")->text(), "0");
    EXPECT_EQ(Child<QScrollBar>(form_, "IconSelection")->value(), 1);
    EXPECT_EQ(Child<QComboBox>(form_, "ButtonSelect")->currentText(), "OK Only");
    EXPECT_EQ(Child<QComboBox>(form_, "DefaultButton")->currentText(), "First Button");
    EXPECT_EQ(Child<QComboBox>(form_, "Modal")->currentText(), "Application Modal");
    // QImage treats images of different pixel formats as unequal, so the expected picture is
    // converted to the format that the label holds.
    EXPECT_EQ(Preview(),
              QImage(":/tarvix/pictures/IconCritical.xpm").convertToFormat(Preview().format()));
  }

  // Not owned by the test. Once CloseButton and Unloaded() have run it is stale, and a test that
  // goes on has to fetch Form() again.
  TarvixForm* form_ = nullptr;
};

TEST_F(BuilderTest, LoadsWithTheInitialChoicesAndTheHelpFileBesideTheExecutable) {
  ExpectInitialState();
  EXPECT_EQ(ApplicationInfo::HelpFile(), QCoreApplication::applicationDirPath() + "/tarvixtl.hlp");
  EXPECT_EQ(form_->windowTitle(), "Tarvix");
  EXPECT_TRUE(form_->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
  EXPECT_FALSE(form_->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(form_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  // Equal minimum and maximum sizes are what make the window impossible to resize.
  EXPECT_EQ(form_->minimumSize(), form_->maximumSize());
  EXPECT_EQ(form_->ReadSettings().MessageText, "Your Dialog Message here.");
}

TEST_F(BuilderTest, ListsHoldTheOptionsWithTheirStyleNumbers) {
  auto* buttons = Child<QComboBox>(form_, "ButtonSelect");
  ASSERT_EQ(buttons->count(), 6);
  EXPECT_EQ(buttons->itemText(2), "Abort / Retry / Ignore");
  // The item data is the number that goes into the style sum, not a position: the third default
  // button carries 512 and the second modality 4096.
  EXPECT_EQ(buttons->itemData(5).toInt(), 5);
  EXPECT_EQ(Child<QComboBox>(form_, "DefaultButton")->itemData(2).toInt(), 512);
  EXPECT_EQ(Child<QComboBox>(form_, "Modal")->itemData(1).toInt(), 4096);
  EXPECT_FALSE(buttons->isEditable());
}

TEST_F(BuilderTest, EachScrollPositionShowsItsPicture) {
  // Picture() counts from 1, as the scroll bar does, so the order of these paths has to match the
  // positions.
  const ImageList pictures(
      {":/tarvix/pictures/IconCritical.xpm", ":/tarvix/pictures/IconQuestion.xpm",
       ":/tarvix/pictures/IconExclamation.xpm", ":/tarvix/pictures/IconInformation.xpm",
       ":/tarvix/pictures/IconBlank.xpm"});
  // Position 1 comes last because the bar starts there. Setting the value it already has would
  // emit no change, and the picture would go untested.
  for (int position : {2, 3, 4, 5, 1}) {
    Child<QScrollBar>(form_, "IconSelection")->setValue(position);
    EXPECT_EQ(Preview(), pictures.Picture(position).toImage().convertToFormat(Preview().format()))
        << position;
  }
}

TEST_F(BuilderTest, TrackClickMovesOnePosition) {
  auto* bar = Child<QScrollBar>(form_, "IconSelection");
  // A click on the track is a page step. It has to move one position like an arrow click, or it
  // would skip pictures.
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(bar->value(), 2);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(bar->value(), 3);
}

// One key press on the scroll bar: the position before it, the key, and the position expected
// after it.
struct ScrollKeyCase {
  int From;
  Qt::Key Key;
  int To;

  // GoogleTest finds this by argument-dependent lookup and uses it to describe a failing case,
  // which it would otherwise print as raw bytes.
  friend void PrintTo(const ScrollKeyCase& c, std::ostream* os) {
    *os << c.From << " key " << QKeySequence(c.Key).toString().toStdString() << " -> " << c.To;
  }
};

class IconSelectionKeys : public BuilderTest, public testing::WithParamInterface<ScrollKeyCase> {};

// The cases include both ends: Left at 1 and Right at 5 stay put, so the range does not wrap. Home
// and End jump to 1 and 5, and the page keys move by one like the arrows.
TEST_P(IconSelectionKeys, StepAsWindowsDoesAndUpdateThePicture) {
  const ImageList pictures(
      {":/tarvix/pictures/IconCritical.xpm", ":/tarvix/pictures/IconQuestion.xpm",
       ":/tarvix/pictures/IconExclamation.xpm", ":/tarvix/pictures/IconInformation.xpm",
       ":/tarvix/pictures/IconBlank.xpm"});
  auto* bar = Child<QScrollBar>(form_, "IconSelection");
  bar->setValue(GetParam().From);
  form_->activateWindow();
  // The window manager activates a window some time after the request. Keyboard focus takes effect
  // only in the active window, so the test waits before it sends keys.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
  bar->setFocus();
  QTest::keyClick(bar, GetParam().Key);
  EXPECT_EQ(bar->value(), GetParam().To);
  EXPECT_EQ(Preview(),
            pictures.Picture(GetParam().To).toImage().convertToFormat(Preview().format()));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, IconSelectionKeys,
    testing::Values(ScrollKeyCase{1, Qt::Key_Right, 2}, ScrollKeyCase{2, Qt::Key_Left, 1},
                    ScrollKeyCase{1, Qt::Key_Left, 1}, ScrollKeyCase{3, Qt::Key_Down, 4},
                    ScrollKeyCase{3, Qt::Key_Up, 2}, ScrollKeyCase{2, Qt::Key_PageDown, 3},
                    ScrollKeyCase{4, Qt::Key_PageUp, 3}, ScrollKeyCase{3, Qt::Key_Home, 1},
                    ScrollKeyCase{2, Qt::Key_End, 5}, ScrollKeyCase{5, Qt::Key_Right, 5}));

TEST_F(BuilderTest, ThePictureAndTheScrollBarSayWhichIconIsChosen) {
  auto* bar = Child<QScrollBar>(form_, "IconSelection");
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
  bar->setFocus();
  // The bar starts at 1, so the four presses of Right pass through positions 2 to 5, and the blank
  // picture at 5 is announced as "No icon".
  for (const char* icon : {"Question", "Exclamation", "Information", "No icon"}) {
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Child<QLabel>(form_, "CurrentIcon"))
                  ->text(QAccessible::Name),
              icon);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Name),
              QStringLiteral("Icon: ") + icon);
  }
}

TEST_F(BuilderTest, TheWheelDownGoesToTheNextIcon) {
  auto* bar = Child<QScrollBar>(form_, "IconSelection");
  const QPointF centre = QRectF(bar->rect()).center();
  // One notch of a wheel is an angle of 120, negative when it turns towards the user. From
  // position 1 the bar goes to 2, then 3, then back to 2.
  for (const auto& [notch, expected] :
       {std::pair{-120, 2}, std::pair{-120, 3}, std::pair{120, 2}}) {
    QWheelEvent wheel(centre, bar->mapToGlobal(centre), QPoint(), QPoint(0, notch), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(bar, &wheel);
    EXPECT_EQ(bar->value(), expected);
  }
}

TEST_F(BuilderTest, TheFocusedScrollBarLooksFocused) {
  auto* bar = Child<QScrollBar>(form_, "IconSelection");
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
  // Focus is put elsewhere first, so the first picture of the bar shows it without focus.
  Child<QWidget>(form_, "MsgBoxTxt")->setFocus();
  const QImage unfocused = bar->grab().toImage();
  // Focus arrives by Shift+Tab, so this also requires the scroll bar to come just before the
  // message box in the tab order.
  QTest::keyClick(Child<QWidget>(form_, "MsgBoxTxt"), Qt::Key_Backtab);
  ASSERT_TRUE(bar->hasFocus());
  const QImage focused = bar->grab().toImage();
  EXPECT_NE(focused, unfocused);
}

// The four choices in the order that Choose() takes them, and the style that has to result from
// them.
struct StyleCase {
  int Position, Buttons, DefaultButton, Modality;
  int Style;

  friend void PrintTo(const StyleCase& c, std::ostream* os) { *os << "style " << c.Style; }
};

class TestButtonStyle : public BuilderTest, public testing::WithParamInterface<StyleCase> {};

// The style is the sum of the four choices. Position 2 with indexes 4, 1 and 0 gives 32 + 4 + 256
// + 0 = 292, and position 4 with 5, 2 and 1 gives 64 + 5 + 512 + 4096 = 4677. The blank icon adds
// 0.
TEST_P(TestButtonStyle, ShowsTheComputedStyle) {
  const StyleCase& c = GetParam();
  Choose(c.Position, c.Buttons, c.DefaultButton, c.Modality);
  Click("TestButton");
  // Stops the test before the index below could reach into an empty list.
  ASSERT_EQ(services_.Messages.size(), 1U);
  EXPECT_EQ(services_.Messages[0].Style, c.Style);
  EXPECT_EQ(services_.Messages[0].Owner, form_);
  EXPECT_EQ(services_.Messages[0].Title, "Dialog");
  EXPECT_TRUE(services_.ClipboardTexts.empty());
}

INSTANTIATE_TEST_SUITE_P(Styles, TestButtonStyle,
                         testing::Values(StyleCase{1, 0, 0, 0, 16}, StyleCase{5, 0, 0, 0, 0},
                                         StyleCase{2, 4, 1, 0, 292}, StyleCase{4, 5, 2, 1, 4677}));

TEST_F(BuilderTest, TestPassesAnEmptyTitleAndMessageUnchanged) {
  SetText("DialogTitle", "");
  SetMessage("");
  Click("TestButton");
  ASSERT_EQ(services_.Messages.size(), 1U);
  // QString compares a null string and an empty one as equal, so this asks for no text and accepts
  // both. A default title such as "Dialog" would fail.
  EXPECT_EQ(services_.Messages[0].Title, QString());
  EXPECT_EQ(services_.Messages[0].Text, QString());
}

TEST_F(BuilderTest, TestIgnoresTheHelpFields) {
  // The first click, with the help fields as loaded, is the baseline for the second one.
  Click("TestButton");
  SetText("FilePath", "app.hlp");
  SetText("HelpContext", "42");
  Click("TestButton");
  ASSERT_EQ(services_.Messages.size(), 2U);
  EXPECT_EQ(services_.Messages[1].Style, services_.Messages[0].Style);
  EXPECT_EQ(services_.Messages[1].Text, services_.Messages[0].Text);
  EXPECT_EQ(services_.Messages[1].Title, services_.Messages[0].Title);
}

TEST_F(BuilderTest, CopyPutsTheStatementOnTheClipboardAndConfirms) {
  SetMessage("Save?\nNow");
  Choose(2, 4, 1, 0);
  Click("CopyButton");
  // A successful copy is confirmed by the copy window, not by a message box.
  EXPECT_TRUE(services_.Messages.empty());
  ASSERT_EQ(services_.ClipboardTexts.size(), 1U);
  // The line break splits the message into "Save?" and "Now", and each piece becomes its own
  // quoted string with chr( 13) between them.
  EXPECT_TRUE(services_.ClipboardTexts[0].startsWith("MsgBox \"Save?\"+chr( 13)+\"Now\""))
      << services_.ClipboardTexts[0].toStdString();
  EXPECT_TRUE(services_.ClipboardTexts[0].contains("vbQuestion"));
  ASSERT_NE(Forms::Copy(), nullptr);
  EXPECT_TRUE(Forms::Copy()->isVisible());
}

TEST_F(BuilderTest, CopyWithAnEmptyMessageOnlyNotifies) {
  SetMessage("");
  Click("CopyButton");
  ASSERT_EQ(services_.Messages.size(), 1U);
  EXPECT_EQ(services_.Messages[0].Text, "You have not entered a message.");
  EXPECT_EQ(services_.Messages[0].Style, 16);
  EXPECT_EQ(services_.Messages[0].Title, "Tarvix");
  EXPECT_EQ(services_.Messages[0].Owner, form_);
  // An empty message stops the copy altogether, unlike a missing help context, which only brings a
  // notice.
  EXPECT_TRUE(services_.ClipboardTexts.empty());
  EXPECT_EQ(Forms::Copy(), nullptr);
}

TEST_F(BuilderTest, CopyWithoutAHelpContextNotifiesThenStillCopies) {
  SetText("FilePath", "app.hlp");
  SetText("HelpContext", "");
  Click("CopyButton");
  ASSERT_EQ(services_.Messages.size(), 1U);
  EXPECT_EQ(services_.Messages[0].Text, "You need to enter a help context.");
  EXPECT_EQ(services_.Messages[0].Style, 16);
  EXPECT_EQ(services_.Messages[0].Title, "Tarvix");
  // Counts the texts that had reached the clipboard when the box appeared. Zero here and one
  // afterwards show that the notice comes before the copy and does not prevent it.
  EXPECT_EQ(services_.Messages[0].ClipboardTextsBefore, 0U);
  EXPECT_EQ(services_.ClipboardTexts.size(), 1U);
  EXPECT_NE(Forms::Copy(), nullptr);
}

TEST_F(BuilderTest, LibreOfficeCopyLeavesTheHelpFileOutWithoutANotice) {
  // Entered before a request asked for LibreOffice Basic, whose builder keeps the texts.
  SetText("FilePath", "app.hlp");
  // With a help file given and no context, a Vb4 builder would show the notice about the help
  // context.
  SetText("HelpContext", "");
  TestBuilder().Show({Dialect::LibreOffice});
  // The request switches the Basic of the open window and loads no new one, so form_ stays valid.
  ASSERT_EQ(TestBuilder().Form(), form_);
  // The message begins with the line break, so the statement has to begin with chr( 13) and not
  // with an empty quoted string.
  SetMessage("\nSave?");
  Click("CopyButton");
  // The text after << is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(services_.Messages.empty()) << services_.Messages.front().Text.toStdString();
  ASSERT_EQ(services_.ClipboardTexts.size(), 1U);
  // The full statement ends at the title although a help file was typed. The first button set and
  // the first default button add no constant of their own.
  EXPECT_EQ(services_.ClipboardTexts[0], "MsgBox chr( 13)+\"Save?\" , MB_ICONSTOP , \"Dialog\"");
  EXPECT_NE(Forms::Copy(), nullptr);
}

TEST_F(BuilderTest, TheConfirmationIsTheBuildersTransientWindowAndStaysWhenTheBuilderCloses) {
  Click("CopyButton");
  CopyForm* confirmation = Forms::Copy();
  ASSERT_NE(confirmation, nullptr);
  // Without a parent the confirmation is not destroyed along with the builder. The tie between
  // them exists only between the native windows, as the transient parent.
  EXPECT_EQ(confirmation->parent(), nullptr);
  ASSERT_NE(confirmation->windowHandle(), nullptr);
  EXPECT_EQ(confirmation->windowHandle()->transientParent(), form_->windowHandle());
  Click("CloseButton");
  Unloaded();
  EXPECT_EQ(TestBuilder().Form(), nullptr);
  EXPECT_EQ(Forms::Copy(), confirmation);
  EXPECT_TRUE(confirmation->isVisible());
}

// The pop-up that What's This shows, or nullptr.
QWidget* WhatsThisPopUp() {
  // The pop-up is one of Qt's private classes with no public header, so it is recognised by its
  // class name among the top-level windows. A hidden one does not count.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->inherits("QWhatsThat") && window->isVisible()) {
      return window;
    }
  }
  return nullptr;
}

TEST_F(BuilderTest, TheHelpBoxesAreDisabledInLibreOfficeBasicAndSayWhyOnWhatsThis) {
  const QString why = QStringLiteral(
      "LibreOffice Basic's MsgBox takes no help file and no help context, so Copy leaves both "
      "out.");
  const auto description = [](QWidget* box) {
    return QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description);
  };
  // Each request changes the Basic of the open builder, as a host's or a second start's does.
  for (const Dialect dialect :
       {Dialect::LibreOffice, Dialect::Vb6, Dialect::LibreOffice, Dialect::Vb4}) {
    // The sequence enters LibreOffice Basic twice and leaves it again each time, so a reason or a
    // disabled state left over from the previous Basic would show.
    TestBuilder().Show({dialect});
    ASSERT_EQ(TestBuilder().Form(), form_);
    const bool libreOffice = dialect == Dialect::LibreOffice;
    for (const auto& [name, topic] : {std::pair{"FilePath", 700}, std::pair{"HelpContext", 800}}) {
      const std::string trace = std::string(name) + " in " + std::string(DialectName(dialect));
      auto* box = Child<QLineEdit>(form_, name);
      EXPECT_EQ(box->isEnabled(), !libreOffice) << trace;
      // In the other Basics the box has no What's This text of its own, and a click leads to its
      // help topic instead.
      EXPECT_EQ(box->whatsThis(), libreOffice ? why : QString()) << trace;
      // Both sides are truth values: in LibreOffice Basic the description has to be the reason,
      // and elsewhere it has to be something else.
      EXPECT_EQ(description(box) == why, libreOffice) << trace;
      // A click in What's This mode, as the caption's button or Shift+F1 starts it.
      QWhatsThis::enterWhatsThisMode();
      QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
      if (libreOffice) {
        // The reason takes the place of the help topic, so the viewer is not asked for anything.
        EXPECT_TRUE(services_.HelpTopics.empty()) << trace;
        EXPECT_NE(WhatsThisPopUp(), nullptr) << trace;
      } else {
        ASSERT_EQ(services_.HelpTopics.size(), 1U) << trace;
        EXPECT_EQ(services_.HelpTopics[0].second, topic) << trace;
      }
      QWhatsThis::hideText();
      QWhatsThis::leaveWhatsThisMode();
      // Without this the next box would find two entries and fail the count of one.
      services_.HelpTopics.clear();
    }
  }
}

// A Basic, a button set and a default button, with the style that the test box has to get.
struct TestDefaultCase {
  Dialect Language;
  int Buttons, DefaultButton;
  int Style;

  friend void PrintTo(const TestDefaultCase& c, std::ostream* os) {
    *os << DialectName(c.Language) << " style " << c.Style;
  }
};

class TestDefaultButton : public BuilderTest,
                          public testing::WithParamInterface<TestDefaultCase> {};

// For Yes/No/Cancel with the second button as default, Vb4 and Vb6 expect 16 + 3 + 256 = 275, and
// LibreOffice Basic 16 + 3 + 512 = 531. Sets 2 and 4 keep their 256 there.
TEST_P(TestDefaultButton, IsTheOneThatTheBasicsOwnBoxGives) {
  const TestDefaultCase& c = GetParam();
  TestBuilder().Show({c.Language});
  // The icon and the modality stay fixed and contribute 16 and 0, so the cases differ only in
  // buttons and default.
  Choose(1, c.Buttons, c.DefaultButton, 0);
  Click("TestButton");
  ASSERT_EQ(services_.Messages.size(), 1U);
  EXPECT_EQ(services_.Messages[0].Style, c.Style);
}

// LibreOffice's Yes/No/Cancel makes Cancel the default for the second button too.
INSTANTIATE_TEST_SUITE_P(Dialects, TestDefaultButton,
                         testing::Values(TestDefaultCase{Dialect::Vb4, 3, 1, 16 + 3 + 256},
                                         TestDefaultCase{Dialect::Vb6, 3, 1, 16 + 3 + 256},
                                         TestDefaultCase{Dialect::LibreOffice, 3, 1, 16 + 3 + 512},
                                         TestDefaultCase{Dialect::LibreOffice, 3, 2, 16 + 3 + 512},
                                         TestDefaultCase{Dialect::LibreOffice, 3, 0, 16 + 3},
                                         TestDefaultCase{Dialect::LibreOffice, 4, 1, 16 + 4 + 256},
                                         TestDefaultCase{Dialect::LibreOffice, 2, 1,
                                                         16 + 2 + 256}));

TEST_F(BuilderTest, SecondCopyReplacesTheFirstAndRaisesTheOpenConfirmation) {
  Click("CopyButton");
  CopyForm* confirmation = Forms::Copy();
  ASSERT_NE(confirmation, nullptr);
  // A place that centring would not give, so a confirmation that was loaded or placed anew would
  // be noticed.
  confirmation->move(10, 20);
  SetMessage("Second");
  Click("CopyButton");
  EXPECT_EQ(Forms::Copy(), confirmation);
  EXPECT_EQ(confirmation->pos(), QPoint(10, 20));
  ASSERT_EQ(services_.ClipboardTexts.size(), 2U);
  EXPECT_TRUE(services_.ClipboardTexts[1].startsWith("MsgBox \"Second\""));
}

TEST_F(BuilderTest, HelpOpensTheContentsBesideTheExecutable) {
  Click("HelpButton");
  ASSERT_EQ(services_.HelpContents.size(), 1U);
  EXPECT_EQ(services_.HelpContents[0], QCoreApplication::applicationDirPath() + "/tarvixtl.hlp");
  // The viewer opens centred on the builder.
  EXPECT_EQ(services_.HelpOwners[0], form_);
  EXPECT_TRUE(services_.Messages.empty());
}

TEST_F(BuilderTest, AboutOpensModeless) {
  Click("AboutButton");
  ASSERT_NE(Forms::About(), nullptr);
  EXPECT_TRUE(Forms::About()->isVisible());
  // The builder stays usable while the about window is open.
  EXPECT_EQ(Forms::About()->windowModality(), Qt::NonModal);
}

// A control by its object name and its help topic. Both the What's This tests and the F1 tests use
// it; NoTopic marks a control for which F1 opens the contents.
struct TopicCase {
  const char* Control;
  int Topic;

  friend void PrintTo(const TopicCase& c, std::ostream* os) { *os << c.Control; }
};

class WhatsThisTopic : public BuilderTest, public testing::WithParamInterface<TopicCase> {};

TEST_P(WhatsThisTopic, ClickInWhatsThisModeShowsTheControlsTopic) {
  QWidget* control = Child<QWidget>(form_, GetParam().Control);
  // A text edit is a scroll area, and the mouse acts on its viewport. The event goes there, as a
  // real click would, and not to the outer widget.
  if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
    control = box->viewport();
  }
  QHelpEvent click(QEvent::WhatsThis, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
  // The event is sent directly, without entering What's This mode. That reaches controls that take
  // no focus, such as Label4, which has topic 700 like the FilePath box beside it.
  QCoreApplication::sendEvent(control, &click);
  ASSERT_EQ(services_.HelpTopics.size(), 1U);
  EXPECT_EQ(services_.HelpTopics[0].first, ApplicationInfo::HelpFile());
  EXPECT_EQ(services_.HelpTopics[0].second, GetParam().Topic);
}

INSTANTIATE_TEST_SUITE_P(Controls, WhatsThisTopic,
                         testing::Values(TopicCase{"MsgBoxTxt", 600},
                                         TopicCase{"IconSelection", 100},
                                         TopicCase{"CurrentIcon", 100}, TopicCase{"Frame1", 100},
                                         TopicCase{"Label4", 700}, TopicCase{"HelpContext", 800},
                                         TopicCase{"CloseButton", 999},
                                         TopicCase{"CopyButton", 1010},
                                         TopicCase{"TestButton", 1020}));

TEST_F(BuilderTest, ShiftF1EntersWhatsThisMode) {
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
  QTest::keyClick(Child<QWidget>(form_, "DialogTitle"), Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
  // The mode belongs to the whole application and would otherwise swallow the first click of a
  // later test.
  QWhatsThis::leaveWhatsThisMode();
}

class FocusedTopic : public BuilderTest, public testing::WithParamInterface<TopicCase> {};

TEST_P(FocusedTopic, F1ShowsTheFocusedControlsTopicOrTheContents) {
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
  QWidget* control = Child<QWidget>(form_, GetParam().Control);
  control->setFocus();
  QTest::keyClick(control, Qt::Key_F1);
  // HelpButton is the one case with NoTopic. There the contents open once and no topic does; for
  // the other controls it is the reverse.
  if (GetParam().Topic == NoTopic) {
    EXPECT_TRUE(services_.HelpTopics.empty());
    ASSERT_EQ(services_.HelpContents.size(), 1U);
    EXPECT_EQ(services_.HelpContents[0], ApplicationInfo::HelpFile());
    return;
  }
  EXPECT_TRUE(services_.HelpContents.empty());
  ASSERT_EQ(services_.HelpTopics.size(), 1U);
  EXPECT_EQ(services_.HelpTopics[0].first, ApplicationInfo::HelpFile());
  EXPECT_EQ(services_.HelpTopics[0].second, GetParam().Topic);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, FocusedTopic,
    testing::Values(TopicCase{"MsgBoxTxt", 600}, TopicCase{"ButtonSelect", 200},
                    TopicCase{"DefaultButton", 300}, TopicCase{"Modal", 400},
                    TopicCase{"DialogTitle", 500}, TopicCase{"FilePath", 700},
                    TopicCase{"HelpButton", NoTopic}, TopicCase{"HelpContext", 800},
                    TopicCase{"TestButton", 1020}, TopicCase{"CopyButton", 1010},
                    TopicCase{"CloseButton", 999}, TopicCase{"AboutButton", 999},
                    TopicCase{"IconSelection", 100}));

TEST_F(BuilderTest, EnterAndEscPressNoButton) {
  for (const char* button : {"CopyButton", "TestButton", "CloseButton"}) {
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      // The keys go straight to the button, so focus plays no part. A press of CopyButton would
      // show up in ClipboardTexts and one of TestButton in Messages.
      QCoreApplication::sendEvent(Child<QWidget>(form_, button), &press);
    }
  }
  EXPECT_TRUE(services_.Messages.empty());
  EXPECT_TRUE(services_.ClipboardTexts.empty());
  EXPECT_EQ(TestBuilder().Form(), form_);
}

TEST_F(BuilderTest, AltWithALetterTypesNothingInAnyTextBox) {
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
  // Joins the texts of the four boxes, so a letter is noticed even if it lands in a box other than
  // the focused one.
  const auto allText = [this] {
    const BuilderSettings settings = form_->ReadSettings();
    return settings.MessageText + "|" + settings.TitleText + "|" + settings.HelpFileText + "|" +
           settings.HelpContextText;
  };
  for (const char* name : {"MsgBoxTxt", "DialogTitle", "FilePath", "HelpContext"}) {
    QWidget* box = Child<QWidget>(form_, name);
    box->setFocus();
    const std::string before = allText();
    QTest::keyClick(box, Qt::Key_C, Qt::AltModifier);
    QTest::keyClick(box, Qt::Key_X, Qt::AltModifier);
    QTest::keyClick(box, Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(allText(), before) << name;
    // Plain letters still type.
    QTest::keyClick(box, Qt::Key_Q);
    // Without this, the comparison above would also pass for a box that receives no keys at all.
    EXPECT_NE(allText(), before) << name;
  }
  EXPECT_TRUE(services_.Messages.empty());
}

TEST_F(BuilderTest, EnterInTheMessageByKeyStartsANewLineAndPressesNoButton) {
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
  auto* box = Child<QPlainTextEdit>(form_, "MsgBoxTxt");
  box->setFocus();
  // The cursor of a newly filled text box stands at the start, and typing there would put the new
  // line before the message.
  box->moveCursor(QTextCursor::End);
  QTest::keyClick(box, Qt::Key_Return);
  QTest::keyClick(box, Qt::Key_B);
  // The text box itself separates lines with a bare line feed; the settings record holds a
  // carriage return and a line feed.
  EXPECT_EQ(form_->ReadSettings().MessageText, "Your Dialog Message here.\r\nb");
  EXPECT_TRUE(services_.Messages.empty());
  EXPECT_TRUE(services_.ClipboardTexts.empty());
}

TEST_F(BuilderTest, EnterInTheMessageStartsANewLineThatTheRecordHoldsAsCrLf) {
  auto* box = Child<QPlainTextEdit>(form_, "MsgBoxTxt");
  box->moveCursor(QTextCursor::End);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(box, &enter);
  // The inserted character comes from the event's text, so "a" has to be given besides the key
  // code. Return needs none, because the box recognises the key itself.
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QCoreApplication::sendEvent(box, &letter);
  EXPECT_EQ(form_->ReadSettings().MessageText, "Your Dialog Message here.\r\na");
}

TEST_F(BuilderTest, CloseUnloadsAndTheNextShowStartsAfreshCentred) {
  // Each input that ExpectInitialState() reads gets a different value first, so anything carried
  // over from the closed window fails there.
  SetMessage("Changed");
  SetText("DialogTitle", "T");
  SetText("FilePath", "f.hlp");
  SetText("HelpContext", "9");
  Choose(4, 5, 2, 1);
  form_->move(0, 0);
  Click("CloseButton");
  Unloaded();
  EXPECT_EQ(TestBuilder().Form(), nullptr);
  TestBuilder().Show({});
  // The old pointer belongs to the unloaded window, and ExpectInitialState() works through form_.
  form_ = TestBuilder().Form();
  ASSERT_NE(form_, nullptr);
  ExpectInitialState();
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  EXPECT_NEAR(form_->frameGeometry().x(), (screen.width() - form_->frameGeometry().width()) / 2.0,
              0.5);
  EXPECT_NEAR(form_->frameGeometry().y(), (screen.height() - form_->frameGeometry().height()) / 2.0,
              0.5);
}

TEST_F(BuilderTest, ShowingTheOpenBuilderOnlyActivatesIt) {
  // Off centre, so that centring the window again would change its position.
  form_->move(5, 6);
  TestBuilder().Show({});
  EXPECT_EQ(TestBuilder().Form(), form_);
  EXPECT_EQ(form_->pos(), QPoint(5, 6));
}

TEST_F(BuilderTest, TheBasicARequestAsksForAppliesFromThenOn) {
  TestBuilder().Show({Dialect::Vb6});
  Child<QPushButton>(form_, "CloseButton")->click();
  Unloaded();
  // This request names no Basic and loads a new window, so Vb6 can only come from the form object,
  // which outlives its windows.
  TestBuilder().Show({});
  EXPECT_EQ(TestBuilder().Language(), Dialect::Vb6);
  ASSERT_NE(TestBuilder().Form(), nullptr);
  // Here the window is already open, and the request still changes the Basic.
  TestBuilder().Show({Dialect::Vb4});
  EXPECT_EQ(TestBuilder().Language(), Dialect::Vb4);
}

// Uses builders of its own on the plain fixture, because the shared one is never destroyed. The
// first goes without having loaded a window and must not end the program.
TEST_F(FormsFixture, DestroyingTheFormObjectWithItsWindowLoadedEndsTheProgram) {
  { BuilderController unloaded; }
  EXPECT_EQ(services_.EndProgramCalls, 0);
  {
    BuilderController loaded;
    loaded.Show({});
    ASSERT_NE(loaded.Form(), nullptr);
  }
  // The fake only counts the call, so the test process goes on.
  EXPECT_EQ(services_.EndProgramCalls, 1);
}

}  // namespace
}  // namespace tarvix
