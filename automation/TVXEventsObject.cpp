#include "TVXEventsObject.h"

#include <QDBusError>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <utility>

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
    : OwnedBusObject(std::move(peer), parent), events_(std::move(events)) {
  new TVXEventsAdaptor(this);
}

TVXEventsObject::~TVXEventsObject() = default;

QDBusObjectPath TVXEventsObject::TVXMenuLine() const {
  return RemoteMenuLine::PathOf(events_->TVXMenuLine());
}

void TVXEventsObject::SetTVXMenuLine(const QDBusObjectPath& menuLine) {
  events_->SetTVXMenuLine(RemotePeer::Refer<RemoteMenuLine>(Peer(), menuLine));
}

void TVXEventsObject::AfterClick() {
  if (!AdmitsCaller()) {
    return;
  }
  // The host has its answer before the click asks it for its code pane, so that it reads the
  // answer first and a round trip of its menu never waits for the question.
  if (calledFromDBus()) {
    setDelayedReply(true);
    connection().send(message().createReply());
  }
  events_->AfterClick();
}

QString TVXEventsObject::InterfaceName() const {
  return QLatin1String(kInterface);
}

QVariantMap TVXEventsObject::Properties() const {
  return {{QLatin1String(kMenuLineProperty), QVariant::fromValue(TVXMenuLine())}};
}

void TVXEventsObject::SetProperty(const QString& /*name*/, const QDBusVariant& value) {
  if (value.variant().metaType() != QMetaType::fromType<QDBusObjectPath>()) {
    sendErrorReply(QDBusError::InvalidSignature,
                   QStringLiteral("TVXMenuLine takes an object path."));
    return;
  }
  SetTVXMenuLine(value.variant().value<QDBusObjectPath>());
}

}  // namespace tarvix
