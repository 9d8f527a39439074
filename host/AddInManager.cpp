#include "AddInManager.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tarvix {

AddInManager::AddInManager(QWidget* parent) : QDialog(parent), list_(new QListWidget(this)) {
  setWindowTitle(tr("Add-In Manager"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Available Add-Ins:"), this));
  layout->addWidget(list_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemChanged, this, &AddInManager::ItemChanged);
}

void AddInManager::List(const QStringList& progIds, const QStringList& connected) {
  const QSignalBlocker quiet(list_);
  list_->clear();
  for (const QString& progId : progIds) {
    auto* item = new QListWidgetItem(progId, list_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(connected.contains(progId) ? Qt::Checked : Qt::Unchecked);
  }
}

void AddInManager::ShowConnected(const QString& progId, bool connected) {
  const QSignalBlocker quiet(list_);
  for (QListWidgetItem* item : list_->findItems(progId, Qt::MatchExactly)) {
    item->setCheckState(connected ? Qt::Checked : Qt::Unchecked);
    item->setFlags(item->flags() | Qt::ItemIsEnabled);
  }
}

void AddInManager::ItemChanged(QListWidgetItem* item) {
  // Until the add-in has answered, its box cannot be switched again.
  const QSignalBlocker quiet(list_);
  item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
  emit SwitchRequested(item->text(), item->checkState() == Qt::Checked);
}

}  // namespace tarvix
