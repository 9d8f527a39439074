#include "AddInManager.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <QTreeView>
#include <QVBoxLayout>
#include <functional>
#include <utility>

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

// The listed add-ins as the view asks for them, row by row, so that thousands of them cost no
// more than their list. A box that the user switches shows the state asked for, and cannot be
// switched again, until the add-in has answered.
class AddInManager::Rows : public QAbstractTableModel {
 public:
  Rows(QStringList titles, std::function<void(const QString&, bool)> switched, QObject* parent)
      : QAbstractTableModel(parent), titles_(std::move(titles)), switched_(std::move(switched)) {}

  void Reset(QList<AddInDescription> addIns, const QStringList& connected) {
    beginResetModel();
    addIns_ = std::move(addIns);
    connected_ = QSet<QString>(connected.begin(), connected.end());
    waiting_.clear();
    rows_.clear();
    rows_.reserve(addIns_.size());
    for (qsizetype row = 0; row < addIns_.size(); ++row) {
      rows_.insert(addIns_[row].progId, static_cast<int>(row));
    }
    endResetModel();
  }

  void Settle(const QString& progId, bool connected) {
    const int row = rows_.value(progId, -1);
    if (row < 0) {
      return;
    }
    waiting_.remove(progId);
    if (connected) {
      connected_.insert(progId);
    } else {
      connected_.remove(progId);
    }
    ChangedRow(row);
  }

  void Toggle(int row) {
    const bool on = !connected_.contains(addIns_[row].progId);
    setData(index(row, kName), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  }

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(addIns_.size());
  }

  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : kColumns;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    const AddInDescription& addIn = addIns_[index.row()];
    switch (role) {
      case Qt::DisplayRole:
        return index.column() == kName      ? addIn.name
               : index.column() == kComment ? addIn.comment
                                            : addIn.progId;
      case Qt::ToolTipRole:
        return index.column() == kComment ? QVariant(addIn.comment) : QVariant();
      case Qt::CheckStateRole:
        if (index.column() == kName) {
          return connected_.contains(addIn.progId) ? Qt::Checked : Qt::Unchecked;
        }
        return {};
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
      return titles_.value(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags flags = Qt::ItemIsSelectable;
    if (index.column() == kName) {
      flags |= Qt::ItemIsUserCheckable;
    }
    if (!waiting_.contains(addIns_[index.row()].progId)) {
      flags |= Qt::ItemIsEnabled;
    }
    return flags;
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    const QString& progId = addIns_[index.row()].progId;
    if (role != Qt::CheckStateRole || index.column() != kName || waiting_.contains(progId)) {
      return false;
    }
    const bool on = value.toInt() == Qt::Checked;
    waiting_.insert(progId);
    if (on) {
      connected_.insert(progId);
    } else {
      connected_.remove(progId);
    }
    ChangedRow(index.row());
    switched_(progId, on);
    return true;
  }

 private:
  void ChangedRow(int row) { emit dataChanged(index(row, 0), index(row, kColumns - 1)); }

  QStringList titles_;
  std::function<void(const QString&, bool)> switched_;
  QList<AddInDescription> addIns_;
  QHash<QString, int> rows_;  // by identifier
  QSet<QString> connected_;
  QSet<QString> waiting_;  // switched, without the add-in's answer yet
};

AddInManager::AddInManager(QWidget* parent)
    : QDialog(parent),
      list_(new QTreeView(this)),
      rows_(new Rows(
          {tr("Name"), tr("Comment"), tr("Identifier")},
          [this](const QString& progId, bool on) { emit SwitchRequested(progId, on); }, this)) {
  setWindowTitle(tr("Add-In Manager"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(tr("&Available Add-Ins:"), this);
  label->setBuddy(list_);
  layout->addWidget(label);
  list_->setModel(rows_);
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
  // Closed, it keeps no rows: thousands of them are memory worth having back, and the next
  // opening lists the add-ins afresh.
  connect(this, &QDialog::finished, this, [this] { rows_->Reset({}, {}); });

  const QScreen* screen = parent ? parent->screen() : this->screen();
  resize(QSize(kWidth, kHeight)
             .boundedTo(screen->availableGeometry().size().shrunkBy(
                 QMargins(kScreenMargin, kScreenMargin, kScreenMargin, kScreenMargin))));
}

AddInManager::~AddInManager() = default;

void AddInManager::List(const QList<AddInDescription>& addIns, const QStringList& connected) {
  rows_->Reset(addIns, connected);
  list_->setCurrentIndex(rows_->index(0, kName));
  list_->setFocus();
}

void AddInManager::ShowConnected(const QString& progId, bool connected) {
  rows_->Settle(progId, connected);
}

bool AddInManager::eventFilter(QObject* watched, QEvent* event) {
  // Space switches the focused add-in in any column, not only where its check box is, which is
  // all that the view would do.
  if (watched == list_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
      static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
    if (const QModelIndex current = list_->currentIndex(); current.isValid()) {
      rows_->Toggle(current.row());
    }
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace tarvix
