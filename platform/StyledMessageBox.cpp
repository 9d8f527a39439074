#include "StyledMessageBox.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <algorithm>

#include "StyleTables.h"
#include "WindowOwner.h"
#include "X11Desktop.h"

namespace tarvix {
namespace {

// The parts of a style number, as Windows decodes it.
constexpr int kButtonSetMask = 0x000F;
constexpr int kIconMask = 0x00F0;
constexpr int kDefaultButtonMask = 0x0F00;
constexpr int kSystemModal = 0x1000;

// A set that Windows does not know shows OK alone, as the first set does.
std::vector<int> ButtonsOfSet(int buttonSet) {
  const auto sets = ButtonSetOptions();
  const auto set = std::ranges::find(sets, buttonSet, &StyleOption::ItemNumber);
  std::vector<int> numbers;
  for (WindowsButton button : (set == sets.end() ? sets.front() : *set).Buttons) {
    numbers.push_back(static_cast<int>(button));
  }
  return numbers;
}

QString ButtonText(int button) {
  const std::string_view caption = AnswerOf(static_cast<WindowsButton>(button)).Caption;
  return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

QMessageBox::Icon IconOfStyle(int style) {
  const auto icons = IconOptions();
  const auto row = std::ranges::find(icons, style & kIconMask, &IconOption::Value);
  switch (row == icons.end() ? BoxIcon::None : row->Icon) {
    case BoxIcon::Critical:
      return QMessageBox::Critical;
    case BoxIcon::Question:
      return QMessageBox::Question;
    case BoxIcon::Exclamation:
      return QMessageBox::Warning;
    case BoxIcon::Information:
      return QMessageBox::Information;
    case BoxIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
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
    : owner_(owner), windowsButtons_(ButtonsOfSet(style & kButtonSetMask)) {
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
    const auto kind = static_cast<WindowsButton>(windowsButton);
    if (kind == WindowsButton::Cancel ||
        (kind == WindowsButton::Ok && windowsButtons_.size() == 1)) {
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
  // Before the dialog's own handling, which centres it on its transient parent.
  WindowOwner::Hint(this, owner_);
  QMessageBox::showEvent(event);
  X11Desktop::MarkAsFixedDialog(this);
}

int StyledMessageBox::ExecWindowsButton() {
  exec();
  return WindowsNumberOf(clickedButton());
}

}  // namespace tarvix
