/*
 * Builds a small fixed-size confirmation window from a table of controls; its OK button closes it.
 * The constructor does the filling, while the tie to the owner and the dialog mark are applied
 * again at each show, one before and one after the base class's handler. The owner is held through
 * a QPointer, so it may be destroyed first and then reads as null.
 */
#include "CopyForm.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "FormAccessibility.h"
#include "FormGeometry.h"
#include "FormTable.h"
#include "WindowOwner.h"
#include "X11Desktop.h"

namespace tarvix {
namespace {

constexpr int kClientWidth = 2565;
constexpr int kClientHeight = 1410;

using enum ControlKind;

constexpr ControlRow kControls[] = {
    {"Image1", Image, nullptr, 180, 240, 480, 480, nullptr, NoTabIndex, NoTopic},
    {"Label1", Label, nullptr, 780, 360, 1575, 255, "Copied to Clipboard.", 0, NoTopic},
    {"Command1", CommandButton, nullptr, 840, 900, 975, 435, "OK", 1, NoTopic},
};

consteval std::size_t Row(std::string_view name) {
  return RowNamed(kControls, name);
}

}  // namespace

CopyForm::CopyForm(const QWidget* owner) : owner_(owner) {
  FormAccessibility::Install();
  setObjectName(QStringLiteral("Copy"));
  setWindowTitle(QStringLiteral("Copy"));
  // CustomizeWindowHint drops the default title bar set, so only what is listed is asked for: a
  // system menu and a close button, but no minimise or maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  QIcon smiley;
  smiley.addFile(QStringLiteral(":/tarvix/pictures/Smiley32.xpm"));
  smiley.addFile(QStringLiteral(":/tarvix/pictures/Smiley16.xpm"));
  setWindowIcon(smiley);
  setFont(FormDefaultFont());
  setFixedSize(TwipsSize(kClientWidth, kClientHeight));
  const FormControls controls = BuildControls(this, kControls);
  auto* image = ControlAt<QLabel>(controls, Row("Image1"));
  image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Fills Image1, whose 480 twips are 32 pixels at 96 dots per inch.
  image->setPixmap(smiley.pixmap(QSize(32, 32)));
  // The smiley only decorates the confirmation; it is named so a screen reader can say so.
  image->setAccessibleName(QStringLiteral("Smiley"));
  auto* ok = ControlAt<QPushButton>(controls, Row("Command1"));
  connect(ok, &QPushButton::clicked, this, &QWidget::close);
  X11Desktop::KeepOutOfTaskBar(this);
  FormLoad();
  ok->setFocus();
}

void CopyForm::showEvent(QShowEvent* event) {
  WindowOwner::Hint(this, owner_);
  QWidget::showEvent(event);
  X11Desktop::MarkAsFixedDialog(this);
}

void CopyForm::FormLoad() {
  CentreOnPrimaryScreen(this);
}

}  // namespace tarvix
