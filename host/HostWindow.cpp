#include "HostWindow.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStringDecoder>

#include "AddInManager.h"
#include "HostApplication.h"
#include "HostCodeEditor.h"
#include "HostMenuItems.h"
#include "HostMenuLine.h"
#include "HostedAddIns.h"

namespace tarvix {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

}  // namespace

HostWindow::HostWindow(const QDBusConnection& connection, const QString& dialect)
    : connection_(connection), editor_(new HostCodeEditor(this)) {
  setWindowTitle(tr("Tarvix Host"));
  setCentralWidget(editor_);
  resize(kWidth, kHeight);

  addInsMenu_ = menuBar()->addMenu(tr("&Add-Ins"));
  addInsMenu_->addAction(tr("Add-In &Manager..."), this, &HostWindow::OpenManager);
  addInsMenu_->addSeparator();
  application_ = new HostApplication(connection_, dialect, editor_);
  application_->setParent(this);
  connect(application_, &HostApplication::AddInFailed, this, &HostWindow::ShowError);
  connect(application_->Items(), &HostMenuItems::LineAdded, this, &HostWindow::Show);

  addIns_ = new HostedAddIns(connection_, this);
  connect(addIns_, &HostedAddIns::StateChanged, this, [this](const QString& progId, bool on) {
    if (manager_) {
      manager_->ShowConnected(progId, on);
    }
  });
  connect(addIns_, &HostedAddIns::Failed, this,
          [this](const QString&, const QString& message) { ShowError(message); });
}

HostWindow::~HostWindow() = default;

bool HostWindow::IsServing() const {
  return application_->IsServing();
}

void HostWindow::Show(HostMenuLine* line) {
  // Owned by the line, so that the item leaves the menu with it.
  auto* action = new QAction(line->Caption(), line);
  addInsMenu_->addAction(action);
  connect(action, &QAction::triggered, line, &HostMenuLine::Click);
}

void HostWindow::ConnectSavedAddIns() {
  addIns_->ConnectSaved();
}

std::optional<QString> HostWindow::OpenModule(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return tr("The module %1 cannot be read: %2.").arg(path, file.errorString());
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    return tr("The module %1 cannot be read: %2.").arg(path, file.errorString());
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString code = utf8.decode(bytes);
  if (utf8.hasError()) {
    return tr("The module %1 is not UTF-8 text.").arg(path);
  }
  editor_->setPlainText(code);
  setWindowTitle(tr("%1 - Tarvix Host").arg(QFileInfo(path).fileName()));
  return std::nullopt;
}

void HostWindow::OpenManager() {
  if (!manager_) {
    manager_ = new AddInManager(this);
    connect(manager_, &AddInManager::SwitchRequested, addIns_, &HostedAddIns::Switch);
  }
  manager_->List(HostedAddIns::Listed(), addIns_->Connected());
  manager_->show();
  manager_->raise();
  manager_->activateWindow();
}

void HostWindow::ShowError(const QString& message) {
  QMessageBox::critical(this, windowTitle(), message);
}

}  // namespace tarvix
