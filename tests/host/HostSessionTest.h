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
class HostSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    session_ = BusSession::StartingTheAddIn(TARVIX_EXECUTABLE);
    ASSERT_TRUE(session_->IsUp());
    QDir().mkpath(ConfigHome() + QStringLiteral("/tarvix"));
    QFile ini(IniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Add-Ins32]\r\nTarvixTool.TVXClass=1\r\n");
  }

  void TearDown() override { session_.reset(); }

  QString ConfigHome() const { return QString::fromStdString(session_->Session().ConfigHome()); }
  QString IniPath() const { return ConfigHome() + QStringLiteral("/tarvix/VB.INI"); }
  QByteArray Ini() const {
    QFile ini(IniPath());
    ini.open(QIODevice::ReadOnly);
    return ini.readAll();
  }

  std::unique_ptr<BusSession> session_;
};

}  // namespace tarvix
