/*
 * Passes finished runs on to the console table while keeping the time of each "min" aggregate,
 * which exists only for benchmarks registered with a statistic of that name.
 */
#include "RatioReporter.h"

#include <algorithm>
#include <string>

double RatioReporter::Fastest(const std::vector<double>& times) {
  return *std::ranges::min_element(times);
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const auto& run : runs) {
    if (run.aggregate_name == "min") {
      seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
  ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::RunAll(int argc, char** argv, std::initializer_list<const char*> defaults) {
  // args points into these strings, so they must outlive the call to Initialize.
  std::vector<std::string> flags(defaults.begin(), defaults.end());
  std::vector<char*> args{argv[0]};
  for (std::string& flag : flags) {
    args.push_back(flag.data());
  }
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks(this);
}
