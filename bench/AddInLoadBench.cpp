// The add-in under load, each figure against its own baseline in the same run:
//  - the cost per object of letting leaving clients' objects go, 20 000 held by one client
//    against the same number held 200 to a client;
//  - another client's CreateInstance and Release round trip while 8 calls wait on a hung host,
//    against the same round trip with no host hanging.
// Needs a session bus (bench/addin-load.sh gives one) and TARVIX to name the executable, started
// with room for 20 000 objects per client.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

namespace {

constexpr char kService[] = "TarvixTool.TVXClass";
constexpr char kFactoryPath[] = "/TarvixTool/TVXClass";
constexpr char kFactory[] = "TarvixTool.ClassFactory";
constexpr int kHungCalls = 8;
constexpr int kRoundTrips = 300;
constexpr int kFewObjects = 200;
constexpr int kManyObjects = 20000;

QString server;  // the add-in's unique name

bool WaitFor(const std::function<bool()>& done, int ms = 120000) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

QDBusPendingCall Send(const QDBusConnection& connection, const QString& path, const char* interface,
                      const char* member, const QVariantList& arguments = {}) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(server, path, QLatin1String(interface), QLatin1String(member));
  call.setArguments(arguments);
  return connection.asyncCall(call);
}

QDBusMessage Call(const QDBusConnection& connection, const QString& path, const char* interface,
                  const char* member, const QVariantList& arguments = {}) {
  QDBusPendingCall call = Send(connection, path, interface, member, arguments);
  WaitFor([&] { return call.isFinished(); });
  return call.reply();
}

QDBusConnection Connect(const QString& name) {
  return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

std::vector<QString> CreateInstances(const QDBusConnection& connection, int count) {
  std::vector<QDBusPendingCall> calls;
  for (int i = 0; i < count; ++i) {
    calls.push_back(Send(connection, QLatin1String(kFactoryPath), kFactory, "CreateInstance"));
  }
  std::vector<QString> paths;
  for (auto& call : calls) {
    WaitFor([&] { return call.isFinished(); });
    if (call.isError()) {
      std::fprintf(stderr, "CreateInstance failed: %s\n", qPrintable(call.error().message()));
      std::exit(1);
    }
    paths.push_back(call.reply().arguments().value(0).value<QDBusObjectPath>().path());
  }
  return paths;
}

// Starts `tarvix --automation` and waits for its name.
void StartServer(QProcess& tarvix) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  tarvix.setProcessChannelMode(QProcess::ForwardedChannels);
  tarvix.start(qEnvironmentVariable("TARVIX"), {QStringLiteral("--automation")});
  if (!WaitFor(
          [&] { return bus.interface()->isServiceRegistered(QLatin1String(kService)).value(); },
          20000)) {
    std::fprintf(stderr, "tarvix --automation did not come up\n");
    std::exit(1);
  }
  server = bus.interface()->serviceOwner(QLatin1String(kService)).value();
}

// The time from the moment `clients` clients with `each` objects apiece leave together until
// the server, which then holds nothing, has ended. The clients are connections of a process of
// their own, since leaving is what a process does at its end.
double LeavingMs(int clients, int each) {
  QProcess tarvix;
  StartServer(tarvix);
  QProcess leaver;
  leaver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  leaver.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--leave"), QString::number(clients), QString::number(each)});
  while (!leaver.canReadLine()) {
    if (!leaver.waitForReadyRead(120000)) {
      std::fprintf(stderr, "the leaving clients did not make their objects\n");
      std::exit(1);
    }
  }
  QElapsedTimer clock;
  clock.start();
  leaver.closeWriteChannel();
  if (!tarvix.waitForFinished(120000)) {
    std::fprintf(stderr, "the server did not end when its clients left\n");
    std::exit(1);
  }
  const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  leaver.waitForFinished();
  return ms;
}

