#include "AutomationServer.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QTimer>
#include <cstdio>

#include "AddInLimits.h"
#include "ProcessHold.h"
#include "TVXClassFactory.h"

namespace tarvix {

namespace {

void Complain(const char* what, const QString& why) {
  std::fprintf(stderr, "tarvix: %s: %s\n", what, qPrintable(why));
}

}  // namespace

AutomationServer::AutomationServer(const QDBusConnection& connection, BuilderWindow& builder)
    : connection_(connection), factory_(std::make_unique<TVXClassFactory>(connection, builder)) {}

AutomationServer::~AutomationServer() = default;

AutomationServer::Claim AutomationServer::ClaimName() {
  const auto reply = connection_.interface()->registerService(
      QLatin1String(kServiceName), QDBusConnectionInterface::DontQueueService,
      QDBusConnectionInterface::DontAllowReplacement);
  if (!reply.isValid()) {
    Complain("Tarvix could not claim its name on the session bus", reply.error().message());
    return Claim::Failed;
  }
  return reply.value() == QDBusConnectionInterface::ServiceRegistered ? Claim::Ours : Claim::Taken;
}

void AutomationServer::ReleaseName() {
  connection_.interface()->unregisterService(QLatin1String(kServiceName));
}

int AutomationServer::Run() {
  if (!connection_.isConnected()) {
    Complain("Tarvix cannot reach the session bus", connection_.lastError().message());
    return 1;
  }
  // Objects first, so that no client that finds the name can miss them.
  if (!factory_->Register()) {
    Complain("Tarvix could not offer its class factory",
             QStringLiteral("the object path is taken"));
    return 1;
  }
  switch (ClaimName()) {
    case Claim::Ours:
      break;
    case Claim::Taken:
      return 0;
    case Claim::Failed:
      return 1;
  }

  // Whoever started us is about to create an object; until then nothing else keeps us alive.
  auto firstClientWait = std::make_unique<ProcessHold>();
  QTimer firstClientTimer;
  firstClientTimer.setSingleShot(true);
  QObject::connect(&firstClientTimer, &QTimer::timeout, [&] { firstClientWait.reset(); });
  QObject::connect(factory_.get(), &TVXClassFactory::InstanceCreated, &firstClientTimer, [&] {
    firstClientTimer.stop();
    firstClientWait.reset();
  });
  firstClientTimer.start(AddInLimits::FirstClientWaitMs());

  for (;;) {
    QCoreApplication::exec();
    // Idle: new clients must start a new server, and those already queued get their answers.
    ReleaseName();
    QCoreApplication::processEvents();
    if (factory_->InstanceCount() == 0) {
      return 0;
    }
    // A CreateInstance was queued after all: serve it, under our name again if it is still free.
    ClaimName();
  }
}

}  // namespace tarvix
