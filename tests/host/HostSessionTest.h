#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <memory>
#include <ostream>

#include "BusSession.h"

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace tarvix {

/// A host's test on a private session whose bus starts the add-in from its service file, with a
/// VB.INI in the session's folder, for the host and the add-in alike, that marks the add-in "1".
/// The hosts read the add-ins' descriptions from the session's data folder, where the add-in's
/// --regserver wrote its own, and from system data folders that the test names (SystemData),
/// never the machine's.
class HostSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    session_ = BusSession::StartingTheAddIn(TARVIX_EXECUTABLE);
    ASSERT_TRUE(session_->IsUp());
    QDir().mkpath(ConfigHome() + QStringLiteral("/tarvix"));
    QFile ini(IniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Add-Ins32]\r\nTarvixTool.TVXClass=1\r\n");
    systemData_ =
        QString::fromStdString(session_->Session().DataHome()) + QStringLiteral("/../system-data");
  }

  void TearDown() override { session_.reset(); }

  /// As a user who has never started the add-in finds the installed one: no VB.INI, no
  /// description of the user's own, and the build's description in the system's data folder, as
  /// the package installs it.
  void AsAFreshUser() {
    QFile::remove(IniPath());
    QFile::remove(QString::fromStdString(session_->Session().DataHome()) +
                  QStringLiteral("/tarvix/add-ins/TarvixTool.TVXClass.desktop"));
    systemData_ = QStringLiteral(TARVIX_INSTALLED_DATA);
  }

  QString ConfigHome() const { return QString::fromStdString(session_->Session().ConfigHome()); }
  /// XDG_DATA_DIRS for the hosts that the test runs.
  const QString& SystemData() const { return systemData_; }
  QString IniPath() const { return ConfigHome() + QStringLiteral("/tarvix/VB.INI"); }
  QByteArray Ini() const {
    QFile ini(IniPath());
    ini.open(QIODevice::ReadOnly);
    return ini.readAll();
  }

  std::unique_ptr<BusSession> session_;

 private:
  QString systemData_;
};

}  // namespace tarvix
