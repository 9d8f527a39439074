/*
 * Runs the bridge as a child process on a private bus and talks to it over its pipe, one line per
 * command or answer, with fields separated by tabs. The tests write a command, read the answers in
 * the order they come, and compare them with expected lines, with VB.INI on disk and with standard
 * error. An unread line stays in the pipe and would be taken for the next answer, so each test has
 * to account for what the bridge writes. The second fixture adds a bus connection in the add-in's
 * role, so one test thread makes the bus calls and also answers the requests that those calls
 * cause on the pipe. Its calls are therefore asynchronous wherever the bridge must ask the pipe
 * first.
 */
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "BridgeLine.h"
#include "BusSession.h"
#include "HostBridge.h"
#include "HostSessionTest.h"
#include "HostWindow.h"

namespace tarvix {
namespace {

// Bounds a single wait, not a whole test. It must stay well above the 5 seconds after which the
// bridge itself gives up on the code window; otherwise the caller's own timeout would hide the
// bridge's error.
constexpr int kWaitMs = 20000;

// A steady clock suits the comparison with the bridge's stamp: it doesn't jump when the wall clock
// is set, so before and after keep their meaning.
qint64 MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// `tarvix-host --bridge` on a private session whose bus starts the add-in, driven through its
// pipe as LibreOffice drives it, with VB.INI in the session's folder for both sides.
class HostBridgeTest : public HostSessionTest {
 protected:
  void SetUp() override {
    HostSessionTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // bridge would be started on a session that isn't up.
    if (HasFatalFailure()) {
      return;
    }
    StartBridge();
  }

  void TearDown() override {
    // Tests that end the input leave a finished process behind; others leave it running. Kill
    // comes without the orderly end, so no test can expect lines from here.
    if (bridge_.state() != QProcess::NotRunning) {
      bridge_.kill();
      bridge_.waitForFinished(kWaitMs);
    }
    // Read after the process has ended, so the text printed for a failed test includes the
    // bridge's last words.
    if (HasFailure()) {
      std::fprintf(stderr, "The bridge's standard error:\n%s", Errors().constData());
    }
    HostSessionTest::TearDown();
  }

  // QProcess, not ChildProcess: the test writes to the bridge line by line and then closes its
  // input.
  // With `reportAnswers`, the bridge says when each click's answer came, as only tests ask.
  void StartBridge(bool reportAnswers = true) {
    // A test may start the bridge several times. Clearing here makes Errors() tell about the
    // current run only, which the tests that count reports depend on.
    errors_.clear();
    QProcessEnvironment variables = session_->ProcessVariables();
    variables.insert(QStringLiteral("XDG_DATA_DIRS"), SystemData());
    if (reportAnswers) {
      variables.insert(QLatin1String(HostBridge::kReportAnswersVariable), QStringLiteral("1"));
    }
    bridge_.setProcessEnvironment(variables);
    bridge_.start(
        QStringLiteral(TARVIX_HOST_EXECUTABLE),
        {QStringLiteral("--bridge"), QStringLiteral("--dialect"), QStringLiteral("libreoffice")});
    // Takes the greeting off the pipe, so that the first Next() of a test gives the answer to its
    // first command. Failing here only leaves StartBridge, which is why the derived SetUp checks
    // for a fatal failure again.
    ASSERT_EQ(Next(), QStringList{QStringLiteral("ready")});
  }

  // QProcess buffers what is written and sends it during a later wait or in the event loop, so a
  // Send has no effect until something such as Next(), End() or qWaitFor follows. A line may
  // itself hold a line end to send two commands in one write.
  void Send(const QByteArray& line) { bridge_.write(line + '\n'); }

  /// The next line the bridge writes, split into its fields; empty if none comes in time.
  QStringList Next() {
    // Data may arrive in pieces, so one readyRead doesn't mean a whole line. The wait starts anew
    // with each piece, and it also fails at once if the bridge has ended.
    while (!bridge_.canReadLine()) {
      if (!bridge_.waitForReadyRead(kWaitMs)) {
        return {};
      }
    }
    // Splits without decoding, which is enough for lines whose fields hold no tab or line end. An
    // empty line would give one empty field, so the empty list remains the sign that nothing came.
    return QString::fromUtf8(bridge_.readLine()).chopped(1).split(QLatin1Char('\t'));
  }

  /// The next line the bridge writes that is not the add-in asking for the code window, which is
  /// answered as an environment without a module window answers it.
  QStringList NextBesidesThePane() {
    // A timeout gives an empty list, whose value(0) is an empty string, so it leaves the loop like
    // a line that isn't a request.
    while (true) {
      const QStringList line = Next();
      if (line.value(0) != QStringLiteral("code-selection")) {
        return line;
      }
      // Field 1 is the request's number, which the answer must repeat. Left unanswered, the
      // request would keep the add-in waiting until the bridge's own time limit.
      Send("code-selection\t" + line.value(1).toUtf8() + "\tnone");
    }
  }

