// Statement building against memcpy of the same message, measured in one run so that the ratios
// hold on a noisy machine. Targets: at 1 MiB at least 1/16 of memcpy's speed, and the 1 MiB time
// at most 300 times the 4 KiB time (linear cost); the other dialects at 1 MiB within 1.5 times
// the time of VB4, the builder's own.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BuilderSettings.h"
#include "RatioReporter.h"
#include "Statement.h"

namespace {

// The names looked up after the run spell these sizes in bytes, as in "build/4096"; the 64-byte
// size enters no ratio.
constexpr std::size_t kSizes[] = {64, 4 * 1024, 1024 * 1024};
constexpr double kMinSpeedShare = 1.0 / 16.0;
// 1 MiB is 256 times 4 KiB, so exactly linear cost gives 256 and the limit leaves about 17 percent
// above it.
constexpr double kMaxLinearRatio = 300.0;
constexpr double kMaxDialectRatio = 1.5;
constexpr std::size_t kLargest = 1024 * 1024;

// Ordinary prose with a line break every 60 characters and a double quote every 200.
std::string Message(std::size_t size) {
  // The phrase is 60 characters long and ends in a space, so a line break takes the place of that
  // space.
  static const std::string kWords = "the quick brown fox jumps over the lazy dog and keeps going ";
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; text.size() < size; ++i) {
    // Tested first, so the quote wins where both fall together: at i = 599, 599 % 200 is 199 and
    // 599 % 60 is 59, and no break is added.
    if (i % 200 == 199) {
      text += '"';
    } else if (i % 60 == 59) {
      text += "\r\n";
    } else {
      text += kWords[i % kWords.size()];
    }
  }
  // A line break adds two bytes at once and can overshoot by one; this cuts the text back to
  // exactly `size`.
  text.resize(size);
  return text;
}

// The message is made before the loop, so only building and freeing the result are timed.
void BuildStatement(benchmark::State& state, std::size_t size, tarvix::Dialect dialect) {
  tarvix::BuilderSettings settings = tarvix::InitialBuilderSettings();
  settings.MessageText = Message(size);
  for (auto _ : state) {
    auto result = tarvix::BuildMsgBoxStatement(settings, dialect);
    benchmark::DoNotOptimize(result.StatementText.data());
  }
  state.SetBytesProcessed(state.iterations() * size);
}

// Source and target exist before the loop, so this times the bare copy, with no allocation.
void CopyMessage(benchmark::State& state, std::size_t size) {
  const std::string message = Message(size);
  std::vector<char> target(size);
  for (auto _ : state) {
    std::memcpy(target.data(), message.data(), size);
    benchmark::DoNotOptimize(target.data());
    // Makes the compiler treat the copied bytes as read, so that it cannot drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * size);
}

}  // namespace

int main(int argc, char** argv) {
  for (std::size_t size : kSizes) {
    benchmark::RegisterBenchmark(("build/" + std::to_string(size)).c_str(), BuildStatement, size,
                                 tarvix::Dialect::Vb4)
        ->ComputeStatistics("min", RatioReporter::Fastest);
    benchmark::RegisterBenchmark(("memcpy/" + std::to_string(size)).c_str(), CopyMessage, size)
        ->ComputeStatistics("min", RatioReporter::Fastest);
  }
  for (tarvix::Dialect dialect : {tarvix::Dialect::Vb6, tarvix::Dialect::LibreOffice}) {
    // DialectName must yield "vb6" and "libreoffice" here, or the lookups below would not find
    // these benchmarks.
    const std::string name =
        "build-" + std::string(tarvix::DialectName(dialect)) + "/" + std::to_string(kLargest);
    benchmark::RegisterBenchmark(name.c_str(), BuildStatement, kLargest, dialect)
        ->ComputeStatistics("min", RatioReporter::Fastest);
  }
  RatioReporter reporter;
  reporter.RunAll(argc, argv,
                  {"--benchmark_repetitions=9", "--benchmark_display_aggregates_only=true"});

  const auto& t = reporter.seconds;
  for (const char* name : {"build/4096", "build/1048576", "memcpy/1048576", "build-vb6/1048576",
                           "build-libreoffice/1048576"}) {
    // Checked before the divisions because map::at throws for a missing name.
    if (!t.contains(name)) {
      std::printf("\nThe ratios need %s; run without a filter.\n", name);
      return 0;
    }
  }
  // Speed is the inverse of time, so memcpy's time goes on top: 10 us against 100 us gives 0.1,
  // above the required 0.0625.
  const double share = t.at("memcpy/1048576") / t.at("build/1048576");
  const double linear = t.at("build/1048576") / t.at("build/4096");
  const double vb6 = t.at("build-vb6/1048576") / t.at("build/1048576");
  const double libreOffice = t.at("build-libreoffice/1048576") / t.at("build/1048576");
  const bool ok = share >= kMinSpeedShare && linear <= kMaxLinearRatio && vb6 <= kMaxDialectRatio &&
                  libreOffice <= kMaxDialectRatio;
  std::printf("\n1 MiB speed as a share of memcpy: %.3f (target >= %.3f)\n", share, kMinSpeedShare);
  std::printf("1 MiB time / 4 KiB time: %.1f (target <= %.0f)\n", linear, kMaxLinearRatio);
  std::printf("1 MiB time, vb6 / vb4: %.2f (target <= %.1f)\n", vb6, kMaxDialectRatio);
  std::printf("1 MiB time, libreoffice / vb4: %.2f (target <= %.1f)\n", libreOffice,
              kMaxDialectRatio);
  std::printf("%s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}
