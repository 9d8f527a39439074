/*
 * Carries out one request on a file or standard input and returns the output, reports, failure
 * sentence and status to its caller. RunRewrite reads the bytes, then edits in place, writes JSON
 * or returns the rewritten text; in place comes before JSON. Editing in place reads the file anew
 * inside the atomic replacement, so the first read there serves to turn down an unreadable or
 * irregular file early.
 */
#include "RewriteCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "AtomicFile.h"
#include "CallJson.h"
#include "CallRewriter.h"
#include "ExitStatus.h"
#include "FileDescriptor.h"
#include "SourceFile.h"
#include "StandardInput.h"

namespace {

constexpr std::string_view kStandardInput = "-";
constexpr std::string_view kStandardInputName = "<stdin>";

// Opened without blocking, so that a FIFO without a writer cannot hold the open, and read with
// blocking, so that a pipe's writer is waited for. A file to be replaced must be a regular one.
std::optional<std::string> ReadFile(const std::string& path, bool regularOnly,
                                    std::string& failure) {
  // O_NOCTTY keeps a terminal named as the file from becoming the process's controlling terminal.
  const tarvix::FileDescriptor file(
      open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  // fstat runs only on a valid descriptor, so errno tells of whichever of the two calls failed.
  if (!file.Valid() || fstat(file.Get(), &status) != 0) {
    failure = std::strerror(errno);
    return std::nullopt;
  }
  if (regularOnly && !S_ISREG(status.st_mode)) {
    failure = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "it is no regular file";
    return std::nullopt;
  }
  const int flags = fcntl(file.Get(), F_GETFL);
  // Only O_NONBLOCK is cleared; the other status flags are written back as they were read.
  if (flags < 0 || fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    failure = std::strerror(errno);
    return std::nullopt;
  }
  return ReadToTheEnd(file.Get(), failure);
}

// The reports and the status that the calls leave; a text without a call is refused as well.
RewriteOutcome Reported(const SourceFile& file, std::string_view name, bool refused,
                        std::vector<std::string> reports) {
  RewriteOutcome outcome;
  outcome.Reports = std::move(reports);
  // The callers still fill Out afterwards, so a text without calls yields its output along with
  // this failure.
  if (file.Calls().empty()) {
    outcome.Failure = std::string(name) + " holds no MsgBox call.";
  }
  outcome.Status = refused || file.Calls().empty() ? kRefusedCallStatus : 0;
  return outcome;
}

RewriteOutcome AsJson(const SourceFile& file, std::string_view name, bool all) {
  std::vector<std::string> reports;
  // Each refused call in the file is reported, even though without `all` the JSON shows just the
  // first call.
  for (const CallInFile& call : file.Calls()) {
    if (call.Outcome.Refusal) {
      reports.push_back(RefusalReport(name, call));
    }
  }
  // Must be taken before `reports` is moved into Reported, after which its content can no longer
  // be relied on.
  const bool refused = !reports.empty();
  RewriteOutcome outcome = Reported(file, name, refused, std::move(reports));
  outcome.Out = CallsAsJson(file, all);
  return outcome;
}

// The whole text goes to `Out`, rewritten where a call could be; `replaced` counts those calls.
RewriteOutcome Rewritten(const SourceFile& file, std::string_view name,
                         const RewriteRequest& request, std::size_t& replaced) {
  RewrittenFile rewritten = CallRewriter(request.Language, request.Change).Rewrite(file, name);
  RewriteOutcome outcome = Reported(file, name, rewritten.Refused, std::move(rewritten.Reports));
  outcome.Out = std::move(rewritten.Text);
  replaced = rewritten.Replaced;
  return outcome;
}

RewriteOutcome Failed(int status, std::string sentence) {
  RewriteOutcome outcome;
  outcome.Status = status;
  outcome.Failure = std::move(sentence);
  return outcome;
}

RewriteOutcome Unreadable(SourceFile::Failure failure) {
  // A failure with a place goes out as a report line, one without as the failure sentence; the
  // status is the same.
  if (!failure.Placed) {
    return Failed(kBadInputStatus, std::move(failure.Sentence));
  }
  RewriteOutcome outcome;
  outcome.Status = kBadInputStatus;
  outcome.Reports.push_back(std::move(failure.Sentence));
  return outcome;
}

// The file is edited under the lock of its folder, from what it holds then, and only when a call
// was rewritten; a file that went in the meantime stays gone.
RewriteOutcome RewriteInPlace(const RewriteRequest& request) {
  // The callback can return only a new text or nothing, so these variables carry out why nothing
  // was returned.
  RewriteOutcome outcome;
  std::optional<SourceFile::Failure> failure;
  bool gone = false;
  // Cleared so that a zero after a failed replacement means that no system error is known, and the
  // sentence then leaves the reason out.
  errno = 0;
  const bool written = tarvix::ReplaceFileAtomically(
      request.File, [&](std::optional<std::string_view> old) -> std::optional<std::string> {
        if (!old) {
          gone = true;
          return std::nullopt;
        }
        SourceFile::Failure unread;
        const auto file = SourceFile::Read(std::string(*old), request.File, request.All, unread);
        if (!file) {
          failure = std::move(unread);
          return std::nullopt;
        }
        std::size_t replaced = 0;
        outcome = Rewritten(*file, request.File, request, replaced);
        // The new text belongs in the file, so it is taken out of the outcome and Out stays empty.
        std::string text = std::exchange(outcome.Out, {});
        // When the sole call is refused, `replaced` is 0 and no text is returned, but the outcome
        // keeps its report and kRefusedCallStatus.
        return replaced > 0 ? std::optional(std::move(text)) : std::nullopt;
      });
  if (!written) {
    // Saved first, because building the sentence may itself change errno.
    const int error = errno;
    // Replaces the status that the calls left, while reports gathered by the callback stay in the
    // outcome.
    outcome.Status = kWriteFailureStatus;
    outcome.Failure = "cannot write " + request.File +
                      (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) +
                      "; it is left as it was.";
    return outcome;
  }
  if (gone) {
    return Failed(kReadFailureStatus,
                  "cannot read " + request.File + ": it was removed before it could be rewritten.");
  }
  // Checked after `gone` and before the plain return, since in both cases `outcome` was never
  // filled and would pass for a success.
  if (failure) {
    return Unreadable(std::move(*failure));
  }
  return outcome;
}

}  // namespace

RewriteOutcome RunRewrite(const RewriteRequest& request) {
  const bool fromStandardInput = request.File == kStandardInput;
  std::string failure;
  std::optional<std::string> bytes = fromStandardInput
                                         ? ReadToTheEnd(STDIN_FILENO, failure)
                                         : ReadFile(request.File, request.InPlace, failure);
  if (!bytes) {
    const std::string what = fromStandardInput ? "standard input" : request.File;
    return Failed(kReadFailureStatus, "cannot read " + what + ": " + failure + ".");
  }
  if (request.InPlace) {
    return RewriteInPlace(request);
  }
  const std::string name = fromStandardInput ? std::string(kStandardInputName) : request.File;
  SourceFile::Failure unread;
  const auto file = SourceFile::Read(std::move(*bytes), name, request.All, unread);
  if (!file) {
    return Unreadable(std::move(unread));
  }
  if (request.Json) {
    return AsJson(*file, name, request.All);
  }
  // The count decides only whether a file is replaced; here the text is returned even when no call
  // was rewritten.
  std::size_t replaced = 0;
  return Rewritten(*file, name, request, replaced);
}
