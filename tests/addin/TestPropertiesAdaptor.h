#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>

namespace tarvix {

class TestHost;

/// The test host's own answers to property calls: Qt would answer them itself, and could neither
/// fail them, nor leave them unanswered, nor give a value of the wrong type.
class TestPropertiesAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
  Q_CLASSINFO("D-Bus Introspection", "")

 public:
  explicit TestPropertiesAdaptor(TestHost* host);

 public slots:
  QDBusVariant Get(const QString& interfaceName, const QString& propertyName);

 private:
  TestHost* host_;
};

}  // namespace tarvix
