#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>

class QSocketNotifier;

namespace tarvix {

class BridgeCodeWindow;
class HostApplication;
class HostedAddIns;
class HostMenuLine;

/// The host for an environment that cannot serve D-Bus itself (LibreOffice): this process serves
/// the host's objects and keeps the add-ins of VB.INI, and the environment only shows the menu and
/// passes clicks on, over a pipe of text lines, one message a line (see BridgeLine).
///
/// In, on standard input:  connect-saved | list | switch <progId> <1|0> | click <item> |
///   code-selection <request> <startLine> <startColumn> <endLine> <endColumn> <cursorLine>
///   <cursorColumn> <text> | code-selection <request> none | code-replaced <request> <1|0>
/// Out, on standard output: ready | item-added <item> <caption> | item-removed <item> |
///   addin <progId> <1|0> <name> <comment> ... listed | state <progId> <1|0> |
///   failed <title> <sentence> | code-selection <request> |
///   code-replace <request> <startLine> <startColumn> <endLine> <endColumn> <expected> <text> |
///   bye
/// where an add-in's name and comment are its description's (see AddInDescription), and an
/// add-in without one is named by its identifier, with an empty comment. The code lines serve
/// the code pane (see BridgeCodeWindow): each code-selection or code-replace out is answered by
/// the line in with its <request>, a number unique while the bridge runs; "none" says that no
/// Basic module window is active.
/// and, for tests and benchmarks alone, with kReportAnswersVariable set: answered <item> <when>,
/// where <when> is the moment the add-in's answer to the click came, in nanoseconds of the
/// machine's monotonic clock (CLOCK_MONOTONIC).
/// The end of the input is the end of the environment: every add-in is disconnected and released,
/// "bye" is written last and the process ends. A line longer than kLineLimit is left out, with a
/// sentence on standard error.
class HostBridge : public QObject {
  Q_OBJECT

 public:
  /// The variable that, set to anything, makes the bridge report each click's answer; only tests
  /// and benchmarks set it, to see a click arrive and to time it where the add-in answers.
  static constexpr char kReportAnswersVariable[] = "TARVIX_BRIDGE_REPORTS_ANSWERS";
  /// The longest line taken in, in bytes without its line end.
  static constexpr qsizetype kLineLimit = 64 * 1024;

  HostBridge(const QDBusConnection& connection, const QString& dialect);
  ~HostBridge() override;

  /// False when the host's objects could not be put on the bus.
  bool IsServing() const;

  /// Writes "ready" and starts reading standard input.
  void Start();

 signals:
  /// Everything is let go; the process may end.
  void Finished();

 private:
  void Readable();
  void Take(QByteArrayView bytes);
  void Handle(const QStringList& fields);
  void Show(HostMenuLine* line);
  static bool ReportsAnswers();
  /// Writes a line behind the ones before it, to go with the next Send.
  void Queue(const QStringList& fields);
  void Send(const QStringList& fields);

  QDBusConnection connection_;
  BridgeCodeWindow* code_;
  HostApplication* application_;
  HostedAddIns* addIns_;
  QSocketNotifier* input_ = nullptr;
  QByteArray pending_;       // the start of a line whose end has yet to come
  bool leavingOut_ = false;  // the line that is coming is over the limit
};

}  // namespace tarvix
