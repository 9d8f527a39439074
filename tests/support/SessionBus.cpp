/*
 * Runs a dbus-daemon as a child process and takes the bus address from the first line it prints.
 * One constructor uses the standard session configuration, and the other first writes a
 * configuration that names a single service folder. Both end in Start, which leaves the address
 * empty when the daemon prints no line in time.
 */
#include "SessionBus.h"

#include <fstream>

#include "TemporaryFolder.h"

namespace tarvix {
namespace {

constexpr int kStartMs = 20000;

// dbus's session.conf, with one service folder in place of the machine's.
constexpr char kConfigurationStart[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <servicedir>)";
constexpr char kConfigurationEnd[] = "</servicedir>\n</busconfig>\n";

std::string XmlEscaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    // Going character by character means that an ampersand added by an escape is not escaped
    // again: `a&<` becomes `a&amp;&lt;`.
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace

SessionBus::SessionBus(const Environment& environment) {
  Start(environment, "--session");
}

SessionBus::SessionBus(const Environment& environment, const std::string& serviceFolder)
    : folder_(std::make_unique<TemporaryFolder>()) {
  if (folder_->Path().empty()) {
    return;
  }
  const std::filesystem::path configuration = folder_->Path() / "session.conf";
  // The temporary stream closes with this statement, so the file is complete before the daemon
  // reads it.
  std::ofstream(configuration) << kConfigurationStart << XmlEscaped(serviceFolder)
                               << kConfigurationEnd;
  Start(environment, "--config-file=" + configuration.string());
}

void SessionBus::Start(const Environment& environment, const std::string& configuration) {
  // With --nofork the daemon stays our direct child, which Terminate can signal and reap. The
  // address goes to descriptor 1, the piped output.
  if (daemon_.Start(ProcessRequest({"dbus-daemon", configuration, "--nofork", "--print-address=1"})
                        .WithEnvironment(environment)
                        .WithStreams(Stream::Null(), Stream::Pipe(), Stream::Inherit()))) {
    address_ = daemon_.ReadLine(kStartMs).value_or(std::string());
  }
}

SessionBus::~SessionBus() {
  // Ending the daemon here, before the members are destroyed, keeps its configuration folder in
  // place for as long as it runs.
  daemon_.Terminate();
}

}  // namespace tarvix
