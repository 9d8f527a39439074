/*
 * Keeps one HostedAddIn per identifier and turns their signals into VB.INI entries, state reports
 * and the end of shutdown. Switch records what the user wants in switchedOn_ and starts the call;
 * the answer comes back through Settled, or through NotConnected when a connect fails.
 * DisconnectAll fills ending_, and each add-in leaves it through Ended until AllDisconnected can
 * be sent.
 */
#include "HostedAddIns.h"

#include <QHash>

#include "AddInsSection.h"
#include "HostedAddIn.h"

namespace tarvix {

namespace {

const QString kOn = QStringLiteral("1");
const QString kOff = QStringLiteral("0");

}  // namespace

HostedAddIns::HostedAddIns(const QDBusConnection& connection, QObject* parent)
    : QObject(parent), connection_(connection) {}

QList<AddInDescription> HostedAddIns::Listed() {
  const QList<AddInDescription> descriptions = AddInDescription::ReadAll();
  // VB.INI's keys match whatever their case, as the profile functions read them.
  QHash<QString, const AddInDescription*> unlisted;
  for (const AddInDescription& description : descriptions) {
    // The hash points into descriptions, which is const and outlives it here, so the pointers stay
    // valid.
    unlisted.insert(description.progId.toCaseFolded(), &description);
  }
  QList<AddInDescription> listed;
  const auto add = [&listed](const QString& progId, const AddInDescription* description) {
    const bool named = description && !description->name.isEmpty();
    listed.append({progId, named ? description->name : progId,
                   description ? description->comment : QString()});
  };
  for (const QString& key : AddInsSection::Keys()) {
    // take also removes the entry, so what stays in unlisted is what VB.INI does not name. For a
    // key without a description it gives null, and add then shows the key itself.
    add(key, unlisted.take(key.toCaseFolded()));
  }
  for (const AddInDescription& description : descriptions) {
    if (unlisted.contains(description.progId.toCaseFolded())) {
      add(description.progId, &description);
    }
  }
  return listed;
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
  // A reference to the map's own slot: a missing identifier gets a null entry, which the
  // assignment below fills.
  HostedAddIn*& addIn = addIns_[progId];
  if (!addIn) {
    addIn = new HostedAddIn(connection_, progId, this);
    HostedAddIn* created = addIn;
    connect(created, &HostedAddIn::Connected, this, [this, created] { Settled(created); });
    connect(created, &HostedAddIn::Disconnected, this, [this, created] { Settled(created); });
    connect(created, &HostedAddIn::Failed, this,
            [this, created](const QString& message) { emit Failed(created->ProgId(), message); });
    connect(created, &HostedAddIn::NotConnected, this, [this, created] {
      // A failed connect leaves VB.INI untouched. Dropping the pending entry lets the user switch
      // again, and the state is reported only if a user's switch was waiting, not for a connect
      // from ConnectSaved.
      if (switchedOn_.remove(created->ProgId()) > 0) {
        emit StateChanged(created->ProgId(), false);
      }
      Ended(created);
    });
  }
  return addIn;
}

void HostedAddIns::Settled(HostedAddIn* addIn) {
  const QString& progId = addIn->ProgId();
  const auto switched = switchedOn_.find(progId);
  if (switched != switchedOn_.end()) {
    // Written only when the outcome is what the user asked for: a switch to true that ends
    // connected writes "1", a switch to false that ends disconnected writes "0". An add-in that
    // leaves the bus unasked has no entry here, so its value stays and it is connected again at
    // the next start.
    if (switched.value() == addIn->IsConnected()) {
      AddInsSection::Write(progId, addIn->IsConnected() ? kOn : kOff);
    }
    switchedOn_.erase(switched);
  }
  emit StateChanged(progId, addIn->IsConnected());
  if (ending_.contains(addIn) && addIn->IsConnected()) {
    addIn->Disconnect();  // a connect that came in as the host ended
  } else {
    Ended(addIn);
  }
}

void HostedAddIns::Ended(HostedAddIn* addIn) {
  // Outside shutdown ending_ is empty and remove returns false, so ordinary disconnects do not
  // emit AllDisconnected.
  if (ending_.remove(addIn) && ending_.isEmpty()) {
    emit AllDisconnected();
  }
}

void HostedAddIns::ConnectSaved() {
  for (const AddInDescription& description : AddInDescription::ReadAll()) {
    AddInsSection::Register(description.progId);
  }
  for (const QString& progId : AddInsSection::KeysWith(kOn)) {
    AddIn(progId)->Connect();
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
  // Recorded before the call, because Settled and the NotConnected handler look for it. An add-in
  // still connecting since the start counts as off here: Connect then does nothing, and the
  // connect under way settles this switch.
  switchedOn_.insert(progId, on);
  if (on) {
    addIn->Connect();
  } else {
    addIn->Disconnect();
  }
}

void HostedAddIns::DisconnectAll() {
  for (HostedAddIn* addIn : addIns_) {
    // IsConnected is false while a connect is under way, so IsSwitching is needed to wait for that
    // one too.
    if (addIn->IsConnected() || addIn->IsSwitching()) {
      ending_.insert(addIn);
    }
  }
  if (ending_.isEmpty()) {
    emit AllDisconnected();
    return;
  }
  // Over a copy, since each add-in leaves the set as it answers.
  for (HostedAddIn* addIn : QSet<HostedAddIn*>(ending_)) {
    addIn->Disconnect();  // nothing yet for one that is being switched: its answer decides
  }
}

}  // namespace tarvix
