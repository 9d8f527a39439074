#pragma once

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <functional>
#include <memory>

namespace tarvix {

class SessionBus;

/// A private bus with two connections of this process on it: the server's, whose objects a test
/// serves, and the client's, which calls them.
class BusPair : public testing::Test {
 protected:
  BusPair();
  ~BusPair() override;

  void SetUp() override;
  void TearDown() override;

  /// Serves events until `done` holds; false if it still does not after a generous fail-safe,
  /// which only keeps a broken test from hanging.
  static bool ServeUntil(const std::function<bool()>& done);

  QDBusConnection server_{QString()};
  QDBusConnection client_{QString()};

 private:
  std::unique_ptr<SessionBus> bus_;
};

}  // namespace tarvix
