/*
 * Answers the standard property and introspection calls for an object that serves a single
 * connection. The two adaptors made in the constructor receive these calls from Qt and hand them
 * to the methods here, which check the caller first, then the interface name, then the property
 * name. A subclass supplies the interface name, the property map and the child names. A refusal is
 * sent as an error reply on the spot, and Qt then ignores whatever the method returns, so the
 * empty values returned after it never reach the client.
 */
#include "OwnedBusObject.h"

#include <QDBusAbstractAdaptor>
#include <QDBusError>
#include <QDBusVariant>
#include <QMetaClassInfo>
#include <utility>

#include "OwnerInterfaceXmlAdaptor.h"
#include "OwnerPropertiesAdaptor.h"
#include "RemotePeer.h"

namespace tarvix {

namespace {

// Leaves the node element open; Introspect closes it after the interfaces and children.
constexpr char kIntrospectionHeader[] =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
    "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n";

// The standard interfaces that every object on the bus answers.
constexpr char kStandardInterfaces[] =
    "  <interface name=\"org.freedesktop.DBus.Properties\">\n"
    "    <method name=\"Get\">\n"
    "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"property_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"value\" type=\"v\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"Set\">\n"
    "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"property_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"value\" type=\"v\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <method name=\"GetAll\">\n"
    "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"values\" type=\"a{sv}\" direction=\"out\"/>\n"
    "      <annotation name=\"org.qtproject.QtDBus.QtTypeName.Out0\" value=\"QVariantMap\"/>\n"
    "    </method>\n"
    "    <signal name=\"PropertiesChanged\">\n"
    "      <arg name=\"interface_name\" type=\"s\" direction=\"out\"/>\n"
    "      <arg name=\"changed_properties\" type=\"a{sv}\" direction=\"out\"/>\n"
    "      <annotation name=\"org.qtproject.QtDBus.QtTypeName.Out1\" value=\"QVariantMap\"/>\n"
    "      <arg name=\"invalidated_properties\" type=\"as\" direction=\"out\"/>\n"
    "    </signal>\n"
    "  </interface>\n"
    "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
    "    <method name=\"Introspect\">\n"
    "      <arg name=\"xml_data\" type=\"s\" direction=\"out\"/>\n"
    "    </method>\n"
    "  </interface>\n"
    "  <interface name=\"org.freedesktop.DBus.Peer\">\n"
    "    <method name=\"Ping\"/>\n"
    "    <method name=\"GetMachineId\">\n"
    "      <arg name=\"machine_uuid\" type=\"s\" direction=\"out\"/>\n"
    "    </method>\n"
    "  </interface>\n";

}  // namespace

OwnedBusObject::OwnedBusObject(std::shared_ptr<const RemotePeer> peer, QObject* parent)
    : QObject(parent), peer_(std::move(peer)) {
  // Both adaptors become children of this object, which deletes them, so no pointer to them is
  // kept.
  new OwnerPropertiesAdaptor(this);
  new OwnerInterfaceXmlAdaptor(this);
}

OwnedBusObject::~OwnedBusObject() = default;

// On false the error reply has already been sent, so callers must return without sending another.
bool OwnedBusObject::AdmitsCaller() {
  return peer_->AdmitsCaller(*this);
}

// D-Bus lets a caller leave the interface name empty, which here means the object's own interface.
// Like AdmitsCaller, this sends the error itself before it returns false.
bool OwnedBusObject::IsOurInterface(const QString& interfaceName) {
  if (interfaceName.isEmpty() || interfaceName == InterfaceName()) {
    return true;
  }
  sendErrorReply(QDBusError::UnknownInterface,
                 QStringLiteral("This object has no interface %1.").arg(interfaceName));
  return false;
}

QDBusVariant OwnedBusObject::Get(const QString& interfaceName, const QString& propertyName) {
  // The order matters: a foreign connection is refused before any name is looked at, and the short
  // circuit keeps a call from getting two error replies.
  if (!AdmitsCaller() || !IsOurInterface(interfaceName)) {
    return {};
  }
  // Properties() returns a new map at each call, so one copy is held here; find() and end() on two
  // separate calls would give iterators of different maps.
  const QVariantMap properties = Properties();
  const auto found = properties.find(propertyName);
  if (found == properties.end()) {
    sendErrorReply(QDBusError::UnknownProperty,
                   QStringLiteral("This object has no property %1.").arg(propertyName));
    return {};
  }
  return QDBusVariant(*found);
}

void OwnedBusObject::Set(const QString& interfaceName, const QString& propertyName,
                         const QDBusVariant& value) {
  if (!AdmitsCaller() || !IsOurInterface(interfaceName)) {
    return;
  }
  // An unknown name and a read-only one get different errors. With the default empty Properties(),
  // each admitted Set ends here and SetProperty is not reached.
  if (!Properties().contains(propertyName)) {
    sendErrorReply(QDBusError::UnknownProperty,
                   QStringLiteral("This object has no property %1.").arg(propertyName));
    return;
  }
  SetProperty(propertyName, value);
}

void OwnedBusObject::SetProperty(const QString& name, const QDBusVariant& /*value*/) {
  sendErrorReply(QDBusError::PropertyReadOnly,
                 QStringLiteral("The property %1 of this object cannot be set.").arg(name));
}

QVariantMap OwnedBusObject::GetAll(const QString& interfaceName) {
  if (!AdmitsCaller() || !IsOurInterface(interfaceName)) {
    return {};
  }
  return Properties();
}

QString OwnedBusObject::Introspect() {
  if (!AdmitsCaller()) {
    return {};
  }
  // Qt 6.4 writes this text only when no adaptor takes Introspect, and has no public call for it.
  QString xml = QLatin1String(kIntrospectionHeader);
  // Only direct children count, because an adaptor deeper in the tree belongs to another object
  // and would be listed under the wrong node.
  for (const QDBusAbstractAdaptor* adaptor :
       findChildren<QDBusAbstractAdaptor*>(QString(), Qt::FindDirectChildrenOnly)) {
    const QMetaObject* meta = adaptor->metaObject();
    const int info = meta->indexOfClassInfo("D-Bus Introspection");
    // indexOfClassInfo also searches base classes and gives -1 when nothing is found. Entries of
    // the adaptor's own class start at classInfoOffset(), so with an offset of 2 an inherited
    // entry at 1 and a missing one at -1 are both skipped.
    if (info >= meta->classInfoOffset()) {
      xml += QString::fromUtf8(meta->classInfo(info).value());
    }
  }
  xml += QLatin1String(kStandardInterfaces);
  for (const QString& child : ChildNodes()) {
    xml += QStringLiteral("  <node name=\"%1\"/>\n").arg(child);
  }
  return xml + QStringLiteral("</node>\n");
}

}  // namespace tarvix
