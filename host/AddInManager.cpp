#include "AddInManager.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvix {

namespace {

enum Column { kName, kComment, kIdentifier, kColumns };

// Room for some fifteen add-ins, with a comment of a line each, before the list scrolls.
constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr int kNameWidth = 160;
constexpr int kIdentifierWidth = 180;
// What a window manager's frame and a panel may take of the screen around the dialog.
constexpr int kScreenMargin = 64;

}  // namespace

AddInManager::AddInManager(QWidget* parent) : QDialog(parent), list_(new QTreeWidget(this)) {
  setWindowTitle(tr("Add-In Manager"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(tr("&Available Add-Ins:"), this);
  label->setBuddy(list_);
  layout->addWidget(label);
  list_->setColumnCount(kColumns);
  list_->setHeaderLabels({tr("Name"), tr("Comment"), tr("Identifier")});
  list_->setRootIsDecorated(false);
  list_->setAllColumnsShowFocus(true);
  // Thousands of rows: every row as tall as the first, and no column measured over all of them.
  list_->setUniformRowHeights(true);
  QHeaderView* header = list_->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(kComment, QHeaderView::Stretch);
  header->resizeSection(kName, kNameWidth);
  header->resizeSection(kIdentifier, kIdentifierWidth);
  list_->installEventFilter(this);
  layout->addWidget(list_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QTreeWidget::itemChanged, this, &AddInManager::ItemChanged);

  const QScreen* screen = parent ? parent->screen() : this->screen();
  resize(QSize(kWidth, kHeight)
             .boundedTo(screen->availableGeometry().size().shrunkBy(
                 QMargins(kScreenMargin, kScreenMargin, kScreenMargin, kScreenMargin))));
}

void AddInManager::List(const QList<AddInDescription>& addIns, const QStringList& connected) {
  const QSignalBlocker quiet(list_);
  list_->clear();
  items_.clear();
  items_.reserve(addIns.size());
  QList<QTreeWidgetItem*> items;
  items.reserve(addIns.size());
  for (const AddInDescription& addIn : addIns) {
    auto* item = new QTreeWidgetItem({addIn.name, addIn.comment, addIn.progId});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(kName, connected.contains(addIn.progId) ? Qt::Checked : Qt::Unchecked);
    item->setToolTip(kComment, addIn.comment);
    items.append(item);
    items_.insert(addIn.progId, item);
  }
  // At once, so that the view lays out its rows once and not once for each.
  list_->addTopLevelItems(items);
  list_->setCurrentItem(list_->topLevelItem(0));
  list_->setFocus();
}

void AddInManager::ShowConnected(const QString& progId, bool connected) {
  const QSignalBlocker quiet(list_);
  if (QTreeWidgetItem* item = items_.value(progId)) {
    item->setCheckState(kName, connected ? Qt::Checked : Qt::Unchecked);
    item->setFlags(item->flags() | Qt::ItemIsEnabled);
  }
}

bool AddInManager::eventFilter(QObject* watched, QEvent* event) {
  // Space switches the focused add-in in any column, not only where its check box is, which is
  // all that the view would do.
  if (watched == list_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
      static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
    QTreeWidgetItem* item = list_->currentItem();
    if (item && item->flags().testFlag(Qt::ItemIsEnabled)) {
      item->setCheckState(kName,
                          item->checkState(kName) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void AddInManager::ItemChanged(QTreeWidgetItem* item, int column) {
  if (column != kName) {
    return;
  }
  // Until the add-in has answered, its box cannot be switched again.
  const QSignalBlocker quiet(list_);
  item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
  emit SwitchRequested(item->text(kIdentifier), item->checkState(kName) == Qt::Checked);
}

}  // namespace tarvix
