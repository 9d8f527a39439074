#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QVariantMap>

namespace tarvix {

class OwnedBusObject;

/// The standard property interface of an object that belongs to one client. Qt answers property
/// calls itself, where no QDBusContext tells who calls; an adaptor for the interface is served
/// before that, so the object can refuse foreign callers. Its members are the standard ones,
/// which introspection lists already, so it adds nothing there.
class OwnerPropertiesAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
  Q_CLASSINFO("D-Bus Introspection", "")

 public:
  explicit OwnerPropertiesAdaptor(OwnedBusObject* parent);

 public slots:
  QDBusVariant Get(const QString& interfaceName, const QString& propertyName);
  void Set(const QString& interfaceName, const QString& propertyName, const QDBusVariant& value);
  QVariantMap GetAll(const QString& interfaceName);

 private:
  OwnedBusObject* object_;
};

}  // namespace tarvix
