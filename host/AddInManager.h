#pragma once

#include <QDialog>

class QListWidget;
class QListWidgetItem;

namespace tarvix {

/// "Add-In Manager": the add-ins of VB.INI, each with a check box that connects or disconnects it.
class AddInManager : public QDialog {
  Q_OBJECT

 public:
  explicit AddInManager(QWidget* parent);

  /// Lists `progIds`, checking those in `connected`.
  void List(const QStringList& progIds, const QStringList& connected);
  /// Shows the state the add-in is really in, after a switch that worked or failed.
  void ShowConnected(const QString& progId, bool connected);

 signals:
  void SwitchRequested(const QString& progId, bool on);

 private:
  void ItemChanged(QListWidgetItem* item);

  QListWidget* list_;
};

}  // namespace tarvix
