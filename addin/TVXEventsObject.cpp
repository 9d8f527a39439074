/*
 * Puts the add-in's click handler on D-Bus, with its menu line served through the standard
 * property calls. AfterClick, Get, Set and GetAll each ask the peer first whether the caller is
 * admitted. Get and Set then check the names and go through the accessors, which convert between
 * object paths and menu line references.
 */
#include "TVXEventsObject.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <utility>

#include "OwnerPropertiesAdaptor.h"
#include "RemoteMenuLine.h"
#include "RemotePeer.h"
#include "TVXEvents.h"
#include "TVXEventsAdaptor.h"

namespace tarvix {

namespace {

constexpr char kInterface[] = "TarvixTool.TVXEvents";
constexpr char kMenuLineProperty[] = "TVXMenuLine";

}  // namespace

TVXEventsObject::TVXEventsObject(std::shared_ptr<TVXEvents> events,
                                 std::shared_ptr<const RemotePeer> peer, QObject* parent)
    : QObject(parent), events_(std::move(events)), peer_(std::move(peer)) {
  new TVXEventsAdaptor(this);
  new OwnerPropertiesAdaptor(this);
}

TVXEventsObject::~TVXEventsObject() = default;

QDBusObjectPath TVXEventsObject::TVXMenuLine() const {
  return RemoteMenuLine::PathOf(events_->TVXMenuLine());
}

// Makes no caller check of its own; Set calls it after checking the caller, the names and the
// type.
void TVXEventsObject::SetTVXMenuLine(const QDBusObjectPath& menuLine) {
  events_->SetTVXMenuLine(RemotePeer::Refer<RemoteMenuLine>(peer_, menuLine));
}

void TVXEventsObject::AfterClick() {
  if (peer_->AdmitsCaller(*this)) {
    events_->AfterClick();
  }
}

// An empty interface name is accepted, since D-Bus lets a property call leave it out. On false the
// error reply has been sent, so the caller just returns.
bool TVXEventsObject::IsOurProperty(const QString& interfaceName, const QString& propertyName) {
  if (!interfaceName.isEmpty() && interfaceName != QLatin1String(kInterface)) {
    sendErrorReply(QDBusError::UnknownInterface,
                   QStringLiteral("This object has no interface %1.").arg(interfaceName));
    return false;
  }
  if (propertyName != QLatin1String(kMenuLineProperty)) {
    sendErrorReply(QDBusError::UnknownProperty,
                   QStringLiteral("This object has no property %1.").arg(propertyName));
    return false;
  }
  return true;
}

QDBusVariant TVXEventsObject::Get(const QString& interfaceName, const QString& propertyName) {
  // The order matters: a caller that is not admitted must not draw a second error from
  // IsOurProperty.
  if (!peer_->AdmitsCaller(*this) || !IsOurProperty(interfaceName, propertyName)) {
    return {};
  }
  return QDBusVariant(QVariant::fromValue(TVXMenuLine()));
}

void TVXEventsObject::Set(const QString& interfaceName, const QString& propertyName,
                          const QDBusVariant& value) {
  if (!peer_->AdmitsCaller(*this) || !IsOurProperty(interfaceName, propertyName)) {
    return;
  }
  // The type must match exactly: a plain string holding "/a/b" is refused, not converted.
  if (value.variant().metaType() != QMetaType::fromType<QDBusObjectPath>()) {
    sendErrorReply(QDBusError::InvalidSignature,
                   QStringLiteral("TVXMenuLine takes an object path."));
    return;
  }
  SetTVXMenuLine(value.variant().value<QDBusObjectPath>());
}

QVariantMap TVXEventsObject::GetAll(const QString& interfaceName) {
  if (!peer_->AdmitsCaller(*this)) {
    return {};
  }
  // An unknown interface yields an empty map here, where Get and Set answer with an error.
  if (!interfaceName.isEmpty() && interfaceName != QLatin1String(kInterface)) {
    return {};
  }
  return {{QLatin1String(kMenuLineProperty), QVariant::fromValue(TVXMenuLine())}};
}

}  // namespace tarvix
