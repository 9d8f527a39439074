/*
 * Holds what the wrappers share about one client: its connection, its bus name, the way to export
 * a handler and a short list of proxies. Wrappers send a request, await it through Answer and read
 * property results with PropertyValue. In the other direction, AdmitsCaller compares the sender of
 * an incoming call with the stored name.
 */
#include "RemotePeer.h"

#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <algorithm>
#include <utility>

#include "CallError.h"

namespace tarvix {

namespace {

// The application object, the menu and its collection (items are called without a proxy), and
// the code pane and its module, which each click and each Copy use again, with room to spare.
constexpr std::size_t kKeptProxies = 8;

}  // namespace

RemotePeer::RemotePeer(const QDBusConnection& connection, QString name,
                       HandlerExporter exportHandler)
    : connection_(connection), name_(std::move(name)), exportHandler_(std::move(exportHandler)) {}

QDBusObjectPath RemotePeer::ExportHandler(const std::shared_ptr<TVXEvents>& handler) const {
  return exportHandler_(handler);
}

bool RemotePeer::AdmitsCaller(const QDBusContext& context) const {
  // A call from within the process has no sender and passes. For a received message service() is
  // the sender's unique name, such as :1.42, so name_ must hold that form and not a well-known
  // name.
  if (!context.calledFromDBus() || context.message().service() == name_) {
    return true;
  }
  context.sendErrorReply(QDBusError::AccessDenied,
                         QStringLiteral("Only the connection that created this add-in object may "
                                        "use it."));
  return false;
}

QDBusAbstractInterface* RemotePeer::Cached(const QString& key) const {
  const auto found = std::find_if(proxies_.begin(), proxies_.end(),
                                  [&](const auto& entry) { return entry.first == key; });
  if (found == proxies_.end()) {
    return nullptr;
  }
  // Moves the hit to the front and keeps the order of the rest: A, B, C with a hit on C becomes C,
  // A, B. The least recently used proxy is therefore at the back.
  std::rotate(proxies_.begin(), found, found + 1);
  return proxies_.front().second.get();
}

// Does not look for an existing entry, so callers should try Cached with the same key first.
QDBusAbstractInterface& RemotePeer::Keep(const QString& key,
                                         std::unique_ptr<QDBusAbstractInterface> proxy) const {
  if (proxies_.size() == kKeptProxies) {
    // Dropping a proxy waits for Qt's bus thread; later, the caller need not wait for that.
    proxies_.back().second.release()->deleteLater();
    // The pointer was released above, so this removes an empty entry and does not delete the proxy
    // a second time.
    proxies_.pop_back();
  }
  proxies_.emplace(proxies_.begin(), key, std::move(proxy));
  return *proxies_.front().second;
}

bool RemotePeer::IsEmptyReference(const QDBusObjectPath& path) {
  return path.path().isEmpty() || path.path() == QLatin1String("/");
}

// D-Bus has no empty object path, so "/" stands for no object.
QDBusObjectPath RemotePeer::EmptyReference() {
  return QDBusObjectPath(QStringLiteral("/"));
}

QDBusPendingCall RemotePeer::GetProperty(const QDBusObjectPath& path, const QString& interface,
                                         const QString& property) const {
  QDBusMessage get = QDBusMessage::createMethodCall(
      name_, path.path(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << interface << property;
  return connection_.asyncCall(get, BusLibraryTimeoutMs());
}

BusAnswer RemotePeer::Answer(const QDBusPendingCall& call) {
  return BusAnswer(call, AddInLimits::HostCallTimeoutMs(),
                   "The development environment did not answer the add-in in time.");
}

QVariant RemotePeer::PropertyValue(const QDBusPendingCall& answered, QMetaType type,
                                   const char* sentence) {
  const QVariant value = QDBusPendingReply<QDBusVariant>(answered).value().variant();
  // The types must match exactly, with no conversion. An error reply holds no value, so its
  // invalid variant fails here too.
  if (value.metaType() != type) {
    throw CallError(QDBusError::errorString(QDBusError::InvalidSignature).toStdString(), sentence);
  }
  return value;
}

}  // namespace tarvix
