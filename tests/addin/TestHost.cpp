/*
 * Plays the host on a D-Bus connection and lets tests decide how calls end. One object sits behind
 * all the paths, so methods read message().path() where they must know which object was called.
 * Menu, event and Dialect calls go through Serves and then Answered or AnswerLater, steered by
 * `failing`, `hanging` and `slow`. Pane calls go through ServesPane, steered by the settings in
 * `pane`. Both ways use message(), so they need a call that came over the bus.
 */
#include "TestHost.h"

#include <QDBusError>
#include <QTimer>

#include "TestAddInMenuAdaptor.h"
#include "TestApplicationAdaptor.h"
#include "TestCodeModuleAdaptor.h"
#include "TestCodePaneAdaptor.h"
#include "TestMenuItemsAdaptor.h"
#include "TestMenuLineAdaptor.h"
#include "TestPropertiesAdaptor.h"

namespace tarvix {

namespace {

constexpr char kAddInMenuPath[] = "/Host/AddInMenu";
constexpr char kMenuItemsPath[] = "/Host/MenuItems";

}  // namespace

// ExportAdaptors publishes the adaptors that are children of the registered object, so each is
// parented to the host, which also deletes it.
TestHost::TestHost(const QDBusConnection& connection) : connection_(connection) {
  new TestApplicationAdaptor(this);
  new TestAddInMenuAdaptor(this);
  new TestMenuItemsAdaptor(this);
  new TestMenuLineAdaptor(this);
  new TestCodePaneAdaptor(this);
  new TestCodeModuleAdaptor(this);
  new TestPropertiesAdaptor(this);
  for (const char* path : {kApplicationPath, kAddInMenuPath, kMenuItemsPath, kCodePanePath,
                           kOtherCodePanePath, kCodeModulePath}) {
    connection_.registerObject(QLatin1String(path), this, QDBusConnection::ExportAdaptors);
  }
}

TestHost::~TestHost() {
  for (const char* path : {kApplicationPath, kAddInMenuPath, kMenuItemsPath, kCodePanePath,
                           kOtherCodePanePath, kCodeModulePath}) {
    connection_.unregisterObject(QLatin1String(path));
  }
  for (const QString& item : items_.keys()) {
    connection_.unregisterObject(item);
  }
}

// The log entry comes first, so a failed or unanswered call is logged too: Add with the caption
// Tools gives "Add Tools". After false the caller's return value is not sent, since an error or a
// delayed reply has taken its place. The slow operation still gives true: its work is done at once
// and only the reply waits.
bool TestHost::Serves(const QString& operation, const QString& detail) {
  log.append(detail.isEmpty() ? operation : operation + QLatin1Char(' ') + detail);
  if (operation == failing) {
    sendErrorReply(QLatin1String(kFailedError), operation + QStringLiteral(" failed."));
    return false;
  }
  if (operation == hanging) {
    setDelayedReply(true);
    unanswered_.append(message());
    return false;
  }
  if (operation == slow) {
    setDelayedReply(true);
    slowCall_ = message();
  }
  return true;
}

// Unless the call is the slow one, slowCall_ is a default message and Qt sends the usual reply.
// Otherwise the reply is built now and kept by the timer, so slowCall_ can be cleared for the next
// call. With the host as context, a timer still pending when the host is destroyed sends nothing.
void TestHost::AnswerLater(const QVariantList& values) {
  if (slowCall_.type() != QDBusMessage::MethodCallMessage) {
    return;
  }
  QTimer::singleShot(slowMs, this,
                     [this, reply = slowCall_.createReply(values)] { connection_.send(reply); });
  slowCall_ = QDBusMessage();
}

QDBusObjectPath TestHost::AddInMenu() {
  return Serves(QStringLiteral("AddInMenu"))
             ? Answered(QDBusObjectPath(QLatin1String(kAddInMenuPath)))
             : QDBusObjectPath();
}

QDBusObjectPath TestHost::MenuItems() {
  return Serves(QStringLiteral("MenuItems"))
             ? Answered(QDBusObjectPath(QLatin1String(kMenuItemsPath)))
             : QDBusObjectPath();
}

QDBusObjectPath TestHost::Add(const QString& caption) {
  if (!Serves(QStringLiteral("Add"), caption)) {
    return {};
  }
  if (addsNothing) {
    return Answered(QDBusObjectPath(QStringLiteral("/")));
  }
  // The counter only rises, so a removed item's path is not given out again; the first is
  // /Host/MenuLine/1.
  const QString item = QStringLiteral("/Host/MenuLine/%1").arg(++lastItem_);
  items_.insert(item, caption);
  connection_.registerObject(item, this, QDBusConnection::ExportAdaptors);
  return Answered(QDBusObjectPath(item));
}

void TestHost::Remove(const QDBusObjectPath& item) {
  if (Serves(QStringLiteral("Remove"), item.path())) {
    items_.remove(item.path());
    connection_.unregisterObject(item.path());
    AnswerLater({});
  }
}

// The menu line is known only from the path of the call. Ids start at 1; the 0 after a refused
// call is not sent.
int TestHost::ConnectEvents(const QDBusObjectPath& handler) {
  if (!Serves(QStringLiteral("ConnectEvents"), message().path())) {
    return 0;
  }
  connections_.insert(++lastConnection_, {message().path(), message().service(), handler.path()});
  return Answered(lastConnection_);
}

void TestHost::DisconnectEvents(int connectionId) {
  if (Serves(QStringLiteral("DisconnectEvents"), QString::number(connectionId))) {
    connections_.remove(connectionId);
    AnswerLater({});
  }
}

// Each branch replies by hand or not at all and returns false, and the callers ignore the result.
// A held call keeps its `answer` function, which runs only on release. Answer::Nothing takes the
// default branch: it is an ordinary reply, whose empty content comes from `reference` in Get.
bool TestHost::ServesPane(const char* call, FakeCodePane::Answer how,
                          std::function<QVariantList()> answer) {
  pane.calls.emplace_back(call);
  switch (how) {
    case FakeCodePane::Answer::Fails:
      sendErrorReply(QLatin1String(kFailedError), QStringLiteral("%1 failed.").arg(call));
      return false;
    case FakeCodePane::Answer::Missing:
      sendErrorReply(QDBusError::UnknownProperty, QStringLiteral("No property %1.").arg(call));
      return false;
    case FakeCodePane::Answer::NoAnswer:
      setDelayedReply(true);
      unanswered_.append(message());
      ++unansweredPaneCalls;
      return false;
    case FakeCodePane::Answer::Held:
      setDelayedReply(true);
      held_.emplace_back(message(), std::move(answer));
      return false;
    default:
      setDelayedReply(true);
      connection_.send(message().createReply(answer()));
      return false;
  }
}

// held_ is emptied first, so each call is answered once. GetSelection and ReplaceText read the
// pane at this point, while a held property reference keeps the path chosen when the call came in.
int TestHost::ReleaseHeld() {
  const auto held = std::exchange(held_, {});
  for (const auto& [call, answer] : held) {
    connection_.send(call.createReply(answer()));
  }
  return static_cast<int>(held.size());
}

QVariantList TestHost::Selection(int object) const {
  if (object != pane.activeObject) {
    return {1, 1, 1, 1, 1, 1, QString()};
  }
  const SourcePlace end = pane.End();
  return {static_cast<int>(pane.begin.Line),  static_cast<int>(pane.begin.Column),
          static_cast<int>(end.Line),         static_cast<int>(end.Column),
          static_cast<int>(pane.cursor.Line), static_cast<int>(pane.cursor.Column),
          QString::fromStdString(pane.text)};
}

int TestHost::GetSelection(int&, int&, int&, int&, int&, QString&) {
  const int object = message().path() == QLatin1String(kOtherCodePanePath) ? 2 : 1;
  ServesPane(object == 1 ? "GetSelection" : "GetSelection 2", pane.getSelection,
             [this, object] { return Selection(object); });
  return 0;
}

// The request is recorded before its outcome is decided, so a failed or held one is in
// pane.replacements as well.
bool TestHost::ReplaceText(int startLine, int startColumn, int endLine, int endColumn,
                           const QString& expected, const QString& text) {
  pane.replacements.push_back(
      {startLine, startColumn, endLine, endColumn, expected.toStdString(), text.toStdString()});
  ServesPane("ReplaceText", pane.replaceText,
             [this] { return QVariantList{QVariant(pane.replaced)}; });
  return false;
}

QDBusVariant TestHost::Get(const QString& interfaceName, const QString& propertyName) {
  const QString property = interfaceName + QLatin1Char('.') + propertyName;
  // An object path of the pane's, or the empty reference when the pane answers "nothing".
  const auto reference = [](FakeCodePane::Answer how, const char* path) {
    const QString object =
        how == FakeCodePane::Answer::Nothing ? QStringLiteral("/") : QLatin1String(path);
    return [object] {
      return QVariantList{
          QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(object))))};
    };
  };
  if (message().path() == QLatin1String(kApplicationPath) &&
      property == QLatin1String("VBExt.Application.ActiveCodePane")) {
    ServesPane("ActiveCodePane", pane.activeCodePane,
               reference(pane.activeCodePane,
                         pane.activeObject == 1 ? kCodePanePath : kOtherCodePanePath));
    return {};
  }
  if ((message().path() == QLatin1String(kCodePanePath) ||
       message().path() == QLatin1String(kOtherCodePanePath)) &&
      property == QLatin1String("VBExt.CodePane.CodeModule")) {
    ServesPane("CodeModule", pane.codeModule, reference(pane.codeModule, kCodeModulePath));
    return {};
  }
  // With no Dialect set the property is reported as unknown and is not logged, since Serves is not
  // reached.
  if (message().path() != QLatin1String(kApplicationPath) ||
      property != QLatin1String("VBExt.Application.Dialect") || !dialect.isValid()) {
    sendErrorReply(QDBusError::UnknownProperty,
                   QStringLiteral("No property %1 is on %2.").arg(propertyName, interfaceName));
    return {};
  }
  if (!Serves(QStringLiteral("Dialect"))) {
    return {};
  }
  return Answered(QDBusVariant(dialect));
}

}  // namespace tarvix
