#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QVariantMap>

namespace tarvix {

class TVXEventsObject;

/// The standard property interface of a click handler. Qt answers property calls itself, where
/// no QDBusContext tells who calls; an adaptor for the interface is served before that, so the
/// handler can refuse foreign callers. Its members are the standard ones, which introspection
/// lists already, so it adds nothing there.
class OwnerPropertiesAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
  Q_CLASSINFO("D-Bus Introspection", "")

 public:
  explicit OwnerPropertiesAdaptor(TVXEventsObject* parent);

 public slots:
  QDBusVariant Get(const QString& interfaceName, const QString& propertyName);
  void Set(const QString& interfaceName, const QString& propertyName, const QDBusVariant& value);
  QVariantMap GetAll(const QString& interfaceName);

 private:
  TVXEventsObject* handler_;
};

}  // namespace tarvix
