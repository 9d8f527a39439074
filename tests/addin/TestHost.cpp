#include "TestHost.h"

#include <QDBusError>
#include <QTimer>

#include "TestAddInMenuAdaptor.h"
#include "TestApplicationAdaptor.h"
#include "TestMenuItemsAdaptor.h"
#include "TestMenuLineAdaptor.h"
#include "TestPropertiesAdaptor.h"

namespace tarvix {

namespace {

constexpr char kAddInMenuPath[] = "/Host/AddInMenu";
constexpr char kMenuItemsPath[] = "/Host/MenuItems";

}  // namespace

TestHost::TestHost(const QDBusConnection& connection) : connection_(connection) {
  new TestApplicationAdaptor(this);
  new TestAddInMenuAdaptor(this);
  new TestMenuItemsAdaptor(this);
  new TestMenuLineAdaptor(this);
  new TestPropertiesAdaptor(this);
  for (const char* path : {kApplicationPath, kAddInMenuPath, kMenuItemsPath}) {
    connection_.registerObject(QLatin1String(path), this, QDBusConnection::ExportAdaptors);
  }
}

TestHost::~TestHost() {
  for (const char* path : {kApplicationPath, kAddInMenuPath, kMenuItemsPath}) {
    connection_.unregisterObject(QLatin1String(path));
  }
  for (const QString& item : items_.keys()) {
    connection_.unregisterObject(item);
  }
}

bool TestHost::Serves(const QString& operation, const QString& detail) {
  log.append(detail.isEmpty() ? operation : operation + QLatin1Char(' ') + detail);
  if (operation == failing) {
    sendErrorReply(QLatin1String(kFailedError), operation + QStringLiteral(" failed."));
    return false;
  }
  if (operation == hanging) {
    setDelayedReply(true);
    unanswered_.append(message());
    return false;
  }
  if (operation == slow) {
    setDelayedReply(true);
    slowCall_ = message();
  }
  return true;
}

void TestHost::AnswerLater(const QVariantList& values) {
  if (slowCall_.type() != QDBusMessage::MethodCallMessage) {
    return;
  }
  QTimer::singleShot(slowMs, this,
                     [this, reply = slowCall_.createReply(values)] { connection_.send(reply); });
  slowCall_ = QDBusMessage();
}

QDBusObjectPath TestHost::AddInMenu() {
  return Serves(QStringLiteral("AddInMenu"))
             ? Answered(QDBusObjectPath(QLatin1String(kAddInMenuPath)))
             : QDBusObjectPath();
}

QDBusObjectPath TestHost::MenuItems() {
  return Serves(QStringLiteral("MenuItems"))
             ? Answered(QDBusObjectPath(QLatin1String(kMenuItemsPath)))
             : QDBusObjectPath();
}

QDBusObjectPath TestHost::Add(const QString& caption) {
  if (!Serves(QStringLiteral("Add"), caption)) {
    return {};
  }
  if (addsNothing) {
    return Answered(QDBusObjectPath(QStringLiteral("/")));
  }
  const QString item = QStringLiteral("/Host/MenuLine/%1").arg(++lastItem_);
  items_.insert(item, caption);
  connection_.registerObject(item, this, QDBusConnection::ExportAdaptors);
  return Answered(QDBusObjectPath(item));
}

void TestHost::Remove(const QDBusObjectPath& item) {
  if (Serves(QStringLiteral("Remove"), item.path())) {
    items_.remove(item.path());
    connection_.unregisterObject(item.path());
    AnswerLater({});
  }
}

int TestHost::ConnectEvents(const QDBusObjectPath& handler) {
  if (!Serves(QStringLiteral("ConnectEvents"), message().path())) {
    return 0;
  }
  connections_.insert(++lastConnection_, {message().path(), message().service(), handler.path()});
  return Answered(lastConnection_);
}

void TestHost::DisconnectEvents(int connectionId) {
  if (Serves(QStringLiteral("DisconnectEvents"), QString::number(connectionId))) {
    connections_.remove(connectionId);
    AnswerLater({});
  }
}

QDBusVariant TestHost::Get(const QString& interfaceName, const QString& propertyName) {
  if (message().path() != QLatin1String(kApplicationPath) ||
      interfaceName != QLatin1String("VBExt.Application") ||
      propertyName != QLatin1String("Dialect") || !dialect.isValid()) {
    sendErrorReply(QDBusError::UnknownProperty,
                   QStringLiteral("No property %1 is on %2.").arg(propertyName, interfaceName));
    return {};
  }
  if (!Serves(QStringLiteral("Dialect"))) {
    return {};
  }
  return Answered(QDBusVariant(dialect));
}

}  // namespace tarvix
