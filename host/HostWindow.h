#pragma once

#include <QDBusConnection>
#include <QMainWindow>

class QMenu;

namespace tarvix {

class AddInManager;
class HostApplication;
class HostedAddIns;
class HostMenuLine;

/// The reference host: a minimal development environment whose Add-Ins menu add-ins extend.
class HostWindow : public QMainWindow {
  Q_OBJECT

 public:
  /// `dialect` is what the host answers for its application's Dialect.
  explicit HostWindow(const QDBusConnection& connection,
                      const QString& dialect = QStringLiteral("vb4"));
  ~HostWindow() override;

  /// False when the host's objects could not be put on the bus.
  bool IsServing() const;

  /// Connects the add-ins whose value in VB.INI is "1".
  void ConnectSavedAddIns();

 private:
  void Show(HostMenuLine* line);
  void OpenManager();
  void ShowError(const QString& message);

  QDBusConnection connection_;
  QMenu* addInsMenu_;
  HostApplication* application_;
  HostedAddIns* addIns_;
  AddInManager* manager_ = nullptr;
};

}  // namespace tarvix
