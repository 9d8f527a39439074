#include "StyledMessageBox.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <array>

#include "X11Desktop.h"

namespace tarvix {
namespace {

enum WindowsButton { kOk = 1, kCancel, kAbort, kRetry, kIgnore, kYes, kNo };

constexpr int kButtonSetMask = 0x000F;
constexpr int kIconMask = 0x00F0;
constexpr int kDefaultButtonMask = 0x0F00;
constexpr int kSystemModal = 0x1000;

std::vector<int> ButtonsOfSet(int buttonSet) {
  switch (buttonSet) {
    case 1:
      return {kOk, kCancel};
    case 2:
      return {kAbort, kRetry, kIgnore};
    case 3:
      return {kYes, kNo, kCancel};
    case 4:
      return {kYes, kNo};
    case 5:
      return {kRetry, kCancel};
    default:
      return {kOk};
  }
}

QString ButtonText(int button) {
  switch (button) {
    case kCancel:
      return QStringLiteral("Cancel");
    case kAbort:
      return QStringLiteral("&Abort");
    case kRetry:
      return QStringLiteral("&Retry");
    case kIgnore:
      return QStringLiteral("&Ignore");
    case kYes:
      return QStringLiteral("&Yes");
    case kNo:
      return QStringLiteral("&No");
    default:
      return QStringLiteral("OK");
  }
}

QMessageBox::Icon IconOfStyle(int style) {
  switch (style & kIconMask) {
    case 16:
      return QMessageBox::Critical;
    case 32:
      return QMessageBox::Question;
    case 48:
      return QMessageBox::Warning;
    case 64:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// What a screen reader says for the icon.
QString IconName(int style) {
  switch (style & kIconMask) {
    case 16:
      return QStringLiteral("Critical");
    case 32:
      return QStringLiteral("Question");
    case 48:
      return QStringLiteral("Exclamation");
    case 64:
      return QStringLiteral("Information");
    default:
      return QStringLiteral("No icon");
  }
}

}  // namespace

StyledMessageBox::StyledMessageBox(QWidget* owner, const QString& message, int style,
                                   const QString& title)
    : QMessageBox(owner), windowsButtons_(ButtonsOfSet(style & kButtonSetMask)) {
  setText(message);
  setTextFormat(Qt::PlainText);
  setWindowTitle(title);
  setIcon(IconOfStyle(style));
  if (auto* icon = findChild<QWidget*>(QStringLiteral("qt_msgboxex_icon_label"))) {
    icon->setAccessibleName(IconName(style));
  }
  // One role for every button: the button box keeps the order of adding within a role, so the
  // desktop's layout rules cannot move Cancel or No to another place.
  for (int windowsButton : windowsButtons_) {
    QPushButton* button = addButton(ButtonText(windowsButton), QMessageBox::ActionRole);
    buttons_.push_back(button);
    if (windowsButton == kCancel || (windowsButton == kOk && windowsButtons_.size() == 1)) {
      setEscapeButton(button);
    }
  }
  // Windows centres the row of buttons under the message.
  if (auto* buttonBox = findChild<QDialogButtonBox*>()) {
    buttonBox->setCenterButtons(true);
  }
  const std::size_t defaultIndex = static_cast<std::size_t>((style & kDefaultButtonMask) >> 8);
  setDefaultButton(
      static_cast<QPushButton*>(buttons_[defaultIndex < buttons_.size() ? defaultIndex : 0]));
  if (owner != nullptr) {
    setWindowModality(Qt::WindowModal);
  }
  if ((style & kSystemModal) != 0) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
  }
  // Qt puts the program's name in the caption of a window without a title; Windows leaves the
  // caption of an untitled box empty.
  if (title.isEmpty()) {
    X11Desktop::ClearCaption(this);
  }
}

int StyledMessageBox::WindowsNumberOf(const QAbstractButton* button) const {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i] == button) {
      return windowsButtons_[i];
    }
  }
  return 0;
}

void StyledMessageBox::showEvent(QShowEvent* event) {
  QMessageBox::showEvent(event);
  X11Desktop::MarkAsFixedDialog(this);
}

int StyledMessageBox::ExecWindowsButton() {
  exec();
  return WindowsNumberOf(clickedButton());
}

}  // namespace tarvix
