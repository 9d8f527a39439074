#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class QDBusVariant;

namespace tarvix {

class RemotePeer;

/// An object on the bus that belongs to one client connection, the peer: a TVXClass object or
/// its click handler. Every call from another connection is refused, the standard property and
/// introspection calls included, which Qt would otherwise answer for anybody.
class OwnedBusObject : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  OwnedBusObject(std::shared_ptr<const RemotePeer> peer, QObject* parent);
  ~OwnedBusObject() override;

  const std::shared_ptr<const RemotePeer>& Peer() const { return peer_; }

  /// Whether the call in progress comes from the peer; if not, it is refused with AccessDenied.
  bool AdmitsCaller();

  // org.freedesktop.DBus.Properties
  QDBusVariant Get(const QString& interfaceName, const QString& propertyName);
  void Set(const QString& interfaceName, const QString& propertyName, const QDBusVariant& value);
  QVariantMap GetAll(const QString& interfaceName);

  // org.freedesktop.DBus.Introspectable
  QString Introspect();

 protected:
  /// The object's own interface, the one its properties belong to.
  virtual QString InterfaceName() const = 0;
  virtual QVariantMap Properties() const { return {}; }
  /// Assigns one of Properties(); a wrong value is answered with an error reply. An object whose
  /// properties can all be set overrides it; here every property is read-only.
  virtual void SetProperty(const QString& name, const QDBusVariant& value);
  /// The names of the objects below this one on the bus.
  virtual QStringList ChildNodes() const { return {}; }

 private:
  bool IsOurInterface(const QString& interfaceName);

  std::shared_ptr<const RemotePeer> peer_;
};

}  // namespace tarvix
