#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "PrivateProfile.h"

namespace {

constexpr const char* kSection = "Add-Ins32";
constexpr const char* kKey = "TarvixTool.TVXClass";

// A VB.INI of `size` bytes, the entry in its last section, in a folder of its own.
class ProfileFile {
 public:
  explicit ProfileFile(std::size_t size) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvix-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::filesystem::filesystem_error("mkdtemp",
                                              std::error_code(errno, std::generic_category()));
    }
    folder_ = pattern;
    setenv("WINDIR", folder_.c_str(), 1);
    const std::string entry = std::string("[") + kSection + "]\r\n" + kKey + "=0\r\n";
    const std::string filler = "[Filler]\r\nSome.Other.Class=0\r\n; a comment line\r\n";
    std::string content;
    while (content.size() + filler.size() + entry.size() <= size) {
      content += filler;
    }
    content.append(size - content.size() - entry.size(), ';');
    content += "\r\n" + entry;
    std::ofstream(folder_ / "VB.INI", std::ios::binary) << content;
  }
  ~ProfileFile() { std::filesystem::remove_all(folder_); }

 private:
  std::filesystem::path folder_;
};

// What a start that finds the entry to update costs: one read, and a write that replaces the
// file. The value alternates, so that every write really replaces it.
void ReadAndUpdate(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const ProfileFile file(size);
  std::array<char, 256> buffer{};
  bool flip = false;
  for (auto _ : state) {
    tarvix::GetPrivateProfileStringA(kSection, kKey, "NotFound", buffer.data(), buffer.size(),
                                     "VB.INI");
    benchmark::DoNotOptimize(buffer.data());
    if (!tarvix::WritePrivateProfileStringA(kSection, kKey, flip ? "0" : "1", "VB.INI")) {
      state.SkipWithError("the write failed");
      break;
    }
    flip = !flip;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(ReadAndUpdate)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 64 << 20)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

int main(int argc, char** argv) {
  // A start reads and updates VB.INI once, in fresh memory. Without this, the allocator would
  // keep reusing the same pages across iterations for files up to 32 MiB but not above, and the
  // cost per byte would seem to jump there.
  mallopt(M_MMAP_THRESHOLD, 64 << 10);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
