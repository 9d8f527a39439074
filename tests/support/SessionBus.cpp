#include "SessionBus.h"

namespace tarvix {
namespace {

constexpr int kStartMs = 20000;

}  // namespace

SessionBus::SessionBus(const Environment& environment) {
  if (daemon_.Start(ProcessRequest({"dbus-daemon", "--session", "--nofork", "--print-address=1"})
                        .WithEnvironment(environment)
                        .WithStreams(Stream::Null(), Stream::Pipe(), Stream::Inherit()))) {
    address_ = daemon_.ReadLine(kStartMs).value_or(std::string());
  }
}

SessionBus::~SessionBus() {
  daemon_.Terminate();
}

}  // namespace tarvix