  /// The next line the bridge writes, decoded; empty if none comes in time.
  QStringList NextFields() {
    while (!bridge_.canReadLine()) {
      if (!bridge_.waitForReadyRead(kWaitMs)) {
        return {};
      }
    }
    // Code text can hold tabs and line ends of its own, which a plain split would mistake for
    // separators; Decode undoes what the bridge did to keep such text on one line.
    return BridgeLine::Decode(bridge_.readLine().chopped(1));
  }

  /// The bridge's unique name on the bus, as `probe` sees it.
  QString BridgeName(const QDBusConnection& probe) const {
    // The process id ties a name to the child process, so the test needs no agreed name. The first
    // name owned by that process is taken, and an empty result means that the bridge isn't on the
    // bus.
    for (const QString& name : probe.interface()->registeredServiceNames().value()) {
      if (probe.interface()->servicePid(name).value() == bridge_.processId()) {
        return name;
      }
    }
    return {};
  }

  /// Ends the bridge's input: every line it writes from then on until it ends.
  QList<QStringList> End() {
    // The channel closes only after the buffered commands have gone out, so a Send directly before
    // End() is still delivered.
    bridge_.closeWriteChannel();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this method returns
    // one.
    EXPECT_TRUE(bridge_.waitForFinished(kWaitMs));
    EXPECT_EQ(bridge_.exitCode(), 0);
    QList<QStringList> lines;
    // What the process wrote before it ended remains in QProcess's buffer, so the lines can be
    // read after the exit without waiting. Lines that earlier calls of Next() have taken are not
    // among them.
    while (bridge_.canReadLine()) {
      lines.append(QString::fromUtf8(bridge_.readLine()).chopped(1).split(QLatin1Char('\t')));
    }
    return lines;
  }

  /// What the bridge has written on its standard error so far.
  QByteArray Errors() {
    // Reading drains QProcess's buffer, so the pieces are collected in errors_ and a second call
    // still gives the earlier text. It doesn't wait; the text is complete only once the process
    // has ended.
    errors_ += bridge_.readAllStandardError();
    return errors_;
  }

  QProcess bridge_;
  QByteArray errors_;
};

const QString kTarvixComment =
    QStringLiteral("Write a Basic MsgBox statement by choosing the icon, buttons and title");

/// An "addin" line; an add-in without a description is named by its identifier.
QStringList AddInLine(const QString& progId, bool connected, const QString& name = QString(),
                      const QString& comment = QString()) {
  // An add-in called "X" that is off and has no description gives the five fields addin, X, 0, X
  // and an empty one. The empty last field is part of the line and is compared too.
  return {QStringLiteral("addin"), progId, connected ? QStringLiteral("1") : QStringLiteral("0"),
          name.isEmpty() ? progId : name, comment};
}

/// The add-in's line, named and described as its description file says.
QStringList TarvixLine(bool connected) {
  return AddInLine(QStringLiteral("TarvixTool.TVXClass"), connected, QStringLiteral("Tarvix"),
                   kTarvixComment);
}

// The path in the second field is also what a later click line names to press this item.
const QStringList kAdded{QStringLiteral("item-added"), QStringLiteral("/VBExt/MenuLine/1"),
                         QStringLiteral("Tarvix")};
const QStringList kRemoved{QStringLiteral("item-removed"), QStringLiteral("/VBExt/MenuLine/1")};
// When the add-in is really switched, this line follows the one about its menu item; when it
// already has the wanted state, this line comes alone.
const QStringList kOn{QStringLiteral("state"), QStringLiteral("TarvixTool.TVXClass"),
                      QStringLiteral("1")};
const QStringList kOff{QStringLiteral("state"), QStringLiteral("TarvixTool.TVXClass"),
                       QStringLiteral("0")};

TEST_F(HostBridgeTest, ReportsNoAnswersUnlessATestAsks) {
  // SetUp has already started a bridge with the reporting variable set, and a process keeps the
  // environment it was started with, so it has to be replaced.
  bridge_.kill();
  bridge_.waitForFinished(kWaitMs);
  StartBridge(false);
  Send("connect-saved");
  EXPECT_EQ(Next(), kAdded);
  EXPECT_EQ(Next(), kOn);
  Send("click\t/VBExt/MenuLine/1");
  // The wait also runs the event loop that sends the buffered click. The window shows that the
  // click has taken effect before the list is asked for.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return session_->Session().VisibleWindows("Tarvix").size() == 1; }, kWaitMs));
  Send("list");
  // Had the click been reported, its "answered" line would stand before the first line of the list
  // and be returned here instead.
  EXPECT_EQ(NextBesidesThePane().value(0), QStringLiteral("addin"));
}

TEST_F(HostBridgeTest, ConnectsTheSavedAddInsPassesClicksOnAndListsVbIni) {
  Send("connect-saved");
  EXPECT_EQ(Next(), kAdded);
  EXPECT_EQ(Next(), kOn);

  // Read before the click is sent, and `heard` after its answer has been read, so the bridge's
  // stamp has to fall strictly between the two.
  const qint64 clicked = MonotonicNs();
  Send("click\t/VBExt/MenuLine/1");
  const QStringList answered = NextBesidesThePane();
  const qint64 heard = MonotonicNs();
  // Fatal, because answered[2] is read below and would be out of range in a shorter line.
  ASSERT_EQ(answered.size(), 3);
  EXPECT_EQ(answered.mid(0, 2),
            (QStringList{QStringLiteral("answered"), QStringLiteral("/VBExt/MenuLine/1")}));
  const qint64 came = answered[2].toLongLong();
  EXPECT_LT(clicked, came) << "the answer is stamped on the clock that this process reads too";
  EXPECT_LT(came, heard);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return session_->Session().VisibleWindows("Tarvix").size() == 1; }, kWaitMs));

  Send("list");
  // The add-in's open window may ask for the code selection at this point too, so those requests
  // are answered and skipped between the lines of the list.
  EXPECT_EQ(NextBesidesThePane(), TarvixLine(true));
  EXPECT_EQ(NextBesidesThePane(), QStringList{QStringLiteral("listed")});
}

