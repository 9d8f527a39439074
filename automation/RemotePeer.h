#pragma once

#include <QDBusAbstractInterface>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "AddInLimits.h"
#include "BusAnswer.h"

class QDBusContext;

namespace tarvix {

class TVXEvents;

/// The host connection that owns one TVXClass object, as the add-in's calls to the host see it.
class RemotePeer {
 public:
  /// Exports the click handler on our connection and gives its object path.
  using HandlerExporter = std::function<QDBusObjectPath(const std::shared_ptr<TVXEvents>&)>;

  RemotePeer(const QDBusConnection& connection, QString name, HandlerExporter exportHandler);

  const QDBusConnection& Connection() const { return connection_; }
  const QString& Name() const { return name_; }
  QDBusObjectPath ExportHandler(const std::shared_ptr<TVXEvents>& handler) const;

  /// D-Bus has no null object path; "/" stands for the empty reference on both sides.
  static bool IsEmptyReference(const QDBusObjectPath& path);
  static QDBusObjectPath EmptyReference();

  /// Whether the call in `context` comes from this peer; otherwise it is answered with
  /// AccessDenied, because an instance and its handler belong to the connection that created it.
  bool AdmitsCaller(const QDBusContext& context) const;

  /// A `Remote` object at `path` on `peer`, or an empty reference for "/".
  template <class Remote>
  static std::shared_ptr<Remote> Refer(const std::shared_ptr<const RemotePeer>& peer,
                                       const QDBusObjectPath& path) {
    return IsEmptyReference(path) ? nullptr : std::make_shared<Remote>(peer, path);
  }

  /// A generated proxy for the peer's object at `path`. Valid until the next call of ProxyAt.
  template <class Proxy>
  Proxy& ProxyAt(const QDBusObjectPath& path) const {
    const QString key = QLatin1String(Proxy::staticInterfaceName()) + path.path();
    if (QDBusAbstractInterface* cached = Cached(key)) {
      return static_cast<Proxy&>(*cached);
    }
    auto proxy = std::make_unique<Proxy>(name_, path.path(), connection_);
    proxy->setTimeout(BusLibraryTimeoutMs());
    return static_cast<Proxy&>(Keep(key, std::move(proxy)));
  }

  /// The bus library's own limit for a call to the host. Our own precise limit ends the wait
  /// first; this one only tidies up.
  static int BusLibraryTimeoutMs() { return 2 * AddInLimits::HostCallTimeoutMs(); }

  /// Awaits the host's answer within the add-in's limit; a failure throws CallError with the
  /// host's own error.
  static BusAnswer Answer(const QDBusPendingCall& call);

  /// Reads `property` of `interface` from the peer's object at `path`, a QDBusVariant once it
  /// has come. Generated proxies read properties only by blocking, so the call is made by hand;
  /// and without a proxy, Qt does not watch the peer's name for it.
  QDBusPendingCall GetProperty(const QDBusObjectPath& path, const QString& interface,
                               const QString& property) const;

  /// The value of a property that GetProperty has read and the peer has answered; a value not of
  /// `type` fails the step with `sentence`, since the host gave something else than it was asked.
  static QVariant PropertyValue(const QDBusPendingCall& answered, QMetaType type,
                                const char* sentence);

 private:
  QDBusAbstractInterface* Cached(const QString& key) const;
  QDBusAbstractInterface& Keep(const QString& key,
                               std::unique_ptr<QDBusAbstractInterface> proxy) const;

  QDBusConnection connection_;
  QString name_;
  HandlerExporter exportHandler_;
  // Qt makes every proxy watch its peer's name, which costs two trips to the bus; so proxies are
  // kept, most recently used first, for the objects that each ConnectAddIn asks for again.
  mutable std::vector<std::pair<QString, std::unique_ptr<QDBusAbstractInterface>>> proxies_;
};

}  // namespace tarvix
