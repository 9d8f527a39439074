// The LibreOffice host's bridge (`tarvix-host --bridge`) driven over its pipe as LibreOffice
// drives it, each figure against its baseline in the same run, the runs of both taken by turns.
// Prints one "name microseconds" line a figure, the median of its runs:
//   vbini FEW MANY: "connect-saved" then "list" until "listed", with VB.INI holding FEW and MANY
//     keys at "0" (vbini_us_FEW, vbini_us_MANY);
//   input SIZE: SIZE bytes without a line end, then its end and "list", until "listed"
//     (bridge_input_us), against `cat` reading the same bytes from a pipe into /dev/null
//     (cat_input_us).
// Needs a session bus (the bench/bridge-*.sh scripts give one).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Enough that the median stands when other programs of a shared machine take turns with ours.
constexpr int kRuns = 21;
constexpr std::chrono::milliseconds kStartWait{20};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "host_bridge_bench: %s\n", what.c_str());
  std::exit(1);
}

// A program with its standard input on a pipe from us, and its output on a pipe to us or in
// /dev/null.
class Child {
 public:
  Child(const std::vector<std::string>& command, bool readOutput,
        const std::vector<std::string>& extraEnvironment = {}) {
    int input[2];
    int output[2] = {-1, -1};
    if (pipe2(input, O_CLOEXEC) != 0 || (readOutput && pipe2(output, O_CLOEXEC) != 0)) {
      Fail("no pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    if (readOutput) {
      posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> argv;
    for (const std::string& word : command) {
      argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** entry = environ; *entry; ++entry) {
      envp.push_back(*entry);
    }
    for (const std::string& entry : extraEnvironment) {
      envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
      Fail("cannot start " + command[0]);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    input_ = input[1];
    if (readOutput) {
      close(output[1]);
      output_ = output[0];
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    CloseInput();
    if (output_ >= 0) {
      close(output_);
    }
    Wait();
  }

  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = write(input_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        Fail("the child's input is closed");
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  /// The next line of the child's output, without its line end.
  std::string Line() {
    for (;;) {
      const auto end = buffer_.find('\n', start_);
      if (end != std::string::npos) {
        std::string line = buffer_.substr(start_, end - start_);
        start_ = end + 1;
        return line;
      }
      // Only what is left is moved, once for each read, so that reading many lines costs no more
      // than their bytes.
      buffer_.erase(0, start_);
      start_ = 0;
      char chunk[64 * 1024];
      const ssize_t count = read(output_, chunk, sizeof chunk);
      if (count < 0 && errno == EINTR) {
        continue;
      }
      if (count <= 0) {
        Fail("the bridge ended early");
      }
      buffer_.append(chunk, static_cast<std::size_t>(count));
    }
  }

  void CloseInput() {
    if (input_ >= 0) {
      close(input_);
      input_ = -1;
    }
  }

  int Wait() {
    if (pid_ > 0) {
      waitpid(pid_, &status_, 0);
      pid_ = -1;
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int status_ = 0;
  std::string buffer_;
  std::size_t start_ = 0;  // where the next line begins in buffer_
};

class Bridge {
 public:
  Bridge(const std::string& host, const std::vector<std::string>& environment)
      : child_({host, "--bridge", "--dialect", "libreoffice"}, true, environment) {
    if (child_.Line() != "ready") {
      Fail("the bridge did not start");
    }
  }
  ~Bridge() {
    child_.CloseInput();
    while (child_.Line() != "bye") {
    }
  }

  void Write(std::string_view bytes) { child_.Write(bytes); }

  /// The count of "addin" lines before "listed".
  int Listed() {
    int count = 0;
    for (std::string line = child_.Line(); line != "listed"; line = child_.Line()) {
      count += line.starts_with("addin\t") ? 1 : 0;
    }
    return count;
  }

 private:
  Child child_;
};

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double Median(std::vector<double> runs) {
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

// Two bridges, each with a VB.INI of its own, so that the runs of both sizes take turns.
int VbIni(const std::string& host, const std::filesystem::path& folder, int few, int many) {
  struct Size {
    int keys;
    std::unique_ptr<Bridge> bridge;
    std::vector<double> runs;
  };
  std::vector<Size> sizes;
  for (const int keys : {few, many}) {
    const std::filesystem::path windows = folder / ("keys-" + std::to_string(keys));
    std::filesystem::create_directories(windows);
    std::ofstream ini(windows / "VB.INI", std::ios::binary);
    ini << "[Add-Ins32]\r\n";
    for (int i = 0; i < keys; ++i) {
      ini << "TarvixBench.Key" << i << "=0\r\n";
    }
    ini.close();
    sizes.push_back(
        {keys, std::make_unique<Bridge>(host, std::vector{"WINDIR=" + windows.string()}), {}});
  }
  for (int run = 0; run < kRuns; ++run) {
    for (Size& size : sizes) {
      const auto start = Clock::now();
      size.bridge->Write("connect-saved\nlist\n");
      if (size.bridge->Listed() != size.keys) {
        Fail("the bridge listed another count of keys");
      }
      size.runs.push_back(MicrosecondsSince(start));
    }
  }
  for (const Size& size : sizes) {
    std::printf("vbini_us_%d %.1f\n", size.keys, Median(size.runs));
  }
  return 0;
}

int Input(const std::string& host, std::size_t bytes) {
  const std::string line(bytes, 'x');
  Bridge bridge(host, {});
  std::vector<double> bridgeRuns;
  std::vector<double> catRuns;
  for (int run = 0; run < kRuns; ++run) {
    auto start = Clock::now();
    bridge.Write(line);
    bridge.Write("\nlist\n");
    bridge.Listed();
    bridgeRuns.push_back(MicrosecondsSince(start));

    Child cat({"cat"}, false);
    // Started and waiting for its input, as the bridge is, before the clock runs.
    std::this_thread::sleep_for(kStartWait);
    start = Clock::now();
    cat.Write(line);
    cat.Write("\nlist\n");
    cat.CloseInput();
    if (cat.Wait() != 0) {
      Fail("cat failed");
    }
    catRuns.push_back(MicrosecondsSince(start));
  }
  std::printf("bridge_input_us %.1f\ncat_input_us %.1f\n", Median(bridgeRuns), Median(catRuns));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 5 && args[0] == "vbini") {
    return VbIni(args[1], args[2], std::stoi(args[3]), std::stoi(args[4]));
  }
  if (args.size() == 3 && args[0] == "input") {
    return Input(args[1], std::stoul(args[2]));
  }
  std::fputs(
      "usage: host_bridge_bench vbini TARVIX-HOST FOLDER FEW MANY\n"
      "       host_bridge_bench input TARVIX-HOST BYTES\n",
      stderr);
  return 2;
}
