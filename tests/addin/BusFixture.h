#pragma once

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QMap>
#include <QVariantList>
#include <functional>
#include <memory>

#include "BusSession.h"
#include "ChildProcess.h"
#include "TestHost.h"

namespace tarvix {

/// A private session with a test host on its own connection and `tarvix --automation` serving.
class BusFixture : public testing::Test {
 public:
  static constexpr char kService[] = "TarvixTool.TVXClass";
  static constexpr char kFactoryPath[] = "/TarvixTool/TVXClass";
  static constexpr char kFactory[] = "TarvixTool.ClassFactory";
  static constexpr char kClass[] = "TarvixTool._TVXClass";
  static constexpr char kEvents[] = "TarvixTool.TVXEvents";
  static constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

  /// Calls `member` on the add-in from `connection` and waits, serving the host meanwhile.
  static QDBusMessage Call(const QDBusConnection& connection, const QString& path,
                           const char* interface, const char* member,
                           const QVariantList& arguments = {});

  /// Serves events until `done` holds or `ms` pass; false if it never held.
  static bool Within(int ms, const std::function<bool()>& done);

 protected:
  void SetUp() override;
  void TearDown() override;

  QDBusMessage Call(const QString& path, const char* interface, const char* member,
                    const QVariantList& arguments = {}) {
    return Call(host_, path, interface, member, arguments);
  }

  /// A new instance owned by the host connection.
  QString CreateInstance(const QDBusConnection& connection);
  QString CreateInstance() { return CreateInstance(host_); }
  QString HandlerOf(const QString& instance) { return instance + QStringLiteral("/TVXEvents"); }
  QString MenuLineOf(const QString& instance);

  /// Waits until the server has ended by itself; false if it does not within `ms`.
  bool ServerEnds(int ms);

  /// Sends the call and returns at once; the reply comes to the returned call.
  static QDBusPendingCall Send(const QDBusConnection& connection, const QString& path,
                               const char* interface, const char* member,
                               const QVariantList& arguments = {});

  /// Variables for the server's environment, such as a shorter limit for host calls; set them
  /// before SetUp.
  QMap<QString, QString> serverVariables_;
  std::unique_ptr<BusSession> session_;
  QDBusConnection host_{QString()};
  std::unique_ptr<TestHost> testHost_;
  ChildProcess server_;
  bool serverMustEndIdle_ = true;
};

}  // namespace tarvix
