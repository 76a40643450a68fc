/*
 * Carries out the run, demo, expect and check subcommands and turns what happened into an exit
 * status. Each one first reads its input files and, where the game will run, looks for the content
 * pack; only then does it open a trace file and start the script. Events reach their outputs
 * through sinks: a JSON lines file, a scene summary, or a matcher that compares them with an
 * expect file while the run goes on. Input helpers print their own message on failure, so callers
 * only test the result and return.
 */
#include "runner/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "runner/demo.h"
#include "runner/expect.h"
#include "runner/runner.h"
#include "runner/script.h"
#include "runner/script_file.h"
#include "runner/text_file.h"
#include "runner/trace.h"

#ifndef NURSERY_ASSET_DIR
// Used when the build defines no folder of its own. Being relative, it is looked up from the
// directory the program is started in.
#define NURSERY_ASSET_DIR "assets"
#endif
#ifndef NURSERY_BUILD_DIR
#define NURSERY_BUILD_DIR "build"
#endif

namespace desktop {
namespace {

// The run's options from the command line: those of run, demo and check.
RunOptions runOptions(const CommandLine& line) {
  RunOptions run;
  run.assetRoot = line.value(kAssetsOption.name, defaultAssetDir());
  run.storeDir = line.value(kStoreOption.name);
  run.log = line.has(kLogOption.name);
  run.screenshot = defaultScreenshot();
  return run;
}

// The trace of a run going to a file or to standard output. Every write and flush of it is
// checked (JsonLinesSink), and so is its close: a trace that is not whole is named.
class TraceOutput {
 public:
  TraceOutput() = default;
  TraceOutput(const TraceOutput&) = delete;
  TraceOutput& operator=(const TraceOutput&) = delete;
  // Covers the paths that leave without close(). After close() a file's `file_` is null, so it is
  // not closed twice, and standard output is left open because the rest of the process still uses
  // it.
  ~TraceOutput() {
    if (file_ != nullptr && file_ != stdout) std::fclose(file_);
  }

  // Opens `path` for writing, or takes standard output when it is ""; false after a message
  // naming the file when it cannot be opened.
  bool open(const std::string& path) {
    name_ = path.empty() ? "standard output" : "\"" + path + "\"";
    // Binary mode keeps line ends as written on every platform. It also empties an existing file,
    // so callers make their other start checks first.
    file_ = path.empty() ? stdout : std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
      std::fprintf(stderr, "nursery: cannot write %s: %s\n", name_.c_str(), std::strerror(errno));
      return false;
    }
    sink_ = std::make_unique<JsonLinesSink>(file_);
    return true;
  }

  // Valid only after open() has returned true: before that there is no sink to dereference.
  JsonLinesSink& sink() { return *sink_; }

  // Flushes and closes the file; false after a message naming it when any of the trace was not
  // written.
  bool close() {
    // The sink's own error is taken before the file is closed and wins over a later one, since the
    // first failure explains the rest.
    sink_->finish();
    int error = sink_->error();
    // Cleared so that a leftover value from an earlier call is not reported as the reason. If the
    // flush or close fails and still sets nothing, EIO stands in, so a failure cannot end up as
    // error 0 and pass for success.
    errno = 0;
    const bool closed = file_ == stdout ? std::fflush(file_) == 0 && std::ferror(file_) == 0
                                        : std::fclose(file_) == 0;
    if (!closed && error == 0) error = errno != 0 ? errno : EIO;
    // fclose() ends the stream even when it fails, so the pointer is dropped on both outcomes.
    if (file_ != stdout) file_ = nullptr;
    if (error == 0) return true;
    std::fprintf(stderr, "nursery: cannot write the trace to %s: %s\n", name_.c_str(),
                 std::strerror(error));
    return false;
  }

 private:
  std::string name_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<JsonLinesSink> sink_;
};

// Hands each event of a run to the matcher as it happens: the trace is never held whole.
class MatchingSink : public TraceSink {
 public:
  explicit MatchingSink(ExpectMatcher& matcher) : matcher_(matcher) {}
  void write(const TraceEvent& event) override { matcher_.feed(formatEvent(event)); }

 private:
  // Not owned: the matcher must outlive the run that writes here.
  ExpectMatcher& matcher_;
};

}  // namespace

std::optional<std::vector<Command>> readScript(const std::string& path) {
  std::string error;
  std::optional<std::vector<Command>> commands = loadScript(path, error);
  if (!commands)
    std::fprintf(stderr, "nursery: cannot read \"%s\": %s\n", path.c_str(), error.c_str());
  return commands;
}

std::string defaultAssetDir() {
  return NURSERY_ASSET_DIR;
}