TEST_F(HostBridgeTest, AFreshUserFindsTheInstalledAddInListedByNameAndRegisteredAtTheStart) {
  // The bridge from SetUp began before the user was made a fresh one, so a new one is started
  // after the change.
  bridge_.kill();
  bridge_.waitForFinished(kWaitMs);
  AsAFreshUser();
  StartBridge();
  Send("list");
  EXPECT_EQ(Next(), TarvixLine(false)) << "listed before the start has registered it";
  EXPECT_EQ(Next(), QStringList{QStringLiteral("listed")});
  // Listing alone must not write: the file appears only through connect-saved below.
  EXPECT_FALSE(QFile::exists(IniPath()));

  // One write with two commands. No item or state line may come before the list, since registering
  // the add-in gives it the value 0 and doesn't connect it.
  Send("connect-saved\nlist");
  EXPECT_EQ(Next(), TarvixLine(false));
  EXPECT_EQ(Next(), QStringList{QStringLiteral("listed")});
  // Compared as a whole, so the section name, the CR LF line ends and the absence of other keys
  // are checked together.
  EXPECT_EQ(Ini(), "[Add-Ins32]\r\nTarvixTool.TVXClass=0\r\n");

  Send("switch\tTarvixTool.TVXClass\t1");
  EXPECT_EQ(Next(), kAdded);
  EXPECT_EQ(Next(), kOn);
  EXPECT_EQ(Ini(), "[Add-Ins32]\r\nTarvixTool.TVXClass=1\r\n");
}

TEST_F(HostBridgeTest, SwitchesWriteVbIniAndTheEndOfTheInputLetsTheAddInsGoButKeepsTheirValue) {
  Send("switch\tTarvixTool.TVXClass\t1");
  EXPECT_EQ(Next(), kAdded);
  EXPECT_EQ(Next(), kOn);
  Send("switch\tTarvixTool.TVXClass\t1");
  // A second item-added line would be read here in place of the state, so this also shows that the
  // add-in wasn't connected twice.
  EXPECT_EQ(Next(), kOn) << "already on: nothing more happens";

  Send("switch\tTarvixTool.TVXClass\t0");
  EXPECT_EQ(Next(), kRemoved);
  EXPECT_EQ(Next(), kOff);
  EXPECT_TRUE(Ini().contains("TarvixTool.TVXClass=0"));

  Send("switch\tTarvixTool.TVXClass\t1");
  // Only the kind of line is compared, which leaves open the path given to the item when it is
  // added a second time.
  EXPECT_EQ(Next().value(0), QStringLiteral("item-added"));
  EXPECT_EQ(Next(), kOn);
  EXPECT_TRUE(Ini().contains("TarvixTool.TVXClass=1"));

  // Closes the channel directly instead of calling End(), so that the lines can be taken one at a
  // time and the removed item's path again be left open.
  bridge_.closeWriteChannel();
  EXPECT_EQ(Next().value(0), QStringLiteral("item-removed")) << "disconnected at the end";
  EXPECT_EQ(Next(), kOff);
  EXPECT_EQ(Next(), QStringList{QStringLiteral("bye")});
  ASSERT_TRUE(bridge_.waitForFinished(kWaitMs));
  EXPECT_EQ(bridge_.exitCode(), 0);
  // A switch to 0 writes 0, but the disconnection at the end must leave the saved 1 alone,
  // although both send the same kinds of lines.
  EXPECT_TRUE(Ini().contains("TarvixTool.TVXClass=1")) << "connected again at the next start";
}

