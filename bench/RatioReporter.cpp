#include "RatioReporter.h"

#include <algorithm>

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
