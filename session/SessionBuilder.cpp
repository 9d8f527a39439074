#include "SessionBuilder.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include "BuilderAdaptor.h"
#include "BuilderShowSettings.h"
#include "BuilderWindow.h"

namespace tarvix {
namespace {

constexpr char kServiceName[] = "io.github.ombrel.tarvix";
constexpr char kObjectPath[] = "/io/github/ombrel/tarvix";
constexpr char kInterface[] = "io.github.ombrel.tarvix.Builder";
constexpr char kTooLargeError[] = "io.github.ombrel.tarvix.Error.RequestTooLarge";
// A running builder answers at once; this bounds the wait for one that hangs.
constexpr int kHandOverWaitMs = 5000;

}  // namespace

SessionBuilder::SessionBuilder(QDBusConnection connection, BuilderWindow& builder)
    : connection_(std::move(connection)), builder_(builder) {
  new BuilderAdaptor(this);
}

SessionBuilder::~SessionBuilder() {
  if (owned_) {
    connection_.unregisterObject(QLatin1String(kObjectPath));
    connection_.interface()->unregisterService(QLatin1String(kServiceName));
  }
}

SessionBuilder::Claim SessionBuilder::ClaimOrHandOver(const BuilderRequest& request) {
  if (!connection_.isConnected() || connection_.interface() == nullptr) {
    return Claim::Unavailable;
  }
  // The object is in place before the name is, so a request never finds the name without it.
  if (!connection_.registerObject(QLatin1String(kObjectPath), this)) {
    return Claim::Unavailable;
  }
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claimed =
      connection_.interface()->registerService(QLatin1String(kServiceName),
                                               QDBusConnectionInterface::DontQueueService,
                                               QDBusConnectionInterface::DontAllowReplacement);
  if (claimed.isValid() && claimed.value() == QDBusConnectionInterface::ServiceRegistered) {
    owned_ = true;
    return Claim::Owned;
  }
  connection_.unregisterObject(QLatin1String(kObjectPath));
  QDBusMessage handOver =
      QDBusMessage::createMethodCall(QLatin1String(kServiceName), QLatin1String(kObjectPath),
                                     QLatin1String(kInterface), QStringLiteral("Show"));
  handOver << BuilderShowSettings::Of(request);
  const QDBusMessage reply = connection_.call(handOver, QDBus::Block, kHandOverWaitMs);
  return reply.type() == QDBusMessage::ReplyMessage ? Claim::HandedOver : Claim::Unavailable;
}

void SessionBuilder::Show(const QVariantMap& settings) {
  const std::optional<BuilderRequest> request = BuilderShowSettings::Read(settings);
  if (!request) {
    sendErrorReply(QLatin1String(kTooLargeError),
                   QStringLiteral("The show request's settings are larger than the builder can "
                                  "use (%1 bytes at most in all).")
                       .arg(BuilderShowSettings::kMaxBytes));
    return;
  }
  builder_.Show(*request);
}

}  // namespace tarvix
