/*
 * Passes property calls unchanged to the parent object, which checks the caller and sends any
 * error reply itself.
 */
#include "OwnerPropertiesAdaptor.h"

#include <QDBusVariant>

#include "OwnedBusObject.h"

namespace tarvix {

// The parent owns this adaptor, so the plain pointer stays valid for as long as calls can arrive.
OwnerPropertiesAdaptor::OwnerPropertiesAdaptor(OwnedBusObject* parent)
    : QDBusAbstractAdaptor(parent), object_(parent) {}

QDBusVariant OwnerPropertiesAdaptor::Get(const QString& interfaceName,
                                         const QString& propertyName) {
  return object_->Get(interfaceName, propertyName);
}

void OwnerPropertiesAdaptor::Set(const QString& interfaceName, const QString& propertyName,
                                 const QDBusVariant& value) {
  object_->Set(interfaceName, propertyName, value);
}

QVariantMap OwnerPropertiesAdaptor::GetAll(const QString& interfaceName) {
  return object_->GetAll(interfaceName);
}

}  // namespace tarvix
