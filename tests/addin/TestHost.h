#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "FakeCodePane.h"

namespace tarvix {

/// The host's side of the protocol for tests: one object that serves all the VBExt interfaces at
/// every path it offers, logs each call, and fails or never answers the operation it is told to.
class TestHost : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  static constexpr char kApplicationPath[] = "/Host/Application";
  static constexpr char kCodePanePath[] = "/Host/CodePane";
  static constexpr char kOtherCodePanePath[] = "/Host/CodePane2";
  static constexpr char kCodeModulePath[] = "/Host/CodeModule";
  static constexpr char kFailedError[] = "com.example.TestHost.Failed";

  explicit TestHost(const QDBusConnection& connection);
  ~TestHost() override;

  struct EventConnection {
    QString line;
    QString sender;
    QString handler;
  };

  QStringList log;
  QString failing;  // the operation to fail: "AddInMenu", "MenuItems", "Add", ...
  QString hanging;  // the operation never to answer
  QString slow;     // the operation to answer only after slowMs
  int slowMs = 0;
  bool addsNothing = false;
  /// The application's property Dialect, of whatever type; none by default, as in hosts older
  /// than it. "Dialect" in `failing` or `hanging` fails it or leaves it unanswered.
  QVariant dialect;
  /// The application's code pane, none by default, as in hosts older than it.
  FakeCodePane pane;
  /// How many of the pane's calls were left unanswered, for the add-in's limit to end.
  int unansweredPaneCalls = 0;

  QDBusObjectPath Application() const { return QDBusObjectPath(QLatin1String(kApplicationPath)); }
  QStringList Items() const { return items_.keys(); }
  QString CaptionOf(const QString& item) const { return items_.value(item); }
  const QMap<int, EventConnection>& Connections() const { return connections_; }

  /// Answers the pane's held calls with what the pane holds now; how many there were.
  int ReleaseHeld();

  // VBExt.Application, VBExt.AddInMenu, VBExt.MenuItems and VBExt.MenuLine
  QDBusObjectPath AddInMenu();
  QDBusObjectPath MenuItems();
  QDBusObjectPath Add(const QString& caption);
  void Remove(const QDBusObjectPath& item);
  int ConnectEvents(const QDBusObjectPath& handler);
  void DisconnectEvents(int connectionId);
  // VBExt.CodePane and VBExt.CodeModule
  int GetSelection(int& startColumn, int& endLine, int& endColumn, int& cursorLine,
                   int& cursorColumn, QString& text);
  bool ReplaceText(int startLine, int startColumn, int endLine, int endColumn,
                   const QString& expected, const QString& text);
  // org.freedesktop.DBus.Properties
  QDBusVariant Get(const QString& interfaceName, const QString& propertyName);

 private:
  /// Logs the call; false when the test wants it failed or unanswered, which is then done.
  bool Serves(const QString& operation, const QString& detail = {});
  /// Gives `value` back, and sends it only later when the operation is the slow one.
  template <class T>
  T Answered(const T& value) {
    AnswerLater({QVariant::fromValue(value)});
    return value;
  }
  void AnswerLater(const QVariantList& values);
  /// Logs the pane's call; true when it is to be answered now with `answer()`, which it then
  /// is. Otherwise it is failed, left unanswered or held as the pane says.
  bool ServesPane(const char* call, FakeCodePane::Answer how, std::function<QVariantList()> answer);
  /// What GetSelection of pane object `object` gives.
  QVariantList Selection(int object) const;

  QDBusConnection connection_;
  QMap<QString, QString> items_;
  QMap<int, EventConnection> connections_;
  QList<QDBusMessage> unanswered_;
  std::vector<std::pair<QDBusMessage, std::function<QVariantList()>>> held_;
  QDBusMessage slowCall_;
  int lastItem_ = 0;
  int lastConnection_ = 0;
};

}  // namespace tarvix
