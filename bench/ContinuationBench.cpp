// --max-line on a message of many line breaks and on one long literal: the work must grow with
// the statement, not with its square. Target: in each case 100 000 line breaks (or a literal of
// 100 000 characters) within 12 times the time of 10 000. The cases: VB's own 1023 characters,
// where the message is then built up in `Msg`; one character short of the whole statement, which
// leaves every piece but the last on one line, the longest a continued line can be; one character
// past it, where the statement fits on its line; and a literal cut at 80 characters.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "BuilderSettings.h"
#include "LineContinuation.h"
#include "RatioReporter.h"
#include "StatementCode.h"

namespace {

constexpr std::size_t kFewer = 10'000;
constexpr std::size_t kMore = 100'000;
constexpr double kMaxRatio = 12.0;
// Rounds of both sizes in random order, each as much work as one statement of the larger size,
// so that both sizes meet the same moments of a shared machine and the fastest round of each is
// compared.
constexpr int kRounds = 40;
constexpr std::size_t kMostMmapThreshold = 32 << 20;

// As `tarvix-statement -` reads "a\n" repeated: a short line after each line break.
std::string LineBreaks(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += "a\r\n";
  }
  return text;
}

std::string Literal(std::size_t count) {
  return std::string(count, 'x');
}

struct Case {
  const char* Name;
  std::string (*Message)(std::size_t count);
  // kJustShort or kJustOver for one character short of the whole statement or past it.
  std::size_t MaxLine;
};

constexpr std::size_t kJustShort = 0;
constexpr std::size_t kJustOver = 1;

constexpr Case kCases[] = {
    {"breaks-at-1023", LineBreaks, tarvix::VbMostLineLength},
    {"breaks-just-short", LineBreaks, kJustShort},
    // The limit that --max-line 262516 was for 25 000 breaks: the statement fits on its line.
    {"breaks-just-over", LineBreaks, kJustOver},
    {"literal-at-80", Literal, 80},
};

void ContinueCode(benchmark::State& state, const Case& c, std::size_t count) {
  tarvix::BuilderSettings settings = tarvix::InitialBuilderSettings();
  settings.MessageText = c.Message(count);
  std::size_t maxLine = c.MaxLine;
  if (maxLine == kJustShort || maxLine == kJustOver) {
    const std::size_t whole =
        tarvix::CharacterCount(tarvix::BuildMsgBoxCode(settings, {}).Lines.front());
    maxLine = maxLine == kJustShort ? whole - 1 : whole + 1;
  }
  const tarvix::CodeOptions options{tarvix::Dialect::Vb4, tarvix::ResultForm::Statement, maxLine};
  for (auto _ : state) {
    auto code = tarvix::BuildMsgBoxCode(settings, options);
    benchmark::DoNotOptimize(code.Lines.data());
  }
}

std::string Name(const Case& c, std::size_t count) {
  return std::string(c.Name) + "/" + std::to_string(count);
}

}  // namespace

int main(int argc, char** argv) {
  // Between rounds glibc would hand the larger statement's freed megabytes back to the kernel and
  // fault them in again, but keep the smaller one's memory for the next round: a cost that would
  // count against the larger size alone. Keeping all freed memory measures both sizes alike.
  mallopt(M_MMAP_THRESHOLD, kMostMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  for (const Case& c : kCases) {
    for (std::size_t count : {kFewer, kMore}) {
      benchmark::RegisterBenchmark(Name(c, count).c_str(), ContinueCode, c, count)
          ->Iterations(static_cast<benchmark::IterationCount>(kMore / count))
          ->Repetitions(kRounds)
          ->ComputeStatistics("min", RatioReporter::Fastest);
    }
  }
  RatioReporter reporter;
  reporter.RunAll(
      argc, argv,
      {"--benchmark_enable_random_interleaving=true", "--benchmark_display_aggregates_only=true"});

  bool ok = true;
  std::printf("\n");
  for (const Case& c : kCases) {
    const std::string fewer = Name(c, kFewer);
    const std::string more = Name(c, kMore);
    if (!reporter.seconds.contains(fewer) || !reporter.seconds.contains(more)) {
      std::printf("The ratios need %s and %s; run without a filter.\n", fewer.c_str(),
                  more.c_str());
      return 0;
    }
    const double ratio = reporter.seconds.at(more) / reporter.seconds.at(fewer);
    ok = ok && ratio <= kMaxRatio;
    std::printf("%s time / %s time: %.1f (target <= %.0f)\n", more.c_str(), fewer.c_str(), ratio,
                kMaxRatio);
  }
  std::printf("%s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}