TEST_F(HostBridgeTest, AMissingAddInIsReportedAndStaysOff) {
  Send("switch\tTarvixTest.Missing\t1");
  const QStringList failed = Next();
  EXPECT_EQ(failed.value(0), QStringLiteral("failed"));
  EXPECT_EQ(failed.value(1), QStringLiteral("TarvixTest.Missing"));
  // The third field gives the reason. Its wording isn't fixed here; it just has to be there.
  EXPECT_FALSE(failed.value(2).isEmpty());
  EXPECT_EQ(Next(), (QStringList{QStringLiteral("state"), QStringLiteral("TarvixTest.Missing"),
                                 QStringLiteral("0")}));
  // A failed switch must leave no key behind, neither 1 nor 0.
  EXPECT_FALSE(Ini().contains("TarvixTest.Missing"));
}

TEST_F(HostBridgeTest, ConnectsAndListsAVbIniOfManyKeysAsTheProfileLayerReadsIt) {
  // Many keys at "0" around the add-in's quoted and blank-padded "1", a later spelling of it in
  // another case (the first one counts), a missing add-in at "1", comments, and a second section
  // of the same name, which is never read.
  constexpr int kManyKeys = 40000;
  QByteArray ini = "; the host's add-ins\r\n[Add-Ins32]\r\n";
  QList<QStringList> listing;
  for (int i = 0; i < kManyKeys; ++i) {
    // Puts the two special keys after the first 20000 plain ones, so that the list must follow the
    // file's order. With them, the expected list has 40002 entries.
    if (i == kManyKeys / 2) {
      ini += "  TarvixTool.TVXClass = \"1\"  \r\n; between the keys\r\nTarvixTest.Missing=1\r\n";
      listing.append(TarvixLine(true));
      listing.append(AddInLine(QStringLiteral("TarvixTest.Missing"), false));
    }
    const QString key = QStringLiteral("TarvixTest.Key%1").arg(i);
    ini += key.toUtf8() + "=0\r\n";
    listing.append(AddInLine(key, false));
  }
  // Nothing in this tail is added to `listing`: the first line repeats a key already listed, and
  // the others lie outside the section that is read.
  ini +=
      "tarvixtool.tvxclass=0\r\n[Other]\r\nTarvixTest.Other=1\r\n"
      "[add-ins32]\r\nTarvixTest.Later=1\r\n";
  // The bridge is already running, so the test relies on it reading the file when a command needs
  // it rather than before it says ready.
  QFile file(IniPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(ini);
  file.close();

  Send("connect-saved");
  // The missing add-in's failure and the add-in's answers come in either order.
  QList<QStringList> connecting;
  // Exactly three lines are due: one failure, one added item and one state. A fourth would turn up
  // as the first line of the list below and make the comparison fail.
  for (int i = 0; i < 3; ++i) {
    connecting.append(Next());
    ASSERT_FALSE(connecting.last().isEmpty()) << "answer " << i << " did not come";
  }
  // Sorting makes the arrival order irrelevant: by their first fields, "failed" comes before
  // "item-added", and that before "state".
  std::sort(connecting.begin(), connecting.end());
  EXPECT_EQ(connecting[0].mid(0, 2),
            (QStringList{QStringLiteral("failed"), QStringLiteral("TarvixTest.Missing")}));
  EXPECT_EQ(connecting[1], kAdded);
  EXPECT_EQ(connecting[2], kOn);

  Send("list");
  QList<QStringList> listed;
  // An empty line means a timeout, so a list that breaks off ends the loop too and shows as a
  // difference in size.
  for (QStringList line = Next(); !line.isEmpty() && line != QStringList{QStringLiteral("listed")};
       line = Next()) {
    listed.append(line);
  }
  EXPECT_EQ(listed.size(), listing.size());
  // Compares with == inside EXPECT_TRUE so that a failure names one position, counted from 0,
  // rather than printing two lists of some 40000 entries. mismatch gets both ends, so lists of
  // unequal length are no problem.
  EXPECT_TRUE(listed == listing)
      << "the first differing line is number "
      << std::mismatch(listed.begin(), listed.end(), listing.begin(), listing.end()).first -
             listed.begin();
  EXPECT_EQ(End(), (QList<QStringList>{kRemoved, kOff, {QStringLiteral("bye")}}))
      << "no other add-in was tried";
}

TEST_F(HostBridgeTest, LeavesOutLinesOverTheLimitUpToTheirEndAndServesTheLinesAfterThem) {
  const QStringList listing = TarvixLine(false);
  const QStringList listed{QStringLiteral("listed")};
  // A list command padded by extra fields to `size` bytes, which list does not read.
  const auto list = [](qsizetype size) { return "list\t" + QByteArray(size - 5, 'x') + '\n'; };
  // `answers` holds what comes before the marker, and `reported` the number of lines expected on
  // standard error.
  struct Case {
    const char* name;
    QByteArray input;
    QList<QStringList> answers;
    int reported;
  };
  // The first two rows pin the limit from both sides: a line of exactly the limit is served, one
  // byte more gets no answer and one report. In the third, the line end after the long run
  // finishes the skipped line, so the list after it must be read as a command of its own.
  const Case cases[] = {
      {"a line at the limit", list(HostBridge::kLineLimit), {listing, listed}, 0},
      {"a line one byte over it", list(HostBridge::kLineLimit + 1), {}, 1},
      {"64 MiB without a line end, then the end and a command",
       QByteArray(64 << 20, 'x') + "\nlist\n",
       {listing, listed},
       1},
      {"two lines over it around a command",
       list(HostBridge::kLineLimit * 3) + "list\n" + list(HostBridge::kLineLimit + 1),
       {listing, listed},
       2},
  };
  const QStringList marker{QStringLiteral("state"), QStringLiteral("TarvixTool.TVXClass"),
                           QStringLiteral("0")};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // End() finishes the bridge in each row, so the rows after the first start a new one, which
    // also empties the collected errors.
    if (bridge_.state() == QProcess::NotRunning) {
      StartBridge();
    }
    // Switching off an add-in that is off answers at once, and shows where the answers end.
    bridge_.write(row.input + "switch\tTarvixTool.TVXClass\t0\n");
    QList<QStringList> answers;
    // The marker line can't be confused with an answer to list, as list writes only "addin" and
    // "listed" lines here.
    for (QStringList line = Next(); !line.isEmpty() && line != marker; line = Next()) {
      answers.append(line);
    }
    EXPECT_EQ(answers, row.answers);
    // No add-in is connected, so nothing is removed and only the farewell is left.
    EXPECT_EQ(End(), QList<QStringList>{{QStringLiteral("bye")}});
    const QByteArray errors = Errors();
    // One report for a whole oversized line, however long it is. The process has ended, so no
    // report can still be under way.
    EXPECT_EQ(errors.count('\n'), row.reported) << errors.toStdString();
    for (const QByteArray& report : errors.split('\n')) {
      if (!report.isEmpty()) {
        EXPECT_TRUE(report.startsWith("tarvix-host: ")) << report.constData();
        // The limit on the length shows that a report doesn't repeat the oversized line itself.
        EXPECT_LT(report.size(), 200);
      }
    }
  }
}

