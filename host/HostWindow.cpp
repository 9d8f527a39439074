/*
 * Builds the host's main window and joins the bus objects to what the user sees. Items added over
 * the bus arrive through LineAdded and become menu actions, whose clicks go back to their line.
 * The manager dialog sends its switches to HostedAddIns, whose StateChanged brings the outcome
 * back to the dialog, while failures from either side end in ShowError.
 */
#include "HostWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>

#include "AddInManager.h"
#include "HostApplication.h"
#include "HostMenuItems.h"
#include "HostMenuLine.h"
#include "HostedAddIns.h"

namespace tarvix {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

}  // namespace

HostWindow::HostWindow(const QDBusConnection& connection, const QString& dialect)
    : connection_(connection) {
  setWindowTitle(tr("Tarvix Host"));
  // A code window to paste what add-ins put on the clipboard.
  setCentralWidget(new QPlainTextEdit(this));
  resize(kWidth, kHeight);

  addInsMenu_ = menuBar()->addMenu(tr("&Add-Ins"));
  addInsMenu_->addAction(tr("Add-In &Manager..."), this, &HostWindow::OpenManager);
  addInsMenu_->addSeparator();
  application_ = new HostApplication(connection_, dialect);
  application_->setParent(this);
  connect(application_, &HostApplication::AddInFailed, this, &HostWindow::ShowError);
  // The menu must exist by now, since Show appends to it.
  connect(application_->Items(), &HostMenuItems::LineAdded, this, &HostWindow::Show);

  addIns_ = new HostedAddIns(connection_, this);
  connect(addIns_, &HostedAddIns::StateChanged, this, [this](const QString& progId, bool on) {
    // The manager is null until the user first opens it; states that change before then are picked
    // up by List in OpenManager.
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

void HostWindow::OpenManager() {
  // Created once and then reused, so SwitchRequested is connected a single time and one switch
  // does not arrive twice.
  if (!manager_) {
    manager_ = new AddInManager(this);
    connect(manager_, &AddInManager::SwitchRequested, addIns_, &HostedAddIns::Switch);
  }
  // Filled again at each opening, since VB.INI, the descriptions and the connections may have
  // changed since the last one.
  manager_->List(HostedAddIns::Listed(), addIns_->Connected());
  manager_->show();
  manager_->raise();
  manager_->activateWindow();
}

void HostWindow::ShowError(const QString& message) {
  // The box blocks this call but runs its own event loop, so bus calls are still served while it
  // is open.
  QMessageBox::critical(this, windowTitle(), message);
}

}  // namespace tarvix