bool checkContentPack(const std::string& dir) {
  // Passing an error code makes the lookup return false rather than throw, so a missing or
  // unreadable folder gets the same message as one without the manifest.
  std::error_code ec;
  if (std::filesystem::is_regular_file(std::filesystem::path(dir) / kPackManifest, ec)) return true;
  std::fprintf(stderr,
               "nursery: no content pack in \"%s\" (it has no %s).\n"
               "  Build the pack with `cmake --build %s --target content_pack` (it goes to %s),\n"
               "  or name a pack's folder with --assets DIR.\n",
               dir.c_str(), kPackManifest, NURSERY_BUILD_DIR, NURSERY_ASSET_DIR);
  return false;
}

std::optional<std::string> readTextFile(const std::string& path, size_t limit) {
  std::string error;
  std::optional<std::string> text = readWholeFile(path, limit, error);
  if (!text) std::fprintf(stderr, "nursery: cannot read \"%s\": %s\n", path.c_str(), error.c_str());
  return text;
}

int runCommand(const CommandLine& line) {
  const RunOptions run = runOptions(line);
  const std::optional<std::vector<Command>> script = readScript(line.positional(0));
  // Tested before the trace is opened, so a run that cannot start does not empty a trace left by
  // an earlier one.
  if (!script || !checkContentPack(run.assetRoot)) return kRunCannotStart;
  TraceOutput trace;
  if (!trace.open(line.value(kTraceOption.name))) return kRunCannotStart;
  const int status = runScript(*script, run, trace.sink());
  // An incomplete trace overrides the script's status: even a run that ended with 0 then returns
  // kRunCannotStart.
  return trace.close() ? status : kRunCannotStart;
}

int demoCommand(const CommandLine& line) {
  const RunOptions run = runOptions(line);
  if (!checkContentPack(run.assetRoot)) return kRunCannotStart;
  SceneSummarySink summary(stdout);
  FanOutSink sinks;
  sinks.add(&summary);
  TraceOutput trace;
  const bool traced = line.has(kTraceOption.name);
  if (traced) {
    if (!trace.open(line.value(kTraceOption.name))) return kRunCannotStart;
    sinks.add(&trace.sink());
  }
  const int status = runScript(parseScript(demoScript()), run, sinks);
  // The order of the test matters: close() needs the sink that open() makes, so it is called only
  // when a trace was asked for.
  return !traced || trace.close() ? status : kRunCannotStart;
}

int expectCommand(const CommandLine& line) {
  const std::optional<std::string> expect = readTextFile(line.positional(1), kMaxExpectBytes);
  if (!expect) return 1;
  ExpectMatcher matcher(*expect, line.positional(1));
  std::string error;
  const bool read = forEachLine(
      line.positional(0), kMaxTraceLineBytes,
      [&matcher](const std::string& text) {
        // A blank line is not JSON and would fail the check if it were fed.
        if (!text.empty()) matcher.feed(text);
      },
      error);
  if (!read) {
    std::fprintf(stderr, "nursery: cannot read \"%s\": %s\n", line.positional(0).c_str(),
                 error.c_str());
    return 1;
  }
  // A trace file does not carry the run's exit status, so none is given and the expect file's
  // status line has no effect here.
  const ExpectResult result = matcher.finish(std::nullopt);
  if (!result.ok) std::fprintf(stderr, "%s\n", result.report.c_str());
  return result.ok ? 0 : 1;
}

int checkCommand(const CommandLine& line) {
  const RunOptions run = runOptions(line);
  const std::optional<std::vector<Command>> script = readScript(line.positional(0));
  // Read before either result is tested, so one call reports a bad script and a bad expect file
  // together.
  const std::optional<std::string> expect = readTextFile(line.positional(1), kMaxExpectBytes);
  if (!script || !expect || !checkContentPack(run.assetRoot)) return 1;

  ExpectMatcher matcher(*expect, line.positional(1));
  MatchingSink matching(matcher);
  FanOutSink sinks;
  sinks.add(&matching);
  TraceOutput copy;
  const std::string tracePath = line.value(kTraceOption.name);
  if (!tracePath.empty()) {
    if (!copy.open(tracePath)) return 1;
    sinks.add(&copy.sink());
  }
  const int status = runScript(*script, run, sinks);
  // Closed before the report is printed, because the message below points to the copy only if all
  // of it was written.
  const bool copied = tracePath.empty() || copy.close();
  const ExpectResult result = matcher.finish(status);
  if (!result.ok) {
    std::fprintf(stderr, "%s\n", result.report.c_str());
    if (!tracePath.empty() && copied) {
      std::fprintf(stderr, "the whole trace: %s\n", tracePath.c_str());
    }
    return 1;
  }
  // The expectations held, but a copy that was asked for and not fully written still fails the
  // command.
  return copied ? 0 : 1;
}

}  // namespace desktop
