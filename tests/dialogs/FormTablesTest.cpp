/*
 * Checks the three loaded forms against tables of their controls: place, parent, caption, tab
 * index, help topic and stacking order. Each parameterised test shows the form through its
 * FormHandle, finds the controls by object name and compares them with the rows, or measures what
 * is drawn, from font metrics or a grabbed image. The tables' row order is itself data, because an
 * earlier row must lie in front of a later one with the same parent. The last two tests follow the
 * keyboard focus instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <string>
#include <vector>

#include "AboutForm.h"
#include "ApplicationInfo.h"
#include "FakeServices.h"
#include "FormGeometry.h"
#include "FormHandle.h"
#include "FormTable.h"
#include "TestBuilder.h"

namespace tarvix {
namespace {

// One control as the form defines it. The names are Qt object names, by which the tests find the
// control and its parent.
struct Row {
  const char* Name;
  const char* Container;
  // In twips, counted from the container's corner and not the form's, so they can be negative.
  int Left, Top, Width, Height;
  // Null means that the caption is not compared; an empty string means that it must be empty.
  const char* Caption;
  int TabIndex;
  int Topic;
};

// The tab index of a control that has none. The control has to carry it as -1, since a property
// that was never set would read as 0.
constexpr int kNone = -1;

// The forms as they are defined, front to back, in twips.
const std::vector<Row> kBuilderRows{
    {"HelpButton", "Tarvix", 5340, 3780, 1035, 375, "Help", 12, 0},
    {"AboutButton", "Tarvix", 4080, 3780, 1035, 375, "About", 17, 999},
    {"CloseButton", "Tarvix", 2820, 3780, 1035, 375, "Close", 16, 999},
    {"CopyButton", "Tarvix", 300, 3780, 1035, 375, "Copy", 15, 1010},
    {"TestButton", "Tarvix", 1560, 3780, 1035, 375, "Test", 14, 1020},
    {"HelpContext", "Tarvix", 5940, 2040, 675, 315, "0", 13, 800},
    {"FilePath", "Tarvix", 1020, 2040, 4035, 315, "", 9, 700},
    {"DialogTitle", "Tarvix", 1200, 1560, 5415, 315, "Dialog", 7, 500},
    {"Modal", "Tarvix", 4200, 1020, 2115, 315, nullptr, 3, 400},
    {"DefaultButton", "Tarvix", 4200, 600, 2115, 315, nullptr, 2, 300},
    {"ButtonSelect", "Tarvix", 4200, 180, 2115, 315, nullptr, 1, 200},
    {"MsgBoxTxt", "Tarvix", 120, 2520, 6495, 1095, "Your Dialog Message here.", 0, 600},
    {"Frame1", "Tarvix", 360, 0, 2055, 1395, "Icon", 18, 100},
    {"IconSelection", "Frame1", 180, 960, 1695, 255, nullptr, 19, 100},
    {"CurrentIcon", "Frame1", 780, 300, 540, 540, nullptr, kNone, 100},
    {"Frame2", "Tarvix", 120, 3600, 6495, 675, "", 20, 0},
    {"Label6", "Tarvix", 5280, 2100, 630, 195, "Context :", 11, 800},
    {"Label5", "Tarvix", 240, 1620, 885, 195, "Dialog Title :", 10, 500},
    {"Label4", "Tarvix", 240, 2100, 705, 195, "Help File :", 8, 700},
    {"Label3", "Tarvix", 2760, 1080, 1335, 195, "Modal Selection :", 6, 400},
    {"Label2", "Tarvix", 2760, 660, 1335, 195, "Default Selection :", 5, 300},
    {"Label1", "Tarvix", 2760, 240, 1335, 195, "Button Selection :", 4, 200},
};

const std::vector<Row> kCopyRows{
    {"Image1", "Copy", 180, 240, 480, 480, nullptr, kNone, 0},
    {"Label1", "Copy", 780, 360, 1575, 255, "Copied to Clipboard.", 0, 0},
    {"Command1", "Copy", 840, 900, 975, 435, "OK", 1, 0},
};

// The About box shows the address and version this build was configured with.
const std::string kContactText = TARVIX_CONTACT_EMAIL;
// kAboutRows keeps the c_str() pointers of this string and the one above, so both have to be
// defined before it and stay unchanged while the tests run.
const std::string kVersionText = AboutVersionCaption(ApplicationInfo::Version()).toStdString();

const std::vector<Row> kAboutRows{
    {"Command1", "About", 1800, 2580, 1095, 435, "OK", 0, 0},
    {"Frame1", "About", 0, -60, 4755, 2475, "", kNone, 0},
    {"Frame2", "Frame1", 960, 900, 2835, 1395, "", kNone, 0},
    {"Label1", "Frame2", -120, 180, 3135, 375, "Ombrel", kNone, 0},
    {"Label2", "Frame2", -120, 480, 3135, 255, kContactText.c_str(), kNone, 0},
    {"VersionText", "Frame2", -120, 780, 3135, 255, kVersionText.c_str(), kNone, 0},
    {"Label5", "Frame2", -120, 1080, 3135, 255, "Copyright \u00a9 2026 Ombrel", kNone, 0},
    {"Label3", "Frame1", 480, 360, 3900, 435, "Tarvix Tool", kNone, 0},
    {"Frame3", "About", 0, 2400, 4755, 735, "", kNone, 0},
};

// A control of any other kind gives an empty text, which is why rows can leave their caption out
// of the comparison.
QString CaptionOf(const QWidget* control) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
    return button->text();
  }
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    return label->text();
  }
  if (const auto* frame = qobject_cast<const QGroupBox*>(control)) {
    return frame->title();
  }
  if (const auto* line = qobject_cast<const QLineEdit*>(control)) {
    return line->text();
  }
  if (const auto* box = qobject_cast<const QPlainTextEdit*>(control)) {
    return box->toPlainText();
  }
  return {};
}

// The client size is in twips like the rows, and Rows points at a table that lasts for the whole
// program.
struct FormCase {
  // FormCaseName reads this member by its name to label the tests.
  FormHandle Form;
  const std::vector<Row>* Rows;
  int ClientWidth;
  int ClientHeight;

  friend void PrintTo(const FormCase& c, std::ostream* os) { PrintTo(c.Form, os); }
};

// FormsFixture already is a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second testing::Test base.
class FormTableTest : public FormsFixture, public testing::WithParamInterface<FormCase> {
 protected:
  QWidget* Loaded() { return GetParam().Form.ShowAndGet(); }
};

TEST_P(FormTableTest, EveryControlSitsWhereTheTableSays) {
  QWidget* form = Loaded();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->size(), TwipsSize(GetParam().ClientWidth, GetParam().ClientHeight));
  for (const Row& row : *GetParam().Rows) {
    SCOPED_TRACE(row.Name);
    auto* control = Child<QWidget>(form, row.Name);
    ASSERT_NE(control, nullptr);
    // geometry() counts from the parent, so the comparison below holds only if the parent is the
    // row's container.
    EXPECT_EQ(control->parentWidget()->objectName().toStdString(), row.Container);
    EXPECT_EQ(control->geometry(), TwipsRect(row.Left, row.Top, row.Width, row.Height));
    if (row.Caption != nullptr) {
      EXPECT_EQ(CaptionOf(control).toStdString(), row.Caption);
    }
    EXPECT_EQ(control->property("tabIndex").toInt(), row.TabIndex);
    EXPECT_EQ(control->property("helpTopic").toInt(), row.Topic);
  }
}

// The order matters where controls overlap: Frame2 covers 3600 to 4275 from top to bottom and the
// builder's buttons 3780 to 4155, so a frame in front would cover them.
TEST_P(FormTableTest, EarlierRowsLieInFront) {
  QWidget* form = Loaded();
  const std::vector<Row>& rows = *GetParam().Rows;
  for (std::size_t front = 0; front < rows.size(); ++front) {
    for (std::size_t back = front + 1; back < rows.size(); ++back) {
      auto* a = Child<QWidget>(form, rows[front].Name);
      auto* b = Child<QWidget>(form, rows[back].Name);
      // Stacking is defined among siblings only; for controls with different parents their
      // containers decide.
      if (a->parent() != b->parent()) {
        continue;
      }
      // Qt paints children in list order, so the one in front has the higher index.
      const QObjectList& siblings = a->parent()->children();
      EXPECT_GT(siblings.indexOf(a), siblings.indexOf(b))
          << rows[front].Name << " should lie in front of " << rows[back].Name;
    }
  }
}

TEST_P(FormTableTest, NoCaptionIsClipped) {
  QWidget* form = Loaded();
  for (const Row& row : *GetParam().Rows) {
    auto* label = qobject_cast<QLabel*>(Child<QWidget>(form, row.Name));
    // A label that shows a picture has no text to measure.
    if (label == nullptr || label->pixmap().toImage().width() > 0) {
      continue;
    }
    SCOPED_TRACE(row.Name);
    // Where the label draws its text, in the coordinates of its container.
    const QRect drawn = label->fontMetrics()
                            .boundingRect(label->contentsRect(),
                                          static_cast<int>(label->alignment()), label->text())
                            .translated(label->pos());
    QWidget* container = label->parentWidget();
    // Starts as the label's own area and shrinks to the part that its frame leaves visible. In the
    // About box Label1 runs from pixel -8 to 201 of Frame2, which is 189 wide, so both of its ends
    // are cut off.
    QRect visible = label->geometry();
    if (auto* frame = qobject_cast<QGroupBox*>(container)) {
      // A label wider than its frame is clipped at the frame's edges, so its text has to lie
      // inside the frame's inner edges.
      QStyleOptionGroupBox option;
      option.initFrom(frame);
      // initFrom fills in the general fields only, so the line width is set by hand; it also
      // serves as the inset that leaves out the border itself.
      option.lineWidth = 1;
      visible &=
          frame->style()
              ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, frame)
              .adjusted(option.lineWidth, option.lineWidth, -option.lineWidth, -option.lineWidth);
    }
    EXPECT_TRUE(visible.contains(drawn))
        << "text " << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height()
        << " in " << visible.x() << "," << visible.y() << " " << visible.width() << "x"
        << visible.height();
  }
}

TEST_P(FormTableTest, ALabelShowsNoBackgroundPastItsText) {
  QWidget* form = Loaded();
  // The whole form is grabbed, not the label alone, so that a label's pixels can be compared with
  // those of whatever lies beside it.
  const QImage shot = form->grab().toImage();
  for (const Row& row : *GetParam().Rows) {
    auto* label = qobject_cast<QLabel*>(Child<QWidget>(form, row.Name));
    if (label == nullptr || label->text().isEmpty()) {
      continue;
    }
    const QRect drawn = label->fontMetrics().boundingRect(
        label->contentsRect(), static_cast<int>(label->alignment()), label->text());
    // The label's rectangle in the form's coordinates, which are those of the image, whereas drawn
    // counts from the label's corner.
    const QRect box = QRect(label->mapTo(form, QPoint(0, 0)), label->size());
    // Past the end of the text, the label looks like what lies around it.
    const int y = box.top() + drawn.center().y();
    const int pastText = box.left() + drawn.right() + 4;
    // The text reaches almost to the label's right edge, so no bare part of the label is left to
    // compare.
    if (pastText >= box.right() - 1) {
      continue;
    }
    // QRect's right() is the last column inside, so this is the first pixel outside the label, in
    // the row through the middle of its text.
    const QPoint beyond(box.right() + 1, y);
    if (!form->rect().contains(beyond)) {
      continue;
    }
    EXPECT_EQ(shot.pixel(QPoint(box.right() - 1, y)), shot.pixel(beyond)) << row.Name;
  }
}

// A frame's caption sits on the frame's top border, which it breaks, as on a form in Windows.
TEST_P(FormTableTest, AFramesCaptionSitsOnItsTopBorder) {
  QWidget* form = Loaded();
  for (QGroupBox* frame : form->findChildren<QGroupBox*>()) {
    if (frame->title().isEmpty()) {
      continue;
    }
    SCOPED_TRACE(frame->objectName().toStdString());
    const QImage shot = frame->grab().toImage();
    // The frames are also saved at eight times their size for a person to look at; save does not
    // create the directory.
    QDir().mkpath(TARVIX_SCREENSHOT_DIR "/frames-8x");
    EXPECT_TRUE(shot.scaled(shot.size() * 8)
                    .save(QStringLiteral(TARVIX_SCREENSHOT_DIR "/frames-8x/%1-%2.png")
                              .arg(form->objectName(), frame->objectName())));
    const QRgb background = frame->palette().color(QPalette::Window).rgb();
    // The text's ink is near black, the etched line grey and white; the caption lies within a
    // line's height of the top, above what the frame holds.
    constexpr int kInk = 100;
    // The bounds start inside out, so that the first dark pixel sets them all. If there is none,
    // textTop stays below textBottom in the image, and the assertion after the loops catches it.
    int textTop = shot.height(), textBottom = -1, textLeft = shot.width();
    for (int y = 0; y <= frame->fontMetrics().height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        if (qGray(shot.pixel(x, y)) < kInk) {
          textTop = std::min(textTop, y);
          textBottom = std::max(textBottom, y);
          textLeft = std::min(textLeft, x);
        }
      }
    }
    ASSERT_LE(textTop, textBottom) << "no caption drawn";
    // The top border, looked for right of the caption.
    const int right = shot.width() - 4;
    int border = 0;
    // Goes down from the top edge to the first row that is not background. If there is none,
    // border ends at the image's height and the check against textBottom fails.
    while (border < shot.height() && shot.pixel(right, border) == background) {
      ++border;
    }
    // The border has to run strictly between the caption's first and last rows, neither above nor
    // beneath the text.
    EXPECT_GT(border, textTop) << "the caption's text spans rows " << textTop << " to "
                               << textBottom;
    EXPECT_LT(border, textBottom) << "the caption's text spans rows " << textTop << " to "
                                  << textBottom;
    // The border starts at the frame's left and stops short of the caption.
    EXPECT_NE(shot.pixel(1, border), background);
    // One background pixel in the border's row, left of the first ink, is enough to prove the gap.
    bool broken = false;
    for (int x = 1; x < textLeft; ++x) {
      broken = broken || shot.pixel(x, border) == background;
    }
    EXPECT_TRUE(broken);
  }
}

TEST_P(FormTableTest, EveryFormAsksForTheSameFaceWhateverItsControlsRequest) {
  QWidget* form = Loaded();
  // QFontInfo names the font that was really found and not the one asked for, so both sides are
  // compared after font matching.
  const QString face = QFontInfo(FormDefaultFont()).family();
  for (QWidget* control : form->findChildren<QWidget*>()) {
    EXPECT_EQ(QFontInfo(control->font()).family(), face) << control->objectName().toStdString();
  }
}

TEST_P(FormTableTest, EveryListEntryFitsItsBox) {
  QWidget* form = Loaded();
  for (QComboBox* list : form->findChildren<QComboBox*>()) {
    QStyleOptionComboBox option;
    option.initFrom(list);
    // The edit field leaves out the arrow and the borders, so this is the width that an entry's
    // text really has.
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, list);
    for (int entry = 0; entry < list->count(); ++entry) {
      EXPECT_LE(list->fontMetrics().horizontalAdvance(list->itemText(entry)), field.width())
          << list->itemText(entry).toStdString();
    }
  }
}

// At 15 twips to the pixel the client areas are 451 by 286, 171 by 94 and 318 by 211 pixels.
INSTANTIATE_TEST_SUITE_P(Forms, FormTableTest,
                         testing::Values(FormCase{kBuilderForm, &kBuilderRows, 6765, 4290},
                                         FormCase{kCopyForm, &kCopyRows, 2565, 1410},
                                         FormCase{kAboutForm, &kAboutRows, 4770, 3165}),
                         FormCaseName<FormCase>);

TEST_F(FormsFixture, FocusMovesInTabIndexOrderAndStartsAtTheMessage) {
  TestBuilder().Show({});
  TarvixForm* form = TestBuilder().Form();
  // The builder's rows sorted by tab index: 0, 1, 2, 3, 7, 9, 12 to 17 and 19. The numbers in
  // between belong to labels and frames, which take no focus. MsgBoxTxt comes again at the end to
  // show that the order wraps round.
  const std::vector<std::string> expected{
      "MsgBoxTxt",   "ButtonSelect", "DefaultButton", "Modal",      "DialogTitle",
      "FilePath",    "HelpButton",   "HelpContext",   "TestButton", "CopyButton",
      "CloseButton", "AboutButton",  "IconSelection", "MsgBoxTxt"};
  EXPECT_EQ(form->focusWidget(), Child<QWidget>(form, "MsgBoxTxt"));
  std::vector<std::string> order{"MsgBoxTxt"};
  QWidget* current = Child<QWidget>(form, "MsgBoxTxt");
  while (order.size() < expected.size()) {
    current = current->nextInFocusChain();
    // The focus chain links every widget of the window, including labels, frames and the inner
    // parts of controls, so those that Tab would pass over are left out here.
    if ((current->focusPolicy() & Qt::TabFocus) != 0 && current->window() == form &&
        current->isVisibleTo(form)) {
      order.push_back(current->objectName().toStdString());
    }
  }
  EXPECT_EQ(order, expected);
}

// On the Copy form just the starting focus is checked; on About every other widget must also
// refuse the focus.
TEST_F(FormsFixture, OnlyTheOkButtonsTakeTheFocus) {
  Forms::ShowCopy(nullptr);
  Forms::ShowAbout();
  EXPECT_EQ(Forms::Copy()->focusWidget(), Child<QWidget>(Forms::Copy(), "Command1"));
  EXPECT_EQ(Forms::About()->focusWidget(), Child<QWidget>(Forms::About(), "Command1"));
  for (QWidget* control : Forms::About()->findChildren<QWidget*>()) {
    if (control->objectName() != "Command1") {
      EXPECT_EQ(control->focusPolicy(), Qt::NoFocus) << control->objectName().toStdString();
    }
  }
}

}  // namespace
}  // namespace tarvix
