#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

/// The console table, and each benchmark's fastest repetition kept by name, since a busy machine
/// only ever adds time, so that ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  /// The statistic to compute for each benchmark whose fastest repetition is kept.
  static double Fastest(const std::vector<double>& times);

  /// The fastest repetition's time in seconds, by benchmark name.
  std::map<std::string, double> seconds;

  void ReportRuns(const std::vector<Run>& runs) override;

  /// Runs the registered benchmarks into this reporter, with `defaults` taken as flags given
  /// before the command line's own, which therefore win.
  void RunAll(int argc, char** argv, std::initializer_list<const char*> defaults);
};