// The leaving clients: make their objects, say so, and end when their input does.
int Leave(int clients, int each) {
  server = QDBusConnection::sessionBus().interface()->serviceOwner(QLatin1String(kService)).value();
  std::vector<QDBusConnection> connections;
  for (int i = 0; i < clients; ++i) {
    connections.push_back(Connect(QStringLiteral("leaver%1").arg(i)));
    CreateInstances(connections.back(), each);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  std::_Exit(0);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The cost per object, in microseconds, of releasing `total` objects held `each` to a client.
double PerObjectUs(int total, int each, int repeats) {
  std::vector<double> costs;
  for (int i = 0; i < repeats; ++i) {
    costs.push_back(LeavingMs(total / each, each) * 1000.0 / total);
  }
  return Median(costs);
}

double RoundTripUs(const QDBusConnection& client) {
  std::vector<double> trips;
  for (int i = 0; i < kRoundTrips; ++i) {
    QElapsedTimer clock;
    clock.start();
    const QDBusMessage created =
        Call(client, QLatin1String(kFactoryPath), kFactory, "CreateInstance");
    Call(client, QLatin1String(kFactoryPath), kFactory, "Release", {created.arguments().value(0)});
    trips.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e3);
  }
  return Median(trips);
}

// A host whose menu answers at once and whose item collection never answers Add.
class HungHost : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString member = message.member();
    if (member == QLatin1String("AddInMenu")) {
      connection.send(message.createReply(
          QVariant::fromValue(QDBusObjectPath(QStringLiteral("/Host/AddInMenu")))));
    } else if (member == QLatin1String("MenuItems")) {
      connection.send(message.createReply(
          QVariant::fromValue(QDBusObjectPath(QStringLiteral("/Host/MenuItems")))));
    } else if (member == QLatin1String("Add")) {
      ++adds;
    } else {
      return false;
    }
    return true;
  }
  int adds = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 4 && std::string_view(argv[1]) == "--leave") {
    return Leave(std::atoi(argv[2]), std::atoi(argv[3]));
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    std::fprintf(stderr, "no session bus\n");
    return 1;
  }
  // The same number of objects both times, so that the server's start and end weigh the same.
  const double few = PerObjectUs(kManyObjects, kFewObjects, 3);
  const double many = PerObjectUs(kManyObjects, kManyObjects, 3);
  std::printf("release_per_object_us_%d %.2f\n", kFewObjects, few);
  std::printf("release_per_object_us_%d %.2f\n", kManyObjects, many);

  QProcess tarvix;
  StartServer(tarvix);
  CreateInstances(bus, 1);  // keeps the server alive throughout
  QDBusConnection client = Connect(QStringLiteral("client"));
  RoundTripUs(client);
  const double idle = RoundTripUs(client);
  QDBusConnection hanger = Connect(QStringLiteral("hanger"));
  HungHost host;
  hanger.registerVirtualObject(QStringLiteral("/Host"), &host, QDBusConnection::SubPath);
  std::vector<QDBusPendingCall> hung;
  for (const QString& instance : CreateInstances(hanger, kHungCalls)) {
    hung.push_back(
        Send(hanger, instance, "TarvixTool._TVXClass", "ConnectAddIn",
             {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/Host/Application")))}));
  }
  if (!WaitFor([&] { return host.adds == kHungCalls; }, 20000)) {
    std::fprintf(stderr, "the hung calls did not all reach the host\n");
    return 1;
  }
  const double busy = RoundTripUs(client);
  const bool stillHung =
      std::none_of(hung.begin(), hung.end(), [](const auto& call) { return call.isFinished(); });
  std::printf("round_trip_us_idle %.1f\n", idle);
  std::printf("round_trip_us_hung %.1f\n", busy);
  std::printf("hung_calls_waited_throughout %d\n", stillHung ? 1 : 0);

  hanger.unregisterObject(QStringLiteral("/Host"), QDBusConnection::UnregisterTree);
  tarvix.terminate();
  tarvix.waitForFinished();
  return 0;
}
