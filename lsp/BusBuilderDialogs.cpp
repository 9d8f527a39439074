#include "BusBuilderDialogs.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingReply>
#include <QProcess>
#include <QThread>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "BuilderProxy.h"
#include "BuilderShowSettings.h"

namespace tarvix::lsp {
namespace {

constexpr char kBuilderService[] = "io.github.ombrel.tarvix";
constexpr char kBuilderPath[] = "/io/github/ombrel/tarvix";
constexpr char kTarvixErrors[] = "io.github.ombrel.tarvix.Error.";
// How long a builder that tarvix-lsp started itself may take to own its name, and how often we
// look: a first start loads Qt's widgets and the fonts.
constexpr int kStartWaitMs = 20000;
constexpr int kStartLookMs = 50;

// The tarvix beside this program, as in the build and in an install, else the one on PATH.
QString BuilderProgram() {
  std::error_code failed;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (!failed) {
    const std::filesystem::path beside = self.parent_path() / "tarvix";
    if (access(beside.c_str(), X_OK) == 0) {
      return QString::fromStdString(beside.string());
    }
  }
  return QStringLiteral("tarvix");
}

// When nobody owns the builder's name and the bus cannot start it, we start it ourselves and
// wait until it owns the name; false when it did not come.
bool BuilderThere(const QDBusConnection& bus) {
  QDBusConnectionInterface* names = bus.interface();
  const QString service = QLatin1String(kBuilderService);
  if (names->isServiceRegistered(service).value() ||
      names->activatableServiceNames().value().contains(service)) {
    return true;
  }
  if (!QProcess::startDetached(BuilderProgram(), {QStringLiteral("--builder")})) {
    return false;
  }
  for (int waited = 0; waited < kStartWaitMs; waited += kStartLookMs) {
    if (names->isServiceRegistered(service).value()) {
      return true;
    }
    QThread::msleep(kStartLookMs);
  }
  return false;
}

BuilderAnswer Request(const BuilderRequest& request) {
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return {std::nullopt, "Tarvix cannot reach the session bus to open the builder: " +
                              bus.lastError().message().toStdString()};
  }
  if (!BuilderThere(bus)) {
    return {std::nullopt, "Tarvix could not start the builder (tarvix --builder)."};
  }
  IoGithubOmbrelTarvixBuilderInterface builder(QLatin1String(kBuilderService),
                                               QLatin1String(kBuilderPath), bus);
  // The user takes what time they need.
  builder.setTimeout(std::numeric_limits<int>::max());
  QDBusPendingReply<QVariantMap> reply = builder.RequestStatement(BuilderShowSettings::Of(request));
  reply.waitForFinished();
  if (reply.isError()) {
    const QDBusError error = reply.error();
    if (error.name().startsWith(QLatin1String(kTarvixErrors))) {
      return {std::nullopt, error.message().toStdString()};
    }
    return {std::nullopt, "The builder did not answer: " + error.message().toStdString()};
  }
  const QVariant statement = reply.value().value(QStringLiteral("statement"));
  if (statement.metaType().id() != QMetaType::QString) {
    return {std::nullopt, "The builder answered without a statement."};
  }
  return {statement.toString().toStdString(), ""};
}

}  // namespace

struct BusBuilderDialogs::Answers {
  Answers() {
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
      wake[0] = wake[1] = -1;
    }
  }
  ~Answers() {
    for (const int end : wake) {
      if (end >= 0) {
        close(end);
      }
    }
  }

  std::mutex mutex;
  std::vector<std::pair<std::function<void(const BuilderAnswer&)>, BuilderAnswer>> came;
  int wake[2];
};

BusBuilderDialogs::BusBuilderDialogs() : answers_(std::make_shared<Answers>()) {}

BusBuilderDialogs::~BusBuilderDialogs() = default;

int BusBuilderDialogs::Descriptor() const {
  return answers_->wake[0];
}

void BusBuilderDialogs::Ask(const BuilderRequest& request,
                            std::function<void(const BuilderAnswer&)> answered) {
  std::thread([answers = answers_, request, answered = std::move(answered)]() mutable {
    BuilderAnswer answer = Request(request);
    const std::lock_guard lock(answers->mutex);
    answers->came.emplace_back(std::move(answered), std::move(answer));
    const char byte = 1;
    while (write(answers->wake[1], &byte, 1) < 0 && errno == EINTR) {
    }
  }).detach();
}

void BusBuilderDialogs::Ready() {
  char bytes[64];
  while (read(answers_->wake[0], bytes, sizeof bytes) > 0) {
  }
  std::vector<std::pair<std::function<void(const BuilderAnswer&)>, BuilderAnswer>> came;
  {
    const std::lock_guard lock(answers_->mutex);
    came.swap(answers_->came);
  }
  for (const auto& [answered, answer] : came) {
    answered(answer);
  }
}

}  // namespace tarvix::lsp

// The module's one entry, found by its name; all else in the module is hidden.
extern "C" [[gnu::visibility("default")]] tarvix::lsp::BuilderDialogs*
tarvix_lsp_builder_dialogs() {
  return new tarvix::lsp::BusBuilderDialogs;
}
