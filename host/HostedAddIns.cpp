#include "HostedAddIns.h"

#include "AddInsSection.h"
#include "HostedAddIn.h"

namespace tarvix {

namespace {

const QString kOn = QStringLiteral("1");
const QString kOff = QStringLiteral("0");

}  // namespace

HostedAddIns::HostedAddIns(const QDBusConnection& connection, QObject* parent)
    : QObject(parent), connection_(connection) {}

QStringList HostedAddIns::Listed() {
  return AddInsSection::Keys();
}

QStringList HostedAddIns::Connected() const {
  QStringList connected;
  for (const HostedAddIn* addIn : addIns_) {
    if (addIn->IsConnected()) {
      connected.append(addIn->ProgId());
    }
  }
  return connected;
}

HostedAddIn* HostedAddIns::AddIn(const QString& progId) {
  HostedAddIn*& addIn = addIns_[progId];
  if (!addIn) {
    addIn = new HostedAddIn(connection_, progId, this);
    HostedAddIn* created = addIn;
    connect(created, &HostedAddIn::Connected, this, [this, created] { Settled(created); });
    connect(created, &HostedAddIn::Disconnected, this, [this, created] { Settled(created); });
    connect(created, &HostedAddIn::Failed, this, [this, created](const QString& message) {
      emit Failed(created->ProgId(), message);
      // A failed connect ends without Connected or Disconnected.
      if (!created->IsConnected() && switchedOn_.value(created->ProgId(), false)) {
        switchedOn_.remove(created->ProgId());
        emit StateChanged(created->ProgId(), false);
      }
    });
  }
  return addIn;
}

void HostedAddIns::Settled(HostedAddIn* addIn) {
  const QString& progId = addIn->ProgId();
  const auto switched = switchedOn_.find(progId);
  if (switched != switchedOn_.end()) {
    if (switched.value() == addIn->IsConnected()) {
      AddInsSection::Write(progId, addIn->IsConnected() ? kOn : kOff);
    }
    switchedOn_.erase(switched);
  }
  emit StateChanged(progId, addIn->IsConnected());
  if (ending_ > 0 && !addIn->IsConnected() && --ending_ == 0) {
    emit AllDisconnected();
  }
}

void HostedAddIns::ConnectSaved() {
  for (const QString& progId : AddInsSection::Keys()) {
    if (AddInsSection::Value(progId) == kOn) {
      AddIn(progId)->Connect();
    }
  }
}

void HostedAddIns::Switch(const QString& progId, bool on) {
  if (switchedOn_.contains(progId)) {
    return;  // the add-in has yet to answer the last switch
  }
  HostedAddIn* addIn = AddIn(progId);
  if (addIn->IsConnected() == on) {
    emit StateChanged(progId, on);
    return;
  }
  switchedOn_.insert(progId, on);
  if (on) {
    addIn->Connect();
  } else {
    addIn->Disconnect();
  }
}

void HostedAddIns::DisconnectAll() {
  const QStringList connected = Connected();
  ending_ = static_cast<int>(connected.size());
  if (ending_ == 0) {
    emit AllDisconnected();
    return;
  }
  for (const QString& progId : connected) {
    addIns_.value(progId)->Disconnect();
  }
}

}  // namespace tarvix