TEST_F(HostBridgeTest, TheEndOfTheInputRightAfterASwitchLetsTheAddInGoOnceAndThenSaysBye) {
  const QStringList bye{QStringLiteral("bye")};
  // `saved` is the value in VB.INI at the start, `before` is a command whose answers are awaited,
  // and `last` is the command directly followed by the end of the input, with `afterTheEnd` as
  // what must still come.
  struct Case {
    const char* name;
    QByteArray saved;
    QByteArray before;
    QList<QStringList> beforeAnswers;
    QByteArray last;
    QList<QStringList> afterTheEnd;
    QByteArray savedAtTheEnd;
  };
  // In the first row the add-in is let go by the switch, so the end must not remove it again. In
  // the other two it has to be fully connected first and then removed, and the saved 1 survives
  // that removal.
  const Case cases[] = {
      {"switched off",
       "1",
       "connect-saved",
       {kAdded, kOn},
       "switch\tTarvixTool.TVXClass\t0",
       {kRemoved, kOff, bye},
       "0"},
      {"switched on",
       "0",
       "",
       {},
       "switch\tTarvixTool.TVXClass\t1",
       {kAdded, kOn, kRemoved, kOff, bye},
       "1"},
      {"connecting the saved add-ins",
       "1",
       "",
       {},
       "connect-saved",
       {kAdded, kOn, kRemoved, kOff, bye},
       "1"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    QFile ini(IniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Rewritten for each row, because the row before may have left another value.
    ini.write("[Add-Ins32]\r\nTarvixTool.TVXClass=" + row.saved + "\r\n");
    ini.close();
    if (bridge_.state() == QProcess::NotRunning) {
      StartBridge();
    }
    if (!row.before.isEmpty()) {
      Send(row.before);
      for (const QStringList& answer : row.beforeAnswers) {
        EXPECT_EQ(Next(), answer);
      }
    }
    Send(row.last);
    // No answer is awaited between the last command and the end of the input, so the end can
    // arrive while the switch is still at work. The lines must nevertheless come out whole and in
    // order.
    EXPECT_EQ(End(), row.afterTheEnd);
    EXPECT_EQ(Errors().toStdString(), "") << "no warning of a call without a name";
    EXPECT_TRUE(Ini().contains("TarvixTool.TVXClass=" + row.savedAtTheEnd)) << Ini().constData();
  }
}

QString DialectOf(const QDBusConnection& connection, const QString& host) {
  QDBusMessage get = QDBusMessage::createMethodCall(
      host, QStringLiteral("/VBExt/Application"), QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  get << QStringLiteral("VBExt.Application") << QStringLiteral("Dialect");
  // Serving events meanwhile: the host may live in this process.
  const QDBusReply<QDBusVariant> reply = connection.call(get, QDBus::BlockWithGui);
  // A failed call returns its error text, so a comparison with the dialect fails and shows the
  // reason.
  return reply.isValid() ? reply.value().variant().toString() : reply.error().message();
}

TEST_F(HostBridgeTest, EachHostAnswersItsDialect) {
  QDBusConnection probe = session_->Connect(QStringLiteral("probe"));
  // The name is the one passed with --dialect in StartBridge.
  EXPECT_EQ(DialectOf(probe, BridgeName(probe)), QStringLiteral("libreoffice"));

  struct Case {
    QString dialect;
    const char* connectionName;
  };
  for (const Case& host :
       {Case{QStringLiteral("vb4"), "vb4host"}, Case{QStringLiteral("vb6"), "vb6host"}}) {
    // Both hosts serve the same object path, so the probe tells them apart by the unique name of
    // the connection, and each gets its own.
    const QDBusConnection connection = session_->Connect(QLatin1String(host.connectionName));
    HostWindow window(connection, host.dialect);
    ASSERT_TRUE(window.IsServing());
    EXPECT_EQ(DialectOf(probe, connection.baseService()), host.dialect);
  }
}

// The code pane as an add-in reaches it on the bridge, with the test on the pipe in LibreOffice's
// place.
class HostBridgeCodePaneTest : public HostBridgeTest {
 protected:
  void SetUp() override {
    HostBridgeTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    addIn_ = session_->Connect(QStringLiteral("addin"));
    bridgeName_ = BridgeName(addIn_);
    // With an empty name the calls below would have no destination, so the fixture stops here.
    ASSERT_FALSE(bridgeName_.isEmpty());
  }

  /// GetSelection, or ReplaceText with `replace` as its arguments, without waiting.
  QDBusPendingCall Ask(const QVariantList& replace = {}) {
    // The choice rests on the argument list alone: no arguments means GetSelection. The two
    // methods also belong to different objects, the pane and its module.
    QDBusMessage call =
        replace.isEmpty()
            ? QDBusMessage::createMethodCall(bridgeName_, QStringLiteral("/VBExt/CodePane/1"),
                                             QStringLiteral("VBExt.CodePane"),
                                             QStringLiteral("GetSelection"))
            : QDBusMessage::createMethodCall(bridgeName_, QStringLiteral("/VBExt/CodeModule/1"),
                                             QStringLiteral("VBExt.CodeModule"),
                                             QStringLiteral("ReplaceText"));
    call.setArguments(replace);
    // Must not block: the bridge answers only after this same thread has read the request from the
    // pipe and replied to it.
    return addIn_.asyncCall(call, kWaitMs);
  }

  /// The request line that the bridge writes for a call: its fields, and its number apart.
  QStringList Request(qint64& number) {
    // A line with the fields code-replace, 7, 2 and 5 sets `number` to 7 and returns code-replace,
    // 2 and 5. If field 1 is no number, the fields stay whole so that the failed comparison shows
    // them.
    QStringList fields = NextFields();
    bool isNumber = false;
    number = fields.value(1).toLongLong(&isNumber);
    EXPECT_TRUE(isNumber) << fields.join(u' ').toStdString();
    if (isNumber) {
      fields.removeAt(1);
    }
    return fields;
  }

  /// Answers request `number` with `command` and the fields after the number.
  void Answer(const QString& command, qint64 number, const QStringList& rest) {
    // Unlike Send, nothing is appended here: Encode ends the line itself and keeps text with tabs
    // or line ends within it.
    bridge_.write(BridgeLine::Encode(QStringList{command, QString::number(number)} + rest));
  }

  static bool Wait(const QDBusPendingCall& call) {
    // Runs the event loop while waiting, which also pushes the buffered answer into the pipe.
    return QTest::qWaitFor([&] { return call.isFinished(); }, kWaitMs);
  }

  // QDBusConnection has no default constructor, so the member begins as a placeholder that SetUp
  // replaces.
  QDBusConnection addIn_{QString()};
  QString bridgeName_;
};

// The same word names the request for a selection and its answer. For a replacement they differ:
// the request is "code-replace" and the answer "code-replaced".
const QString kSelection = QStringLiteral("code-selection");
const QString kReplaced = QStringLiteral("code-replaced");

TEST_F(HostBridgeCodePaneTest, TheActivePaneIsOneObjectThatAsksLibreOffice) {
  QDBusMessage get = QDBusMessage::createMethodCall(
      bridgeName_, QStringLiteral("/VBExt/Application"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << QStringLiteral("VBExt.Application") << QStringLiteral("ActiveCodePane");
  // A blocking call is possible because the bridge knows the pane's path without asking the pipe;
  // otherwise the call would wait for a request that nobody reads.
  const QDBusReply<QDBusVariant> pane = addIn_.call(get);
  ASSERT_TRUE(pane.isValid()) << pane.error().message().toStdString();
  EXPECT_EQ(pane.value().variant().value<QDBusObjectPath>().path(),
            QStringLiteral("/VBExt/CodePane/1"));
}

TEST_F(HostBridgeCodePaneTest, ForwardsEachCallToThePipeAndAnswersItWithItsLine) {
  const QString statement =
      QStringLiteral("    If MsgBox(\"Save?\", _\n        vbYesNo) = vbYes Then");
  const QString replacement = QStringLiteral("\r\n\tMsgBox \"Hi\" , vbExclamation");
  struct Case {
    const char* name;
    QVariantList replace;  // ReplaceText's arguments; GetSelection without them
    QStringList request;   // the line out, less its number
    QString answerCommand;
    QStringList answer;   // the line in after the number
    QVariantList values;  // the reply, or none for an error
    QString error;
  };
  // A selection's answer has seven fields: start, end and cursor as line and column, then the
  // text. In the first row the last line has 29 characters, so the end is 3:30, just after the
  // last one. Without a module window the caller gets UnknownObject, while an answer that can't be
  // used gives Failed, so an add-in can tell the two apart.
  const Case cases[] = {
      {"the statement around the cursor",
       {},
       {kSelection},
       kSelection,
       {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("30"),
        QStringLiteral("3"), QStringLiteral("28"), statement},
       {2, 1, 3, 30, 3, 28, statement},
       {}},
      {"a text of CR LF lines and tabs, as the window holds it",
       {},
       {kSelection},
       kSelection,
       {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
        QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("A\tB\r\n\tC")},
       {1, 1, 2, 3, 1, 1, QStringLiteral("A\tB\r\n\tC")},
       {}},
      {"no module window",
       {},
       {kSelection},
       kSelection,
       {QStringLiteral("none")},
       {},
       QStringLiteral("org.freedesktop.DBus.Error.UnknownObject")},
      {"an answer short of its fields",
       {},
       {kSelection},
       kSelection,
       {QStringLiteral("2"), QStringLiteral("1")},
       {},
       QStringLiteral("org.freedesktop.DBus.Error.Failed")},
      {"a place that is not a number",
       {},
       {kSelection},
       kSelection,
       {QStringLiteral("2"), QStringLiteral("x"), QStringLiteral("3"), QStringLiteral("30"),
        QStringLiteral("3"), QStringLiteral("28"), statement},
       {},
       QStringLiteral("org.freedesktop.DBus.Error.Failed")},
      {"the other call's answer",
       {},
       {kSelection},
       kReplaced,
       {QStringLiteral("1")},
       {},
       QStringLiteral("org.freedesktop.DBus.Error.Failed")},
      {"a replacement made",
       {2, 5, 2, 16, QStringLiteral("MsgBox \"Hi\""), replacement},
       {QStringLiteral("code-replace"), QStringLiteral("2"), QStringLiteral("5"),
        QStringLiteral("2"), QStringLiteral("16"), QStringLiteral("MsgBox \"Hi\""), replacement},
       kReplaced,
       {QStringLiteral("1")},
       {true},
       {}},
      {"a replacement refused",
       {3, 9, 3, 9, QString(), QStringLiteral("\n    Beep")},
       {QStringLiteral("code-replace"), QStringLiteral("3"), QStringLiteral("9"),
        QStringLiteral("3"), QStringLiteral("9"), QString(), QStringLiteral("\n    Beep")},
       kReplaced,
       {QStringLiteral("0")},
       {false},
       {}},
      {"a replacement answered neither 1 nor 0",
       {1, 1, 1, 1, QString(), QStringLiteral("x")},
       {QStringLiteral("code-replace"), QStringLiteral("1"), QStringLiteral("1"),
        QStringLiteral("1"), QStringLiteral("1"), QString(), QStringLiteral("x")},
       kReplaced,
       {QStringLiteral("yes")},
       {},
       QStringLiteral("org.freedesktop.DBus.Error.Failed")},
  };
  QSet<qint64> numbers;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const QDBusPendingCall call = Ask(row.replace);
    qint64 number = 0;
    EXPECT_EQ(Request(number), row.request);
    EXPECT_FALSE(numbers.contains(number)) << "each request has a number of its own";
    numbers.insert(number);
    // The number decides which call an answer belongs to, and its command must fit as well: a
    // "code-replaced" with a selection's number fails that call.
    Answer(row.answerCommand, number, row.answer);
    ASSERT_TRUE(Wait(call));
    const QDBusMessage reply = call.reply();
    if (row.error.isEmpty()) {
      EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
      EXPECT_EQ(reply.arguments(), row.values);
    } else {
      EXPECT_EQ(reply.errorName(), row.error);
      EXPECT_FALSE(reply.errorMessage().isEmpty());
    }
  }
  // Unusable answers are reported to the caller through the bus error and not on standard error.
  EXPECT_EQ(Errors().toStdString(), "");
}

TEST_F(HostBridgeCodePaneTest, ACallWithoutAnAnswerFailsAloneAndItsLateAnswerIsDropped) {
  // Place 1:1 to 1:5 with the cursor at the end, which fits the four-letter texts used below.
  const auto selection = [](const QString& text) {
    return QStringList{QStringLiteral("1"),
                       QStringLiteral("1"),
                       QStringLiteral("1"),
                       QStringLiteral("5"),
                       QStringLiteral("1"),
                       QStringLiteral("5"),
                       text};
  };
  const QDBusPendingCall unanswered = Ask();
  qint64 unansweredNumber = 0;
  EXPECT_EQ(Request(unansweredNumber), QStringList{kSelection});

  // Meanwhile the bridge serves the other calls and lines.
  const QDBusPendingCall answered = Ask();
  qint64 answeredNumber = 0;
  EXPECT_EQ(Request(answeredNumber), QStringList{kSelection});
  EXPECT_NE(answeredNumber, unansweredNumber);
  Answer(kSelection, answeredNumber, selection(QStringLiteral("Beep")));
  ASSERT_TRUE(Wait(answered));
  EXPECT_EQ(answered.reply().arguments().value(6).toString(), QStringLiteral("Beep"));
  // Still pending although a later request has been answered, so requests don't wait for one
  // another. This holds only while the steps so far take less than the bridge's 5 seconds.
  EXPECT_FALSE(unanswered.isFinished());
  Send("list");
  EXPECT_EQ(Next().value(0), QStringLiteral("addin"));
  EXPECT_EQ(Next(), QStringList{QStringLiteral("listed")});
  EXPECT_FALSE(unanswered.isFinished());

  ASSERT_TRUE(Wait(unanswered));
  // The message checked next is the bridge's own, so the error can't come from the longer timeout
  // that Ask gave the call.
  EXPECT_EQ(unanswered.reply().errorName(), QStringLiteral("org.freedesktop.DBus.Error.NoReply"));
  EXPECT_EQ(unanswered.reply().errorMessage(),
            QStringLiteral("LibreOffice's code window did not answer within 5 seconds."));

  // Written before the next call's answer, and a pipe keeps its order, so the bridge meets the
  // late line first. Were it matched to whatever call is open, the text below would be "late".
  Answer(kSelection, unansweredNumber, selection(QStringLiteral("late")));
  const QDBusPendingCall next = Ask();
  qint64 nextNumber = 0;
  EXPECT_EQ(Request(nextNumber), QStringList{kSelection});
  EXPECT_NE(nextNumber, unansweredNumber) << "a number is never used again";
  Answer(kSelection, nextNumber, selection(QStringLiteral("Stop")));
  ASSERT_TRUE(Wait(next));
  EXPECT_EQ(next.reply().arguments().value(6).toString(), QStringLiteral("Stop"));
  EXPECT_EQ(Errors().toStdString(), "");
}

}  // namespace
}  // namespace tarvix
