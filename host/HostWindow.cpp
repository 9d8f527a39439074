#include "HostWindow.h"

#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>

#include "AddInManager.h"
#include "AddInsSection.h"
#include "HostApplication.h"
#include "HostedAddIn.h"

namespace tarvix {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

}  // namespace

HostWindow::HostWindow(const QDBusConnection& connection) : connection_(connection) {
  setWindowTitle(tr("Tarvix Host"));
  // A code window to paste what add-ins put on the clipboard.
  setCentralWidget(new QPlainTextEdit(this));
  resize(kWidth, kHeight);

  QMenu* addIns = menuBar()->addMenu(tr("&Add-Ins"));
  addIns->addAction(tr("Add-In &Manager..."), this, &HostWindow::OpenManager);
  addIns->addSeparator();
  application_ = new HostApplication(connection_, addIns);
  application_->setParent(this);
  connect(application_, &HostApplication::AddInFailed, this, &HostWindow::ShowError);
}

HostWindow::~HostWindow() = default;

bool HostWindow::IsServing() const {
  return application_->IsServing();
}

HostedAddIn* HostWindow::AddIn(const QString& progId) {
  HostedAddIn*& addIn = addIns_[progId];
  if (!addIn) {
    addIn = new HostedAddIn(connection_, progId, this);
    connect(addIn, &HostedAddIn::Connected, this, [this, addIn] {
      AddInsSection::Write(addIn->ProgId(), QStringLiteral("1"));
      if (manager_) {
        manager_->ShowConnected(addIn->ProgId(), true);
      }
    });
    connect(addIn, &HostedAddIn::Disconnected, this, [this, addIn] {
      AddInsSection::Write(addIn->ProgId(), QStringLiteral("0"));
      if (manager_) {
        manager_->ShowConnected(addIn->ProgId(), false);
      }
    });
    connect(addIn, &HostedAddIn::Failed, this, [this, addIn](const QString& message) {
      if (manager_) {
        manager_->ShowConnected(addIn->ProgId(), addIn->IsConnected());
      }
      ShowError(message);
    });
  }
  return addIn;
}

void HostWindow::ConnectSavedAddIns() {
  for (const QString& progId : AddInsSection::Keys()) {
    if (AddInsSection::Value(progId) == QLatin1String("1")) {
      AddIn(progId)->Connect();
    }
  }
}

void HostWindow::OpenManager() {
  if (!manager_) {
    manager_ = new AddInManager(this);
    connect(manager_, &AddInManager::SwitchRequested, this, &HostWindow::Switch);
  }
  QStringList connected;
  for (const HostedAddIn* addIn : std::as_const(addIns_)) {
    if (addIn->IsConnected()) {
      connected.append(addIn->ProgId());
    }
  }
  manager_->List(AddInsSection::Keys(), connected);
  manager_->show();
  manager_->raise();
  manager_->activateWindow();
}

void HostWindow::Switch(const QString& progId, bool on) {
  HostedAddIn* addIn = AddIn(progId);
  if (on) {
    addIn->Connect();
  } else {
    addIn->Disconnect();
  }
}

void HostWindow::ShowError(const QString& message) {
  QMessageBox::critical(this, windowTitle(), message);
}

}  // namespace tarvix
