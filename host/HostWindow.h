#pragma once

#include <QDBusConnection>
#include <QMainWindow>
#include <QMap>

namespace tarvix {

class AddInManager;
class HostApplication;
class HostedAddIn;

/// The reference host: a minimal development environment whose Add-Ins menu add-ins extend.
class HostWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit HostWindow(const QDBusConnection& connection);
  ~HostWindow() override;

  /// False when the host's objects could not be put on the bus.
  bool IsServing() const;

  /// Connects the add-ins whose value in VB.INI is "1".
  void ConnectSavedAddIns();

 private:
  HostedAddIn* AddIn(const QString& progId);
  void OpenManager();
  void Switch(const QString& progId, bool on);
  void ShowError(const QString& message);

  QDBusConnection connection_;
  HostApplication* application_;
  AddInManager* manager_ = nullptr;
  QMap<QString, HostedAddIn*> addIns_;
};

}  // namespace tarvix
