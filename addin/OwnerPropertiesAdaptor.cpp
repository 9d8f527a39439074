/*
 * Forwards the standard property calls unchanged to the click handler, which decides what each
 * caller gets. The adaptor keeps no property state of its own.
 */
#include "OwnerPropertiesAdaptor.h"

#include <QDBusVariant>

#include "TVXEventsObject.h"

namespace tarvix {

// The handler is also the Qt parent and deletes this adaptor, so `handler_` needs no ownership.
OwnerPropertiesAdaptor::OwnerPropertiesAdaptor(TVXEventsObject* parent)
    : QDBusAbstractAdaptor(parent), handler_(parent) {}

QDBusVariant OwnerPropertiesAdaptor::Get(const QString& interfaceName,
                                         const QString& propertyName) {
  return handler_->Get(interfaceName, propertyName);
}

void OwnerPropertiesAdaptor::Set(const QString& interfaceName, const QString& propertyName,
                                 const QDBusVariant& value) {
  handler_->Set(interfaceName, propertyName, value);
}

QVariantMap OwnerPropertiesAdaptor::GetAll(const QString& interfaceName) {
  return handler_->GetAll(interfaceName);
}

}  // namespace tarvix
