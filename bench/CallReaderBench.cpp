// Reading a call against writing it, measured in one run so that the ratios hold on a noisy
// machine. Targets: reading the longest call VB takes on a line (1023 characters) within 2 times
// the time of writing it, and a 10 MiB module of calls among ordinary code within 15 times the
// time of a 1 MiB one (linear cost).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BuilderSettings.h"
#include "CallReader.h"
#include "RatioReporter.h"
#include "Statement.h"
#include "StatementCode.h"

namespace {

constexpr double kMaxReadRatio = 2.0;
constexpr double kMaxLinearRatio = 15.0;
constexpr std::size_t kSmallModule = 1024 * 1024;
constexpr std::size_t kLargeModule = 10 * 1024 * 1024;

// The settings whose statement is exactly VB's longest line, with a line break and a quote now
// and then, as people write messages.
tarvix::BuilderSettings LongestCallSettings() {
  static const std::string kWords = "the quick brown fox jumps over the lazy dog and keeps going ";
  tarvix::BuilderSettings settings = tarvix::InitialBuilderSettings();
  settings.IconStyle = 32;
  settings.ButtonsStyle = 4;
  for (std::size_t i = 0;; ++i) {
    settings.MessageText += i % 200 == 199 ? '"' : kWords[i % kWords.size()];
    if (i % 300 == 299) {
      settings.MessageText += "\r\n";
    }
    const auto length = tarvix::BuildMsgBoxStatement(settings).StatementText.size();
    if (length >= tarvix::VbMostLineLength) {
      settings.MessageText.resize(settings.MessageText.size() - (length - 1023));
      return settings;
    }
  }
}

// A module of ordinary code with a call every few lines, in each of the forms people write.
std::string Module(std::size_t size) {
  static const std::string kBlock =
      "Sub Save(sName As String)\r\n"
      "    Dim n As Integer ' the count so far\r\n"
      "    n = n + 1: s = \"MsgBox is not called here\"\r\n"
      "    If MsgBox(\"Save \" & sName & \"?\", vbQuestion + vbYesNo, \"Save\") = vbYes Then\r\n"
      "        MsgBox \"Saved.\" & vbCrLf & \"Done\", vbInformation, _\r\n"
      "            \"Save\"\r\n"
      "    End If\r\n"
      "End Sub\r\n";
  std::string module;
  module.reserve(size + kBlock.size());
  while (module.size() < size) {
    module += kBlock;
  }
  return module;
}

void ReadCall(benchmark::State& state) {
  const std::string call = tarvix::BuildMsgBoxStatement(LongestCallSettings()).StatementText;
  for (auto _ : state) {
    auto calls = tarvix::ReadMsgBoxCalls(call);
    benchmark::DoNotOptimize(calls.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(call.size()));
}

void WriteCall(benchmark::State& state) {
  const tarvix::BuilderSettings settings = LongestCallSettings();
  for (auto _ : state) {
    auto result = tarvix::BuildMsgBoxStatement(settings);
    benchmark::DoNotOptimize(result.StatementText.data());
  }
}

void ReadModule(benchmark::State& state, std::size_t size) {
  const std::string module = Module(size);
  for (auto _ : state) {
    auto calls = tarvix::ReadMsgBoxCalls(module);
    benchmark::DoNotOptimize(calls.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(module.size()));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("read/1023", ReadCall)
      ->ComputeStatistics("min", RatioReporter::Fastest);
  benchmark::RegisterBenchmark("write/1023", WriteCall)
      ->ComputeStatistics("min", RatioReporter::Fastest);
  for (std::size_t size : {kSmallModule, kLargeModule}) {
    benchmark::RegisterBenchmark(("read-module/" + std::to_string(size)).c_str(), ReadModule, size)
        ->ComputeStatistics("min", RatioReporter::Fastest)
        ->Unit(benchmark::kMillisecond);
  }
  RatioReporter reporter;
  reporter.RunAll(argc, argv,
                  {"--benchmark_repetitions=9", "--benchmark_display_aggregates_only=true"});

  const auto& t = reporter.seconds;
  const std::string small = "read-module/" + std::to_string(kSmallModule);
  const std::string large = "read-module/" + std::to_string(kLargeModule);
  for (const std::string& name :
       {std::string("read/1023"), std::string("write/1023"), small, large}) {
    if (!t.contains(name)) {
      std::printf("\nThe ratios need %s; run without a filter.\n", name.c_str());
      return 0;
    }
  }
  const double read = t.at("read/1023") / t.at("write/1023");
  const double linear = t.at(large) / t.at(small);
  const bool ok = read <= kMaxReadRatio && linear <= kMaxLinearRatio;
  std::printf("\n1023-character call, read / write: %.2f (target <= %.1f)\n", read, kMaxReadRatio);
  std::printf("10 MiB module / 1 MiB module: %.1f (target <= %.0f)\n", linear, kMaxLinearRatio);
  std::printf("%s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}
