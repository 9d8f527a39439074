#pragma once

#include <QDialog>
#include <QList>

#include "AddInDescription.h"

class QTreeView;

namespace tarvix {

/// "Add-In Manager": the listed add-ins by name, comment and identifier, each with a check box
/// that connects or disconnects it. It opens centred on its parent, fits on the parent's screen
/// whatever the count of add-ins, since its list scrolls, and is worked by keys alone: Space
/// switches the add-in that has the focus, Enter and Esc close.
class AddInManager : public QDialog {
  Q_OBJECT

 public:
  explicit AddInManager(QWidget* parent);
  ~AddInManager() override;

  /// Lists `addIns`, checking those whose identifier is in `connected`.
  void List(const QList<AddInDescription>& addIns, const QStringList& connected);
  /// Shows the state the add-in is really in, after a switch that worked or failed.
  void ShowConnected(const QString& progId, bool connected);

 signals:
  void SwitchRequested(const QString& progId, bool on);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Rows;

  QTreeView* list_;
  Rows* rows_;
};

}  // namespace tarvix
