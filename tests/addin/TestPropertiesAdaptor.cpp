/*
 * Takes property reads off the bus and passes them to the host, whose Get settles how they end.
 */
#include "TestPropertiesAdaptor.h"

#include "TestHost.h"

namespace tarvix {

TestPropertiesAdaptor::TestPropertiesAdaptor(TestHost* host)
    : QDBusAbstractAdaptor(host), host_(host) {}

QDBusVariant TestPropertiesAdaptor::Get(const QString& interfaceName, const QString& propertyName) {
  return host_->Get(interfaceName, propertyName);
}

}  // namespace tarvix
