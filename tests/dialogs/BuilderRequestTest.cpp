/*
 * Exercises the builder's D-Bus interface from several connections on a private bus and checks who
 * is answered, when and with what. A RequestStatement call stays pending while the builder's form
 * is open, until Copy or closing the form completes it; the tests press the real buttons and then
 * compare the reply with the recorded notices and clipboard texts. The builder runs in the test's
 * own process, so a wait has to keep the event loop turning for an answer to come at all. A check
 * that a call is still pending means something only after Settle has run for its requester.
 */
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Environment.h"
#include "FakeServices.h"
#include "SessionBuilder.h"
#include "SessionBus.h"
#include "TestBuilder.h"

// A failed comparison shows the text.
static void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace tarvix {
namespace {

// Bounds the tests' own waits, not the calls, which are sent without a practical timeout.
constexpr int kWaitMs = 10000;
constexpr char kName[] = "io.github.ombrel.tarvix";
constexpr char kPath[] = "/io/github/ombrel/tarvix";
constexpr char kInterface[] = "io.github.ombrel.tarvix.Builder";
constexpr char kAnotherWaits[] =
    "The builder is still open for an earlier request; copy or close it first, then ask again.";
constexpr char kInitialStatement[] =
    R"(MsgBox "Your Dialog Message here." , vbCritical , "Dialog")";

// The session's builder in this process, on the offscreen platform with the fake services, so
// that every notice is seen as the builder says it; its requesters are other connections to the
// same private bus, as an editor's would be.
class BuilderRequestTest : public FormsFixture {
 protected:
  // The base class installs the fake services first, so that the builder's notices are recorded,
  // and the bus has to be up before Connect can use its address.
  void SetUp() override {
    FormsFixture::SetUp();
    bus_ = std::make_unique<SessionBus>(Environment::Current());
    ASSERT_TRUE(bus_->IsUp()) << "dbus-daemon did not start";
    session_ = std::make_unique<SessionBuilder>(Connect("builder"), TestBuilder());
    // Requesters address the well-known name, so the builder has to own it before the first call.
    // On a fresh private bus no other builder can hold it, hence Owned and no hand-over.
    ASSERT_EQ(session_->ClaimOrHandOver({}), SessionBuilder::Claim::Owned);
  }

  void TearDown() override {
    // The Basic of new statements is the program's, which outlives a test.
    TestBuilder().Show({Dialect::Vb4});
    // Closes the form while the session and the bus still exist, since closing may have a waiting
    // request to answer. The session goes next, then the connections, and the bus that they all
    // use goes last.
    FormsFixture::TearDown();
    session_.reset();
    for (const QString& name : connections_) {
      QDBusConnection::disconnectFromBus(name);
    }
    bus_.reset();
  }

  // Qt keeps connections by name for the whole process, so asking again for a known name returns
  // the same connection, and with it the same requester on the bus. The check keeps a name from
  // being listed twice.
  QDBusConnection Connect(const QString& name) {
    if (!connections_.contains(name)) {
      connections_.append(name);
    }
    return QDBusConnection::connectToBus(QString::fromStdString(bus_->Address()), name);
  }

  // A call that waits as long as the user does, as a requester makes it.
  QDBusPendingCall Call(const QString& requester, const char* method, const QVariantMap& settings) {
    QDBusMessage call = QDBusMessage::createMethodCall(kName, kPath, kInterface, method);
    call << settings;
    // The default timeout would fail the call after some 25 seconds with an error that the builder
    // never sent; the largest int means no timeout.
    return Connect(requester).asyncCall(call, std::numeric_limits<int>::max());
  }

  // Once the builder has answered a call that the requester makes after its others, it has
  // handled those, and any answer it gave them has come: it answers each in turn, on the one
  // connection.
  void Settle(const QString& requester) {
    // Introspect leaves the form and the waiting request alone, so it can serve as a marker behind
    // the earlier calls.
    QDBusPendingCall last = Connect(requester).asyncCall(QDBusMessage::createMethodCall(
        kName, kPath, "org.freedesktop.DBus.Introspectable", "Introspect"));
    EXPECT_TRUE(QTest::qWaitFor([&last] { return last.isFinished(); }, kWaitMs));
    QCoreApplication::sendPostedEvents();
  }

  // When this returns the builder has handled the request: the form shows it, and the call is
  // finished only if it was refused or answered without waiting for the user.
  QDBusPendingCall Request(const QString& requester, const QVariantMap& settings) {
    QDBusPendingCall call = Call(requester, "RequestStatement", settings);
    Settle(requester);
    return call;
  }

  // May be used again on a finished call, which gives the same message at once. If the wait runs
  // out, the expectation fails and the message is of type InvalidMessage.
  static QDBusMessage Reply(QDBusPendingCall& call) {
    EXPECT_TRUE(QTest::qWaitFor([&call] { return call.isFinished(); }, kWaitMs));
    QCoreApplication::sendPostedEvents();
    return call.reply();
  }

  // The answer's a{sv}, which a call made without its types leaves unread.
  static QVariantMap Statement(QDBusPendingCall& call) {
    // value(0) gives an invalid variant for a reply without arguments, so the result is then an
    // empty map and no out-of-range access.
    return qdbus_cast<QVariantMap>(Reply(call).arguments().value(0));
  }

  // The form has to be loaded. The reply that a click causes may still be on its way when this
  // returns, so callers go on to wait for it with Reply.
  void Press(const char* button) {
    QTest::mouseClick(Child<QPushButton>(TestBuilder().Form(), button), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
  }

  QString Message() {
    return Child<QPlainTextEdit>(TestBuilder().Form(), "MsgBoxTxt")->toPlainText();
  }

  // In the order shown, since the test began or last cleared Messages.
  std::vector<QString> Notices() const {
    std::vector<QString> notices;
    for (const FakeServices::Message& message : services_.Messages) {
      notices.push_back(message.Text);
    }
    return notices;
  }

 private:
  std::unique_ptr<SessionBus> bus_;
  std::unique_ptr<SessionBuilder> session_;
  // Names and not connections: one left open would be handed to the next test that uses the name,
  // still tied to a bus that has gone.
  QStringList connections_;
};

// Settings is what the request sends; Statement, Dialect and Form are what the reply must hold.
struct Answer {
  const char* Name;
  QVariantMap Settings;
  const char* Statement;
  const char* Dialect;
  const char* Form;
};

// The dialect setting decides for a new statement only: libreoffice turns vbCritical into
// MB_ICONSTOP. A statement that is passed in brings its own, so MB_ICONINFORMATION is answered as
// libreoffice although vb6 was asked for. From an If line, just the MsgBox(...) part comes back,
// as a function.
TEST_F(BuilderRequestTest, CopyAnswersTheRequesterWithWhatItWrote) {
  const Answer answers[] = {
      {"a new statement", {}, kInitialStatement, "vb4", "statement"},
      {"a new statement in the Basic asked for",
       {{"dialect", "libreoffice"}},
       R"(MsgBox "Your Dialog Message here." , MB_ICONSTOP , "Dialog")",
       "libreoffice",
       "statement"},
      {"a call inside an expression",
       {{"statement", R"(If MsgBox("Go on?", vbQuestion + vbYesNo) = vbYes Then Run)"}},
       R"(MsgBox("Go on?" , vbQuestion+vbYesNo))",
       "vb4",
       "function"},
      {"a call in its own Basic, whatever the request's",
       {{"dialect", "vb6"}, {"statement", R"(MsgBox "Saved.", MB_ICONINFORMATION, "Save")"}},
       R"(MsgBox "Saved." , MB_ICONINFORMATION , "Save")",
       "libreoffice",
       "statement"},
  };
  for (const Answer& answer : answers) {
    SCOPED_TRACE(answer.Name);
    QDBusPendingCall call = Request("editor", answer.Settings);
    ASSERT_FALSE(call.isFinished());
    Press("CopyButton");
    const QDBusMessage reply = Reply(call);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const QVariantMap statement = Statement(call);
    EXPECT_EQ(statement.value("statement").toString().toStdString(), answer.Statement);
    EXPECT_EQ(statement.value("statement").toString(), services_.ClipboardTexts.back());
    EXPECT_EQ(statement.value("dialect").toString().toStdString(), answer.Dialect);
    EXPECT_EQ(statement.value("form").toString().toStdString(), answer.Form);
    // Three keys and no more, so an addition to the reply shows up here.
    EXPECT_EQ(statement.size(), 3);
    EXPECT_TRUE(Notices().empty());
    // The next request opens a builder of its own.
    TestBuilder().Form()->close();
    // Closing leaves the deletion of the form pending; it is carried out here, before the next
    // row's request.
    Unloaded();
  }
}

// The error has a name of its own, by which a requester can tell a closed builder from a refused
// request.
TEST_F(BuilderRequestTest, ClosingTheBuilderFirstAnswersWithAnError) {
  QDBusPendingCall call = Request("editor", {{"statement", R"(MsgBox "Keep it?")"}});
  Press("CloseButton");
  Unloaded();
  const QDBusMessage reply = Reply(call);
  EXPECT_EQ(reply.errorName(), "io.github.ombrel.tarvix.Error.Closed");
  EXPECT_EQ(reply.errorMessage(), "The builder was closed before a statement was copied.");
  EXPECT_TRUE(services_.ClipboardTexts.empty());
}

// What comes while a request waits, from another program, and what it may change.
struct WhileWaiting {
  const char* Name;
  const char* Method;
  QVariantMap Settings;
  /// The request is refused with the error; empty for one that is not.
  const char* Error;
  // Whether the user is told with kAnotherWaits. A Show that brings a statement is answered
  // without error and yet causes the notice, as it would have replaced the waiting one.
  bool Notice;
};

TEST_F(BuilderRequestTest, WhatComesWhileARequestWaitsLeavesItItsStatement) {
  const WhileWaiting cases[] = {
      {"a second request",
       "RequestStatement",
       {{"statement", R"(MsgBox "The second")"}},
       "io.github.ombrel.tarvix.Error.AnotherRequestWaits",
       true},
      {"a second request for a new statement",
       "RequestStatement",
       {},
       "io.github.ombrel.tarvix.Error.AnotherRequestWaits",
       true},
      {"a show request with a call", "Show", {{"statement", R"(MsgBox "The second")"}}, "", true},
      {"a show request without one", "Show", {{"dialect", "vb6"}}, "", false},
  };
  for (const WhileWaiting& second : cases) {
    SCOPED_TRACE(second.Name);
    // The fake services last for the whole test, so the previous row's notice would be counted
    // again.
    services_.Messages.clear();
    QDBusPendingCall first = Request("first", {{"statement", R"(MsgBox "The first")"}});
    QDBusPendingCall other = Call("second", second.Method, second.Settings);
    const QDBusMessage refusal = Reply(other);
    QCoreApplication::sendPostedEvents();
    if (*second.Error != '\0') {
      EXPECT_EQ(refusal.errorName().toStdString(), second.Error);
      EXPECT_EQ(refusal.errorMessage().toStdString(), kAnotherWaits);
    } else {
      EXPECT_EQ(refusal.type(), QDBusMessage::ReplyMessage);
    }
    if (second.Notice) {
      EXPECT_EQ(Notices(), std::vector<QString>{kAnotherWaits});
    } else {
      EXPECT_TRUE(Notices().empty());
    }
    EXPECT_EQ(Message(), "The first");
    // An answer wrongly sent to the first requester while the second was handled would have
    // arrived after this, so the check below is not merely too early.
    Settle("first");
    ASSERT_FALSE(first.isFinished());
    Press("CopyButton");
    EXPECT_EQ(Statement(first).value("statement").toString(), R"(MsgBox "The first")");
    TestBuilder().Form()->close();
    Unloaded();
  }
}

// The form stays open throughout: it is a waiting request that keeps others out, not an open
// builder.
TEST_F(BuilderRequestTest, AfterTheAnswerCopyOnlyCopiesAndTheNextRequestIsTaken) {
  QDBusPendingCall first = Request("first", {});
  Press("CopyButton");
  ASSERT_EQ(Reply(first).type(), QDBusMessage::ReplyMessage);
  Child<QPlainTextEdit>(TestBuilder().Form(), "MsgBoxTxt")->setPlainText("Copied again");
  Press("CopyButton");
  ASSERT_EQ(services_.ClipboardTexts.size(), 2U);
  EXPECT_EQ(services_.ClipboardTexts.back(), R"(MsgBox "Copied again" , vbCritical , "Dialog")");

  QDBusPendingCall next = Request("next", {{"statement", R"(MsgBox "The next")"}});
  EXPECT_FALSE(next.isFinished()) << "the Copy before the request answered it";
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(Message(), "The next");
  Press("CopyButton");
  EXPECT_EQ(Statement(next).value("statement").toString(), R"(MsgBox "The next")");
}

TEST_F(BuilderRequestTest, ARequesterThatLeftTheBusKeepsNoOtherWaiting) {
  // Read while still connected, since the name is needed after the connection has gone.
  const QString uniqueName = Connect("gone").baseService();
  Request("gone", {{"statement", R"(MsgBox "Never answered")"}});
  QDBusConnection::disconnectFromBus("gone");
  // The bus drops the name some time after the disconnect, so the next request has to wait until
  // the name is no longer registered.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !Connect("watcher").interface()->isServiceRegistered(uniqueName).value(); },
      kWaitMs));

  QDBusPendingCall next = Request("next", {{"statement", R"(MsgBox "Taken")"}});
  ASSERT_FALSE(next.isFinished());
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(Message(), "Taken");
  Press("CopyButton");
  EXPECT_EQ(Statement(next).value("statement").toString(), R"(MsgBox "Taken")");
}

TEST_F(BuilderRequestTest, ARequestLargerThanTheBuilderCanUseIsRefusedAndWaitsForNothing) {
  // 2,097,152 bytes, sent once as the statement and once nested in a list under a key the builder
  // does not know, so the size must count for the whole request and not just for the settings it
  // reads.
  const QByteArray twoMiB(2 * 1024 * 1024, 'x');
  const QVariantMap huge[] = {
      {{"statement", QString::fromLatin1(twoMiB)}},
      {{"unknown", QVariantList{QVariant::fromValue(QVariantMap{{"inner", twoMiB}})}}},
  };
  for (const QVariantMap& settings : huge) {
    QDBusPendingCall call = Call("editor", "RequestStatement", settings);
    EXPECT_EQ(Reply(call).errorName(), "io.github.ombrel.tarvix.Error.RequestTooLarge");
  }
  // The refusal comes before any form is opened, and the request below shows that nothing was left
  // waiting.
  EXPECT_EQ(TestBuilder().Form(), nullptr);

  QDBusPendingCall next = Request("next", {});
  ASSERT_FALSE(next.isFinished());
  EXPECT_TRUE(Notices().empty());
  Press("CopyButton");
  EXPECT_EQ(Statement(next).value("statement").toString(), kInitialStatement);
}

}  // namespace
}  // namespace tarvix
