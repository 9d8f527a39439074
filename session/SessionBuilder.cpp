#include "SessionBuilder.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <memory>
#include <string_view>

#include "BuilderAdaptor.h"
#include "BuilderShowSettings.h"
#include "BuilderWindow.h"
#include "StatementRequester.h"

namespace tarvix {
namespace {

constexpr char kServiceName[] = "io.github.ombrel.tarvix";
constexpr char kObjectPath[] = "/io/github/ombrel/tarvix";
constexpr char kInterface[] = "io.github.ombrel.tarvix.Builder";
constexpr char kTooLargeError[] = "io.github.ombrel.tarvix.Error.RequestTooLarge";
constexpr char kClosedError[] = "io.github.ombrel.tarvix.Error.Closed";
constexpr char kWaitingError[] = "io.github.ombrel.tarvix.Error.AnotherRequestWaits";
// A running builder answers at once; this bounds the wait for one that hangs.
constexpr int kHandOverWaitMs = 5000;
// The bus answers for itself at once; this bounds the wait for a bus that hangs.
constexpr int kBusWaitMs = 5000;

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A caller of RequestStatement, answered by a reply to its call whenever the builder has one.
class BusRequester : public StatementRequester {
 public:
  BusRequester(QDBusConnection connection, QDBusMessage call)
      : connection_(std::move(connection)), call_(std::move(call)) {}

  bool Waiting() const override {
    // Asked only when a second request comes while this one waits; the bus knows whether the
    // caller is still on it.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << call_.service();
    const QDBusMessage owned = connection_.call(ask, QDBus::Block, kBusWaitMs);
    return owned.type() == QDBusMessage::ReplyMessage && owned.arguments().value(0).toBool();
  }

  void Answer(const CopiedStatement& statement) override {
    const QVariantMap answer{
        {QStringLiteral("statement"), QString::fromStdString(statement.Text)},
        {QStringLiteral("dialect"), Utf8(DialectName(statement.Language))},
        {QStringLiteral("form"), statement.Form == CallForm::Statement
                                     ? QStringLiteral("statement")
                                     : QStringLiteral("function")},
    };
    connection_.send(call_.createReply(QVariant(answer)));
  }

  void Refuse(Refusal why) override {
    connection_.send(call_.createErrorReply(
        QLatin1String(why == Refusal::BuilderClosed ? kClosedError : kWaitingError),
        Utf8(Sentence(why))));
  }

 private:
  QDBusConnection connection_;
  QDBusMessage call_;
};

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
  if (const std::optional<BuilderRequest> request = Read(settings)) {
    builder_.Show(*request);
  }
}

QVariantMap SessionBuilder::RequestStatement(const QVariantMap& settings) {
  std::optional<BuilderRequest> request = Read(settings);
  if (!request) {
    return {};
  }
  // The caller waits for the user, for as long as the user takes.
  setDelayedReply(true);
  request->Requester = std::make_shared<BusRequester>(connection_, message());
  builder_.Show(*request);
  return {};
}

std::optional<BuilderRequest> SessionBuilder::Read(const QVariantMap& settings) {
  std::optional<BuilderRequest> request = BuilderShowSettings::Read(settings);
  if (!request) {
    sendErrorReply(QLatin1String(kTooLargeError),
                   QStringLiteral("The show request's settings are larger than the builder can "
                                  "use (%1 bytes at most in all).")
                       .arg(BuilderShowSettings::kMaxBytes));
  }
  return request;
}

}  // namespace tarvix
