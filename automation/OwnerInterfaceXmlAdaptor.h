#pragma once

#include <QDBusAbstractAdaptor>
#include <QString>

namespace tarvix {

class OwnedBusObject;

/// The standard introspection interface of an object that belongs to one client, served before
/// Qt's own answer so that the object can refuse foreign callers. It adds nothing to the text.
class OwnerInterfaceXmlAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Introspectable")
  Q_CLASSINFO("D-Bus Introspection", "")

 public:
  explicit OwnerInterfaceXmlAdaptor(OwnedBusObject* parent);

 public slots:
  QString Introspect();

 private:
  OwnedBusObject* object_;
};

}  // namespace tarvix
