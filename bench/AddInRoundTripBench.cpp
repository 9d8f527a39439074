// Round trips from a host to `tarvix --automation`: AfterClick with the builder already open and
// ConnectAddIn, each against org.freedesktop.DBus.Peer.Ping to the same process in the same run.
// The host answers Dialect, so that ConnectAddIn makes its fifth host call too.
// Needs a session bus and a display (bench/addin-roundtrip.sh gives both) and TARVIX to name the
// executable.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <memory>

#include "HostApplication.h"

namespace {

constexpr char kService[] = "TarvixTool.TVXClass";
constexpr char kClass[] = "TarvixTool._TVXClass";

struct Session {
  QString server;    // the add-in's unique name
  QString instance;  // our TVXClass object
};
Session* session = nullptr;

// Waits for the reply as a host must: serving its own objects meanwhile.
QDBusMessage Call(const QString& path, const char* interface, const char* member,
                  const QVariantList& arguments = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      session->server, path, QLatin1String(interface), QLatin1String(member));
  call.setArguments(arguments);
  QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(call));
  QEventLoop loop;
  QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
  if (!watcher.isFinished()) {
    loop.exec();
  }
  return watcher.reply();
}

void Check(benchmark::State& state, const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage) {
    state.SkipWithError(reply.errorMessage().toUtf8().constData());
  }
}

QVariant ApplicationPath() {
  return QVariant::fromValue(QDBusObjectPath(QLatin1String(tarvix::HostApplication::kPath)));
}

void BM_Ping(benchmark::State& state) {
  for (auto _ : state) {
    Check(state, Call(QStringLiteral("/"), "org.freedesktop.DBus.Peer", "Ping"));
  }
}
BENCHMARK(BM_Ping)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

void BM_AfterClick(benchmark::State& state) {
  const QString handler = session->instance + QStringLiteral("/TVXEvents");
  Check(state, Call(handler, "TarvixTool.TVXEvents", "AfterClick"));  // loads the dialog
  for (auto _ : state) {
    Check(state, Call(handler, "TarvixTool.TVXEvents", "AfterClick"));
  }
}
BENCHMARK(BM_AfterClick)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

void BM_ConnectAddIn(benchmark::State& state) {
  for (auto _ : state) {
    Check(state, Call(session->instance, kClass, "ConnectAddIn", {ApplicationPath()}));
    state.PauseTiming();
    Check(state,
          Call(session->instance, kClass, "DisconnectAddIn", {QVariant::fromValue(short{0})}));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ConnectAddIn)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    std::fprintf(stderr, "no session bus\n");
    return 1;
  }
  tarvix::HostApplication host(bus, QStringLiteral("libreoffice"));

  QProcess server;
  server.setProcessChannelMode(QProcess::ForwardedChannels);
  server.start(qEnvironmentVariable("TARVIX"), {QStringLiteral("--automation")});
  QDeadlineTimer deadline(20000);
  while (!bus.interface()->isServiceRegistered(QLatin1String(kService)).value()) {
    if (deadline.hasExpired()) {
      std::fprintf(stderr, "tarvix --automation did not come up\n");
      return 1;
    }
    QThread::msleep(10);
  }
  Session s{bus.interface()->serviceOwner(QLatin1String(kService)).value(), {}};
  session = &s;
  const QDBusMessage created =
      Call(QStringLiteral("/TarvixTool/TVXClass"), "TarvixTool.ClassFactory", "CreateInstance");
  s.instance = created.arguments().value(0).value<QDBusObjectPath>().path();
  // One connection stays, so that AfterClick has a handler to call.
  Call(s.instance, kClass, "ConnectAddIn", {ApplicationPath()});

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  server.terminate();
  server.waitForFinished();
  return 0;
}
