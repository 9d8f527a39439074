#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace tarvix {

/// Runs the tool with `input` on its standard input, and `in` and `out` where the case puts them;
/// `before` goes in front of the tool, for a command that runs it as another user.
inline ProcessResult RunTool(const std::vector<std::string>& args, const std::string& input = "",
                             const Stream& in = Stream::Pipe(), const Stream& out = Stream::Pipe(),
                             const std::vector<std::string>& before = {}) {
  std::vector<std::string> command = before;
  command.push_back(TARVIX_STATEMENT_TOOL);
  command.insert(command.end(), args.begin(), args.end());
  return ChildProcess::Run(
      ProcessRequest(command).WithInput(input).WithStreams(in, out, Stream::Pipe()));
}

struct ToolCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string out;
  std::string err;
  int status;
};

/// Runs each case and checks all it leaves: output, messages and exit status.
inline void ExpectEachRun(std::span<const ToolCase> cases) {
  for (const ToolCase& c : cases) {
    const ProcessResult run = RunTool(c.args, c.input);
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(run.status, c.status) << c.name;
  }
}

}  // namespace tarvix
