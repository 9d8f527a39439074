#pragma once

#include <QDBusConnection>
#include <QMainWindow>
#include <QString>
#include <optional>

class QMenu;

namespace tarvix {

class AddInManager;
class HostApplication;
class HostCodeEditor;
class HostedAddIns;
class HostMenuLine;

/// The reference host: a minimal development environment whose Add-Ins menu add-ins extend, with
/// one code window, which add-ins reach as the active code pane.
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

  /// Shows the module in the file at `path` (UTF-8) in the code window; otherwise the sentence
  /// that says why not, and the code window stays as it was.
  std::optional<QString> OpenModule(const QString& path);

  HostCodeEditor* CodeEditor() const { return editor_; }

 private:
  void Show(HostMenuLine* line);
  void OpenManager();
  void ShowError(const QString& message);

  QDBusConnection connection_;
  HostCodeEditor* editor_;
  QMenu* addInsMenu_;
  HostApplication* application_;
  HostedAddIns* addIns_;
  AddInManager* manager_ = nullptr;
};

}  // namespace tarvix
