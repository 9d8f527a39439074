#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "ForkedJobs.h"
#include "PrivateProfile.h"
#include "ProfileFolder.h"
#include "ProfileLock.h"

namespace tarvix {
namespace {

constexpr auto kPatience = std::chrono::seconds(20);

bool WriteEntry() {
  return WritePrivateProfileStringA("S", "K", "v", "VB.INI");
}

class ProfileLockTest : public ProfileFolder {};

// The lock is counted per thread: the holder's own writes go through, and another thread of the
// same process waits like any other writer.
TEST_F(ProfileLockTest, LetsOnlyItsOwnThreadWrite) {
  Put("[S]\r\n");
  std::future<bool> other;
  {
    const ProfileLock lock("VB.INI");
    other = std::async(std::launch::async, &WriteEntry);
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (!ForkedJobs::WaitsForALock(getpid()) && std::chrono::steady_clock::now() < until &&
           other.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(other.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "another thread wrote under the lock";
    EXPECT_EQ(ContentOf(), "[S]\r\n");
    EXPECT_TRUE(WritePrivateProfileStringA("S", "Mine", "1", "VB.INI"));
    EXPECT_EQ(ContentOf(), "[S]\r\nMine=1\r\n");
  }
  EXPECT_TRUE(other.get());
  EXPECT_EQ(ContentOf(), "[S]\r\nMine=1\r\nK=v\r\n");
}

}  // namespace
}  // namespace tarvix
