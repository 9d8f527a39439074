/*
 * Answers a D-Bus call to replace text once the code window has answered: ReplaceText starts a
 * coroutine and returns, and the coroutine sends the reply.
 */
#include "HostCodeModule.h"

#include <QVariantList>
#include <utility>

#include "CallError.h"
#include "HostCodeModuleAdaptor.h"

namespace tarvix {

HostCodeModule::HostCodeModule(const QDBusConnection& connection, HostCodeWindow& window,
                               QObject* parent)
    : QObject(parent), connection_(connection), window_(window) {
  new HostCodeModuleAdaptor(this);
}

HostCodeModule::~HostCodeModule() {
  connection_.unregisterObject(QLatin1String(kPath));
}

bool HostCodeModule::Register() {
  return connection_.registerObject(QLatin1String(kPath), this, QDBusConnection::ExportAdaptors);
}

bool HostCodeModule::ReplaceText(int startLine, int startColumn, int endLine, int endColumn,
                                 const QString& expected, const QString& text) {
  // Without this Qt would send the false returned below as the answer, before the window has given
  // its own.
  setDelayedReply(true);
  answers_.Start(
      Answering(message(), {{startLine, startColumn}, {endLine, endColumn}, expected, text}));
  return false;
}

// Both parameters are taken by value, so that they live on in the coroutine after ReplaceText has
// returned.
Async<> HostCodeModule::Answering(QDBusMessage call, CodeReplacement replacement) {
  QDBusMessage reply;
  try {
    const bool replaced = co_await window_.Replace(std::move(replacement));
    // A replacement that was not made is a normal reply of false; only a CallError becomes an
    // error reply.
    reply = call.createReply(QVariantList{replaced});
  } catch (const CallError& error) {
    reply = call.createErrorReply(QString::fromStdString(error.Name()),
                                  QString::fromUtf8(error.what()));
  }
  connection_.send(reply);
}

}  // namespace tarvix
