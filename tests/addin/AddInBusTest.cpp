/*
 * Drives the add-in over a real D-Bus session from the host's side, with a fake host object that
 * records the calls it gets. Most tests create an instance at the factory, connect it to that
 * host, and then compare the replies, the host's log and the host's lists of items and event
 * connections. Connecting must come before disconnecting, and releasing ends the object's path.
 * Further groups make one host operation fail or hang, let a client leave, or call from a second
 * connection that doesn't own the instance. The last test watches the server's memory over many
 * create-to-release cycles.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <string>
#include <vector>

#include "BusFixture.h"
#include "FormGeometry.h"

namespace tarvix {
namespace {

using testing::ElementsAre;

constexpr char kObjectNotSet[] = "TarvixTool.Error.ObjectNotSet";
constexpr char kAccessDenied[] = "org.freedesktop.DBus.Error.AccessDenied";

// The middle of the builder's "Close" button in its client area, placed as the form places it:
// the button lies at 2820, 3780 twips and measures 1035 by 375.
QPoint CloseButtonMiddle() {
  return TwipsRect(2820, 3780, 1035, 375).center();
}

// The QDBusObjectPath wrapper makes Qt send the D-Bus type for object paths; a bare QString would
// go out as a plain string and give the call a different signature.
QVariant Path(const QString& path) {
  return QVariant::fromValue(QDBusObjectPath(path));
}
// The parameter must stay a short: Qt sends it as a 16-bit integer, while an int would go out as a
// 32-bit one.
QVariant Mode(short mode) {
  return QVariant::fromValue(mode);
}

class AddInBusTest : public BusFixture {
 protected:
  // Passes only the object path of the host's Application. No bus name goes with it, so this works
  // only from the connection on which that host is served.
  QDBusMessage Connect(const QString& instance) {
    return Call(instance, kClass, "ConnectAddIn", {Path(testHost_->Application().path())});
  }
  QDBusMessage Disconnect(const QString& instance, short mode = 0) {
    return Call(instance, kClass, "DisconnectAddIn", {Mode(mode)});
  }
  // Release is a method of the factory, not of the object: the instance travels as the argument
  // and the call goes to the factory's path.
  QDBusMessage Release(const QString& instance) {
    return Call(QLatin1String(kFactoryPath), kFactory, "Release", {Path(instance)});
  }

  // Gives the identifiers of the visible windows titled "Tarvix". Comparing two results tells
  // whether the same window is still there or a new one has taken its place.
  std::vector<std::string> BuilderWindows() { return session_->Session().VisibleWindows("Tarvix"); }
};

TEST_F(AddInBusTest, TheWholeRoadFromCreateToRelease) {
  const QString instance = CreateInstance();
  // The last part of the path is a running number, so 1 is right only for the first object that
  // the server creates.
  EXPECT_EQ(instance, QStringLiteral("/TarvixTool/TVXClass/1"));

  const QDBusMessage connected = Connect(instance);
  ASSERT_EQ(connected.type(), QDBusMessage::ReplyMessage) << connected.errorMessage().toStdString();
  // The sizes are asserted, not merely expected, because first() on an empty list isn't allowed.
  ASSERT_EQ(testHost_->Items().size(), 1);
  const QString item = testHost_->Items().first();
  EXPECT_EQ(testHost_->CaptionOf(item), QStringLiteral("Tarvix"));
  ASSERT_EQ(testHost_->Connections().size(), 1);
  const auto connection = testHost_->Connections().first();
  EXPECT_EQ(connection.line, item);
  EXPECT_EQ(connection.handler, HandlerOf(instance));
  EXPECT_EQ(MenuLineOf(instance), item);

  // The host calls AfterClick on the unique name that connected the events.
  const auto click = [&] {
    QDBusMessage call =
        QDBusMessage::createMethodCall(connection.sender, connection.handler,
                                       QLatin1String(kEvents), QStringLiteral("AfterClick"));
    return host_.call(call).type();
  };
  ASSERT_EQ(click(), QDBusMessage::ReplyMessage);
  // The reply to AfterClick doesn't prove that the window is on the screen yet, so the test polls
  // for it for up to ten seconds.
  ASSERT_TRUE(Within(10000, [&] { return BuilderWindows().size() == 1; }));
  const std::vector<std::string> first = BuilderWindows();
  ASSERT_EQ(click(), QDBusMessage::ReplyMessage);
  // The condition is never true, so Within waits out its whole 500 ms; its result says nothing and
  // is dropped.
  Within(500, [] { return false; });  // a second window, if one came, would be mapped by now
  EXPECT_EQ(BuilderWindows(), first);

  // After "Close", the next click loads the builder afresh: a new window.
  const QPoint close = CloseButtonMiddle();
  ASSERT_TRUE(session_->Session().Click(first.front(), close.x(), close.y()));
  ASSERT_TRUE(Within(10000, [&] { return BuilderWindows().empty(); }));
  ASSERT_EQ(click(), QDBusMessage::ReplyMessage);
  ASSERT_TRUE(Within(10000, [&] { return BuilderWindows().size() == 1; }));
  EXPECT_NE(BuilderWindows(), first);

  // The log still holds the calls made while connecting. Without this the exact comparison below
  // would see them too.
  testHost_->log.clear();
  const QDBusMessage disconnected = Disconnect(instance);
  ASSERT_EQ(disconnected.type(), QDBusMessage::ReplyMessage);
  // The order matters: the events are disconnected first, by the number the host gave the
  // connection, then the menu is looked up again and the item is removed. A click can therefore no
  // longer reach the handler once its item goes.
  EXPECT_THAT(testHost_->log, ElementsAre("DisconnectEvents 1", "AddInMenu", "MenuItems",
                                          QStringLiteral("Remove ") + item));
  EXPECT_TRUE(testHost_->Items().isEmpty());
  EXPECT_TRUE(testHost_->Connections().isEmpty());

  // After the release the path itself is gone, so the next call fails with UnknownObject, not with
  // the ObjectNotSet that a live but unconnected instance gives.
  EXPECT_EQ(Release(instance).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(Disconnect(instance).errorName(),
            QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
  // The open builder keeps the process alive, as it should; this test ends it.
  serverMustEndIdle_ = false;
}

// An instance remembers one menu line and one connection. Two connects give items and connections
// 1 and 2 and the second pair replaces the first in memory, so one disconnect ends connection 2
// and removes the second item, while connection 1 stays on the first.
TEST_F(AddInBusTest, ASecondConnectMovesTheHandlerAndDisconnectLeavesTheFirstItem) {
  const QString instance = CreateInstance();
  ASSERT_EQ(Connect(instance).type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(Connect(instance).type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(testHost_->Items().size(), 2);
  const QString firstItem = testHost_->Items().at(0);
  const QString secondItem = testHost_->Items().at(1);
  // Both connections name the same handler path because the handler belongs to the instance and
  // isn't made anew for each connect.
  EXPECT_EQ(testHost_->Connections().value(1).handler, testHost_->Connections().value(2).handler);
  EXPECT_EQ(MenuLineOf(instance), secondItem);

  // Mode -1 is sent here where the other tests send 0; the disconnect does the same work for both.
  ASSERT_EQ(Disconnect(instance, -1).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(testHost_->Items(), QStringList{firstItem});
  ASSERT_EQ(testHost_->Connections().keys(), QList<int>{1});
  EXPECT_EQ(testHost_->Connections().value(1).line, firstItem);
}

TEST_F(AddInBusTest, ManyConnectsOnOneObjectEachAddAnItemAndDisconnectTakesTheLast) {
  const QString instance = CreateInstance();
  constexpr int kConnects = 12;  // more items than the add-in keeps proxies for
  for (int i = 0; i < kConnects; ++i) {
    ASSERT_EQ(Connect(instance).type(), QDBusMessage::ReplyMessage);
  }
  ASSERT_EQ(testHost_->Items().size(), kConnects);
  // Must be read before the disconnect, which removes this very item. Of the 12 items 11 remain,
  // and this one must not be among them.
  const QString last = MenuLineOf(instance);
  ASSERT_EQ(Disconnect(instance).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(testHost_->Items().size(), kConnects - 1);
  EXPECT_FALSE(testHost_->Items().contains(last));
  EXPECT_EQ(testHost_->Connections().size(), kConnects - 1);
}

// One way to make the add-in meet a reference that holds no object. Each case in the list below
// sets exactly one of the three flags.
struct EmptyReferenceCase {
  const char* name;
  // Passes "/" as the application's path. A D-Bus object path can't be empty, so the root path
  // stands for no object.
  bool connectToNothing;
  // Makes the fake host's Add give no item back, so an ordinary connect runs into the empty
  // reference halfway.
  bool hostAddsNothing;
  bool disconnect;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// failure messages instead of the raw bytes of the struct. The other PrintTo functions here serve
// the same end.
void PrintTo(const EmptyReferenceCase& c, std::ostream* os) {
  *os << c.name;
}

class AddInEmptyReferenceTest : public AddInBusTest,
                                public testing::WithParamInterface<EmptyReferenceCase> {};

TEST_P(AddInEmptyReferenceTest, RepliesObjectNotSetAndKeepsServing) {
  const auto& c = GetParam();
  testHost_->addsNothing = c.hostAddsNothing;
  const QString instance = CreateInstance();
  // The flags are tried in this order: disconnect first, then connectToNothing. With neither set,
  // the ordinary connect runs and hostAddsNothing does its work inside the host.
  const QDBusMessage reply =
      c.disconnect         ? Disconnect(instance)
      : c.connectToNothing ? Call(instance, kClass, "ConnectAddIn", {Path(QStringLiteral("/"))})
                           : Connect(instance);
  EXPECT_EQ(reply.errorName(), QLatin1String(kObjectNotSet));
  EXPECT_FALSE(reply.errorMessage().isEmpty());
  // The successful release shows that the error ended only the call: the server still runs and
  // still knows the instance.
  EXPECT_EQ(Release(instance).type(), QDBusMessage::ReplyMessage);
}

// GoogleTest accepts only letters, digits and underscores in these names and wants each one once,
// which is why the case names are single words.
INSTANTIATE_TEST_SUITE_P(Cases, AddInEmptyReferenceTest,
                         testing::Values(EmptyReferenceCase{"DisconnectNeverConnected", false,
                                                            false, true},
                                         EmptyReferenceCase{"ConnectToNothing", true, false, false},
                                         EmptyReferenceCase{"HostAddsNoItem", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The host operation that fails, the call that meets it, and what the host must still hold
// afterwards. Nothing is rolled back, so the two counts tell how far the add-in had come.
struct HostFailureCase {
  const char* operation;
  bool inDisconnect;
  int itemsLeft;
  int connectionsLeft;
};

void PrintTo(const HostFailureCase& c, std::ostream* os) {
  *os << c.operation;
}

class AddInHostFailureTest : public AddInBusTest,
                             public testing::WithParamInterface<HostFailureCase> {};

TEST_P(AddInHostFailureTest, TheHostsErrorReachesTheCallerAndTheStepsDoneStayDone) {
  const auto& c = GetParam();
  const QString instance = CreateInstance();
  // A disconnect needs something to undo, so a full connect runs first. The failure is switched on
  // only after it, so that it strikes in the call under test.
  if (c.inDisconnect) {
    ASSERT_EQ(Connect(instance).type(), QDBusMessage::ReplyMessage);
  }
  testHost_->failing = QLatin1String(c.operation);
  const QDBusMessage reply = c.inDisconnect ? Disconnect(instance) : Connect(instance);
  EXPECT_EQ(reply.errorName(), QLatin1String(TestHost::kFailedError));
  EXPECT_EQ(reply.errorMessage(), QLatin1String(c.operation) + QStringLiteral(" failed."));
  // Log entries may carry an argument, as in "Add Tarvix", so only the first word is compared.
  // That it is the last entry proves that the add-in made no further call after the failure.
  EXPECT_EQ(testHost_->log.last().section(QLatin1Char(' '), 0, 0), QLatin1String(c.operation));
  EXPECT_EQ(testHost_->Items().size(), c.itemsLeft);
  EXPECT_EQ(testHost_->Connections().size(), c.connectionsLeft);
  // An item that is still in the menu must still be known to the instance, even when ConnectEvents
  // failed right after it was added.
  if (c.itemsLeft > 0) {
    EXPECT_EQ(MenuLineOf(instance), testHost_->Items().first());
  }
}

// The counts follow from the order of the steps. When ConnectEvents fails, Add has already worked:
// 1 item, 0 connections. When DisconnectEvents fails, nothing is undone yet: 1 and 1. When Remove
// fails, the events are already off: 1 and 0.
INSTANTIATE_TEST_SUITE_P(EachOperation, AddInHostFailureTest,
                         testing::Values(HostFailureCase{"AddInMenu", false, 0, 0},
                                         HostFailureCase{"MenuItems", false, 0, 0},
                                         HostFailureCase{"Add", false, 0, 0},
                                         HostFailureCase{"ConnectEvents", false, 1, 0},
                                         HostFailureCase{"DisconnectEvents", true, 1, 1},
                                         HostFailureCase{"Remove", true, 1, 0}),
                         [](const auto& info) { return std::string(info.param.operation); });

class AddInShortLimitTest : public AddInBusTest {
 protected:
  // Set in the constructor because GoogleTest runs it before SetUp; a value put in by the test
  // body would be too late for a server started in SetUp.
  AddInShortLimitTest() {
    serverVariables_.insert(QStringLiteral("TARVIX_HOST_CALL_TIMEOUT_MS"), QStringLiteral("500"));
  }
};

TEST_F(AddInShortLimitTest, AHostThatNeverAnswersCostsTheCallTheLimitAndNothingElse) {
  const QString instance = CreateInstance();
  testHost_->hanging = QStringLiteral("Add");
  const QDBusMessage reply = Connect(instance);
  EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.NoReply"));
  // Without this the connect at the end would hang in Add again and run into the 500 ms limit.
  testHost_->hanging.clear();
  // The item never reached the add-in, so the instance has nothing to disconnect. It still exists,
  // though, and the connect that follows succeeds on it.
  EXPECT_EQ(Disconnect(instance).errorName(), QLatin1String(kObjectNotSet));
  EXPECT_EQ(Connect(instance).type(), QDBusMessage::ReplyMessage);
}

// Uses two clients: the leaver, whose instance must vanish with it, and the fixture's own host,
// whose instance must outlive that.
TEST_F(AddInBusTest, AHostThatLeavesTheBusLetsItsInstancesGo) {
  QDBusConnection leaver = session_->Connect(QStringLiteral("leaver"));
  auto leavingHost = std::make_unique<TestHost>(leaver);
  const QString instance = CreateInstance(leaver);
  const QDBusMessage connected =
      Call(leaver, instance, kClass, "ConnectAddIn", {Path(leavingHost->Application().path())});
  ASSERT_EQ(connected.type(), QDBusMessage::ReplyMessage);
  const QString mine = CreateInstance();

  // It leaves while the add-in waits for it.
  leavingHost->hanging = QStringLiteral("DisconnectEvents");
  // Sent without waiting, because the test must go on and take the host away while this call is
  // still open. Nobody reads the reply.
  leaver.asyncCall(QDBusMessage::createMethodCall(QLatin1String(kService), instance,
                                                  QLatin1String(kClass),
                                                  QStringLiteral("DisconnectAddIn"))
                   << QVariant::fromValue(short{0}));
  // The log entry proves that the request has reached the host, so from here on the add-in is
  // waiting for an answer that won't come.
  ASSERT_TRUE(Within(10000, [&] { return leavingHost->log.contains("DisconnectEvents 1"); }));
  leavingHost.reset();
  // Qt closes a named connection only when its last reference is gone. The host object goes first,
  // then this handle, and disconnectFromBus drops the reference that Qt keeps under the name.
  leaver = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(QStringLiteral("leaver"));

  // The call comes from a client that doesn't own the instance, so it is refused with AccessDenied
  // as long as the object exists. UnknownObject appears only once the add-in has noticed the
  // departure and cleaned up, hence the polling.
  EXPECT_TRUE(Within(10000, [&] {
    return Call(instance, kClass, "DisconnectAddIn", {Mode(0)}).errorName() ==
           QStringLiteral("org.freedesktop.DBus.Error.UnknownObject");
  }));
  // ObjectNotSet, not UnknownObject: this client's instance is still there and was simply never
  // connected.
  EXPECT_EQ(Disconnect(mine).errorName(), QLatin1String(kObjectNotSet));
}

// One call that a client other than the owner tries.
struct ForeignCase {
  const char* name;
  // Chooses the target: the event handler's path when true, the instance's own when false. Release
  // is the exception and goes to the factory.
  bool onHandler;
  const char* interface;
  const char* member;
};

void PrintTo(const ForeignCase& c, std::ostream* os) {
  *os << c.name;
}

class AddInForeignCallTest : public AddInBusTest,
                             public testing::WithParamInterface<ForeignCase> {};

TEST_P(AddInForeignCallTest, IsRefusedAndChangesNothing) {
  const auto& c = GetParam();
  const QString instance = CreateInstance();
  ASSERT_EQ(Connect(instance).type(), QDBusMessage::ReplyMessage);
  const QString item = MenuLineOf(instance);
  testHost_->log.clear();

  // A second connection has a unique name of its own on the bus, which makes it a different client
  // although it lives in the same process.
  QDBusConnection foreign = session_->Connect(QStringLiteral("foreign"));
  QVariantList arguments;
  const QString member = QLatin1String(c.member);
  // Each member gets arguments of the right number and types, so that the refusal can't come from
  // a malformed call. AfterClick and Introspect take none.
  if (member == QLatin1String("ConnectAddIn") || member == QLatin1String("Release")) {
    arguments = {
        Path(member == QLatin1String("Release") ? instance : QStringLiteral("/Host/Application"))};
  } else if (member == QLatin1String("DisconnectAddIn")) {
    arguments = {Mode(0)};
  } else if (member == QLatin1String("Get")) {
    // On the instance's interface TVXMenuLine doesn't exist, and its owner is told
    // UnknownProperty. A foreign caller must get AccessDenied instead, so the check of the sender
    // has to come before the lookup.
    arguments = {QLatin1String(c.onHandler ? kEvents : kClass), QStringLiteral("TVXMenuLine")};
  } else if (member == QLatin1String("Set")) {
    // The value parameter of Set is itself a D-Bus variant, so the path is wrapped a second time
    // in QDBusVariant.
    arguments = {QLatin1String(c.onHandler ? kEvents : kClass), QStringLiteral("TVXMenuLine"),
                 QVariant::fromValue(QDBusVariant(Path(QStringLiteral("/Elsewhere"))))};
  } else if (member == QLatin1String("GetAll")) {
    arguments = {QLatin1String(c.onHandler ? kEvents : kClass)};
  }
  const QString path = member == QLatin1String("Release") ? QLatin1String(kFactoryPath)
                       : c.onHandler                      ? HandlerOf(instance)
                                                          : instance;
  const QDBusMessage reply = Call(foreign, path, c.interface, c.member, arguments);

  EXPECT_EQ(reply.errorName(), QLatin1String(kAccessDenied));
  // The log was emptied after the connect, so any entry here would mean that the foreign call had
  // reached the host.
  EXPECT_TRUE(testHost_->log.isEmpty());
  EXPECT_EQ(MenuLineOf(instance), item);
  // The owner's disconnect still succeeds, so the refused call has neither released the instance
  // nor dropped its connection.
  EXPECT_EQ(Disconnect(instance).type(), QDBusMessage::ReplyMessage);
}

INSTANTIATE_TEST_SUITE_P(
    EachCall, AddInForeignCallTest,
    testing::Values(
        ForeignCase{"ConnectAddIn", false, "TarvixTool._TVXClass", "ConnectAddIn"},
        ForeignCase{"DisconnectAddIn", false, "TarvixTool._TVXClass", "DisconnectAddIn"},
        ForeignCase{"Release", false, "TarvixTool.ClassFactory", "Release"},
        ForeignCase{"AfterClick", true, "TarvixTool.TVXEvents", "AfterClick"},
        ForeignCase{"GetMenuLine", true, "org.freedesktop.DBus.Properties", "Get"},
        ForeignCase{"SetMenuLine", true, "org.freedesktop.DBus.Properties", "Set"},
        ForeignCase{"GetAll", true, "org.freedesktop.DBus.Properties", "GetAll"},
        ForeignCase{"IntrospectHandler", true, "org.freedesktop.DBus.Introspectable", "Introspect"},
        ForeignCase{"GetOnInstance", false, "org.freedesktop.DBus.Properties", "Get"},
        ForeignCase{"SetOnInstance", false, "org.freedesktop.DBus.Properties", "Set"},
        ForeignCase{"GetAllOnInstance", false, "org.freedesktop.DBus.Properties", "GetAll"},
        ForeignCase{"IntrospectInstance", false, "org.freedesktop.DBus.Introspectable",
                    "Introspect"},
        ForeignCase{"IntrospectInstanceByMemberAlone", false, "", "Introspect"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddInBusTest, TheHandlerNamesEachInterfaceOnceToIntrospection) {
  const QString instance = CreateInstance();
  ASSERT_EQ(Connect(instance).type(), QDBusMessage::ReplyMessage);
  // If the call failed, the text would hold no interface tags and the counts below would be 0, so
  // the reply's type needs no check of its own.
  const QString xml = Call(HandlerOf(instance), "org.freedesktop.DBus.Introspectable", "Introspect")
                          .arguments()
                          .value(0)
                          .toString();
  EXPECT_EQ(xml.count(QStringLiteral("<interface name=\"org.freedesktop.DBus.Properties\"")), 1);
  EXPECT_EQ(xml.count(QStringLiteral("<interface name=\"TarvixTool.TVXEvents\"")), 1);
}

TEST_F(AddInBusTest, TheOwnerIntrospectsTheInstanceAndAnyoneTheFactoryAndTheRoot) {
  const QString instance = CreateInstance();
  ASSERT_EQ(Connect(instance).type(), QDBusMessage::ReplyMessage);
  const QString xml = Call(instance, "org.freedesktop.DBus.Introspectable", "Introspect")
                          .arguments()
                          .value(0)
                          .toString();
  EXPECT_EQ(xml.count(QStringLiteral("<interface name=\"TarvixTool._TVXClass\"")), 1);
  EXPECT_EQ(xml.count(QStringLiteral("<interface name=\"org.freedesktop.DBus.Introspectable\"")),
            1);
  // The handler lies one level below the instance, and introspection names children relative to
  // their parent, hence the bare name.
  EXPECT_EQ(xml.count(QStringLiteral("<node name=\"TVXEvents\"/>")), 1);

  QDBusConnection foreign = session_->Connect(QStringLiteral("foreign"));
  // These two paths belong to no client, so a stranger may introspect them, while the same call on
  // an instance is refused.
  for (const QString& path : {QStringLiteral("/"), QString::fromLatin1(kFactoryPath)}) {
    EXPECT_EQ(Call(foreign, path, "org.freedesktop.DBus.Introspectable", "Introspect").type(),
              QDBusMessage::ReplyMessage)
        << path.toStdString();
  }
}

TEST_F(AddInBusTest, GetAndGetAllAgreeOnWhatIsUnknown) {
  const QString instance = CreateInstance();
  ASSERT_EQ(Connect(instance).type(), QDBusMessage::ReplyMessage);
  // A call on the handler or the instance and the last part of the error name it must give. GetAll
  // takes no property name, so UnknownProperty occurs only with Get.
  struct Case {
    QString path;
    const char* member;
    QVariantList arguments;
    const char* error;
  };
  const QString handler = HandlerOf(instance);
  const QString nothing = QStringLiteral("com.example.Nothing");
  const Case cases[] = {
      {handler, "Get", {nothing, QStringLiteral("TVXMenuLine")}, "UnknownInterface"},
      {handler, "GetAll", {nothing}, "UnknownInterface"},
      {handler, "Get", {QLatin1String(kEvents), QStringLiteral("Nothing")}, "UnknownProperty"},
      {instance, "Get", {nothing, QStringLiteral("TVXMenuLine")}, "UnknownInterface"},
      {instance, "GetAll", {nothing}, "UnknownInterface"},
      {instance, "Get", {QLatin1String(kClass), QStringLiteral("TVXMenuLine")}, "UnknownProperty"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(c.path, kProperties, c.member, c.arguments).errorName(),
              QStringLiteral("org.freedesktop.DBus.Error.") + QLatin1String(c.error))
        << c.path.toStdString() << " " << c.member << " "
        << c.arguments.value(0).toString().toStdString();
  }
  // The map arrives as an undecoded QDBusArgument inside the QVariant; qdbus_cast unpacks it,
  // which a plain toMap() would not do.
  const QVariantMap all = qdbus_cast<QVariantMap>(
      Call(handler, kProperties, "GetAll", {QLatin1String(kEvents)}).arguments().value(0));
  EXPECT_EQ(all.keys(), QStringList{QStringLiteral("TVXMenuLine")});
  EXPECT_EQ(Call(instance, kProperties, "GetAll", {QLatin1String(kClass)}).type(),
            QDBusMessage::ReplyMessage);
}

// The assigned path is taken as it stands and read back unchanged; the add-in doesn't ask the host
// for such an item first.
TEST_F(AddInBusTest, TheOwnerCanAssignTheMenuLine) {
  const QString instance = CreateInstance();
  ASSERT_EQ(Connect(instance).type(), QDBusMessage::ReplyMessage);
  const QDBusMessage set =
      Call(HandlerOf(instance), kProperties, "Set",
           {QLatin1String(kEvents), QStringLiteral("TVXMenuLine"),
            QVariant::fromValue(QDBusVariant(Path(QStringLiteral("/Host/Elsewhere"))))});
  ASSERT_EQ(set.type(), QDBusMessage::ReplyMessage) << set.errorMessage().toStdString();
  EXPECT_EQ(MenuLineOf(instance), QStringLiteral("/Host/Elsewhere"));
}

// Reads the resident memory of a process from Linux's /proc. A process that is gone, or a file
// without the line, gives -1.
long ResidentKiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  status.open(QIODevice::ReadOnly);
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) {
      // Cuts off the six characters of "VmRSS:" and takes the first word of the rest: "VmRSS:
      // 5120 kB" gives 5120.
      return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
  }
  return -1;
}

TEST_F(AddInBusTest, AThousandCyclesLeaveTheProcessNoBigger) {
  // The lambda returns nothing because ASSERT_EQ needs a void function; a failed assertion leaves
  // the lambda, not the whole test.
  const auto cycles = [&](int count) {
    for (int i = 0; i < count; ++i) {
      const QString instance = CreateInstance();
      ASSERT_EQ(Connect(instance).type(), QDBusMessage::ReplyMessage);
      ASSERT_EQ(Disconnect(instance).type(), QDBusMessage::ReplyMessage);
      ASSERT_EQ(Release(instance).type(), QDBusMessage::ReplyMessage);
    }
  };
  const QString keeper = CreateInstance();  // so that the server never goes idle in between
  // These cycles warm the server up, so that caches and buffers that are allocated once are
  // already part of the first measurement.
  cycles(200);
  const long before = ResidentKiB(server_.Pid());
  cycles(1000);
  const long after = ResidentKiB(server_.Pid());
  ASSERT_GT(before, 0);
#ifndef TARVIX_SANITIZED
  // Allocator noise stays well below this; a leak of even 300 bytes a cycle does not.
  RecordProperty("resident_kib_before", static_cast<int>(before));
  RecordProperty("resident_kib_after", static_cast<int>(after));
  // 300 KiB over 1000 cycles comes to about 307 bytes a cycle.
  EXPECT_LT(after - before, 300) << "before " << before << " KiB, after " << after << " KiB";
#else
  // ASan keeps freed memory in quarantine; its leak check at exit stands in for this one.
  (void)after;
#endif
}

}  // namespace
}  // namespace tarvix
