#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "BusSession.h"
#include "ChildProcess.h"

namespace tarvix {

/// A private session under openbox with the add-in registered and saved as connected in VB.INI,
/// in which a test opens the builder as each of its requesters does: `tarvix --builder` and the
/// reference host's bridge, whose click the add-in answers.
template <typename Param>
class BuilderRequestersTest : public testing::TestWithParam<Param> {
 protected:
  static constexpr int kWaitMs = 20000;

  void SetUp() override {
    session_ = BusSession::StartingTheAddIn(TARVIX_EXECUTABLE, TestSession::Frames::WindowManager);
    ASSERT_TRUE(session_->IsUp());
    const QString config = QString::fromStdString(session_->Session().ConfigHome());
    QDir().mkpath(config + QStringLiteral("/tarvix"));
    QFile ini(config + QStringLiteral("/tarvix/VB.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Add-Ins32]\r\nTarvixTool.TVXClass=1\r\n");
  }

  void TearDown() override {
    if (bridge_.state() != QProcess::NotRunning) {
      bridge_.kill();
      bridge_.waitForFinished(kWaitMs);
    }
    processes_.clear();
    session_.reset();
  }

  const Environment& Variables() const { return session_->Variables(); }

  ChildProcess& StartBuilder(const std::vector<std::string>& more = {}) {
    auto& process = processes_.emplace_back(std::make_unique<ChildProcess>());
    std::vector<std::string> command{TARVIX_EXECUTABLE, "--builder"};
    command.insert(command.end(), more.begin(), more.end());
    EXPECT_TRUE(
        process->Start(ProcessRequest(command).WithEnvironment(Variables()).PassingOutputOn()));
    return *process;
  }

  // The reference host's bridge, whose menu item the add-in adds; returns the item's path once
  // the add-in is connected, and so handles the item's clicks.
  QString StartBridgeWithTheAddIn() {
    QProcessEnvironment variables = session_->ProcessVariables();
    // The bridge says when the add-in has answered a click, as it does only for tests.
    variables.insert(QStringLiteral("TARVIX_BRIDGE_REPORTS_ANSWERS"), QStringLiteral("1"));
    bridge_.setProcessEnvironment(variables);
    bridge_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bridge_.start(QStringLiteral(TARVIX_HOST_EXECUTABLE), {QStringLiteral("--bridge")});
    bridge_.write("connect-saved\n");
    QString item;
    for (QStringList line = NextBridgeLine(); !line.isEmpty(); line = NextBridgeLine()) {
      if (line.value(0) == QLatin1String("item-added")) {
        item = line.value(1);
      } else if (line.value(0) == QLatin1String("state")) {
        return line.value(2) == QLatin1String("1") ? item : QString();
      }
    }
    return {};
  }

  void ClickTheItem(const QString& path) { bridge_.write("click\t" + path.toUtf8() + '\n'); }

  // Waits for the bridge to report that the add-in has answered the click.
  bool ClickAnswered() {
    for (QStringList line = NextBridgeLine(); !line.isEmpty(); line = NextBridgeLine()) {
      if (line.value(0) == QLatin1String("answered")) {
        return true;
      }
    }
    return false;
  }

  QStringList NextBridgeLine() {
    while (!bridge_.canReadLine()) {
      if (!bridge_.waitForReadyRead(kWaitMs)) {
        return {};
      }
    }
    return QString::fromUtf8(bridge_.readLine()).chopped(1).split(QLatin1Char('\t'));
  }

  std::string WaitForWindow(const std::string& title) {
    std::string window;
    (void)QTest::qWaitFor(
        [&] {
          const std::vector<std::string> windows = session_->Session().VisibleWindows(title);
          if (windows.size() == 1) {
            window = windows.front();
          }
          return !window.empty();
        },
        kWaitMs);
    return window;
  }

  std::string Tool(const std::vector<std::string>& command) const {
    return QString::fromStdString(
               ChildProcess::Run(ProcessRequest(command).WithEnvironment(Variables()), kWaitMs).out)
        .trimmed()
        .toStdString();
  }

  std::unique_ptr<BusSession> session_;
  QProcess bridge_;
  std::vector<std::unique_ptr<ChildProcess>> processes_;
};

}  // namespace tarvix
