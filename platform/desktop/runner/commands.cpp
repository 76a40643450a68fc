/*
 * Carries out the run, demo, expect and check commands and holds the file helpers they share.
 * Inputs are read and the content pack is checked before a script starts, so a bad path ends the
 * command early. Running sends trace events into sinks: a file, standard output, a scene summary
 * or memory. Expectations are then checked against trace lines, either read from a file or just
 * gathered in memory. The helpers print their own messages, so callers only return a status.
 */
#include "runner/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

#include "runner/demo.h"
#include "runner/expect.h"
#include "runner/runner.h"
#include "runner/script.h"
#include "runner/trace.h"

#ifndef NURSERY_ASSET_DIR
// Used when the build defines no folder; being relative, it depends on the directory the program
// is started from.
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
  // Left empty when --store is not given.
  run.storeDir = line.value(kStoreOption.name);
  run.log = line.has(kLogOption.name);
  run.screenshot = defaultScreenshot();
  return run;
}

// Closes the trace file, if one was opened, when the command returns.
struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file != nullptr) std::fclose(file);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr openTrace(const std::string& path) {
  // Opening with "wb" empties an existing file at once, so call this only when the run is
  // otherwise ready to start.
  FilePtr file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    std::fprintf(stderr, "nursery: cannot write \"%s\": %s\n", path.c_str(), std::strerror(errno));
  }
  return file;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Accepts Windows line ends and drops blank lines: "a\r\n\r\nb" gives "a" and "b". Positions
    // in the result can therefore differ from line numbers in the file.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::string defaultAssetDir() {
  return NURSERY_ASSET_DIR;
}

bool checkContentPack(const std::string& dir) {
  // With an error code the check doesn't throw; a folder that cannot be inspected counts as having
  // no pack.
  std::error_code ec;
  if (std::filesystem::is_regular_file(std::filesystem::path(dir) / kPackManifest, ec)) return true;
  std::fprintf(stderr,
               "nursery: no content pack in \"%s\" (it has no %s).\n"
               "  Build the pack with `cmake --build %s --target content_pack` (it goes to %s),\n"
               "  or name a pack's folder with --assets DIR.\n",
               dir.c_str(), kPackManifest, NURSERY_BUILD_DIR, NURSERY_ASSET_DIR);
  return false;
}

// Gives nullopt after printing why; an empty file is a success with an empty string, so test the
// optional and not the text.
std::optional<std::string> readTextFile(const std::string& path, size_t limit) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "nursery: cannot read \"%s\": %s\n", path.c_str(), std::strerror(errno));
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    // Tested before appending, so the text never exceeds the limit; a file of exactly `limit`
    // bytes is still accepted.
    if (text.size() + got > limit) {
      std::fclose(file);
      std::fprintf(stderr, "nursery: \"%s\" is larger than %zu bytes: too large to read\n",
                   path.c_str(), limit);
      return std::nullopt;
    }
    text.append(buffer, got);
  }
  // fread returns 0 at the end of the file and on an error alike, so ferror has to tell them
  // apart. Both it and errno are read before fclose, which ends the stream and may change errno.
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) {
    std::fprintf(stderr, "nursery: cannot read \"%s\": %s\n", path.c_str(), std::strerror(error));
    return std::nullopt;
  }
  return text;
}

int runCommand(const CommandLine& line) {
  const RunOptions run = runOptions(line);
  const std::optional<std::string> script = readTextFile(line.positional(0), kMaxScriptBytes);
  // Comes before the trace is opened, so a missing script or pack leaves an existing trace file
  // untouched.
  if (!script || !checkContentPack(run.assetRoot)) return kRunCannotStart;
  FilePtr file;
  if (line.has(kTraceOption.name)) {
    file = openTrace(line.value(kTraceOption.name));
    if (!file) return kRunCannotStart;
  }
  // Declared after `file` and so destroyed before it. Standard output is never put in the FilePtr,
  // so it stays open.
  JsonLinesSink sink(file ? file.get() : stdout);
  return runScript(parseScript(*script), run, sink);
}

int demoCommand(const CommandLine& line) {
  const RunOptions run = runOptions(line);
  if (!checkContentPack(run.assetRoot)) return kRunCannotStart;
  SceneSummarySink summary(stdout);
  FanOutSink sinks;
  sinks.add(&summary);
  // Keep this order: locals are destroyed in reverse, so the sink goes before the file it was
  // given.
  FilePtr file;
  std::unique_ptr<JsonLinesSink> traceSink;
  if (line.has(kTraceOption.name)) {
    file = openTrace(line.value(kTraceOption.name));
    if (!file) return kRunCannotStart;
    traceSink = std::make_unique<JsonLinesSink>(file.get());
    sinks.add(traceSink.get());
  }
  return runScript(parseScript(demoScript()), run, sinks);
}

int expectCommand(const CommandLine& line) {
  const std::optional<std::string> trace = readTextFile(line.positional(0), kMaxTraceBytes);
  const std::optional<std::string> expect = readTextFile(line.positional(1), kMaxTraceBytes);
  // Both files are read before this test, so one call reports problems with both.
  if (!trace || !expect) return 1;
  // There was no run here, only its trace, so no exit status is passed.
  const ExpectResult result =
      checkExpectations(splitLines(*trace), std::nullopt, *expect, line.positional(1));
  if (!result.ok) std::fprintf(stderr, "%s\n", result.report.c_str());
  return result.ok ? 0 : 1;
}

int checkCommand(const CommandLine& line) {
  const RunOptions run = runOptions(line);
  const std::optional<std::string> script = readTextFile(line.positional(0), kMaxScriptBytes);
  const std::optional<std::string> expect = readTextFile(line.positional(1), kMaxTraceBytes);
  if (!script || !expect || !checkContentPack(run.assetRoot)) return 1;

  // The lines are kept because they serve twice: for the optional copy on disk and for the
  // expectations.
  MemorySink memory;
  const int status = runScript(parseScript(*script), run, memory);
  const std::vector<std::string> lines = memory.lines();
  const std::string tracePath = line.value(kTraceOption.name);
  if (!tracePath.empty()) {
    // The file belongs to this block and is closed at its end, so the copy is complete before the
    // message below names it.
    FilePtr file = openTrace(tracePath);
    if (!file) return 1;
    for (const std::string& text : lines) std::fprintf(file.get(), "%s\n", text.c_str());
  }
  // A run that ended with an error is not a failure by itself here: its status goes to the
  // expectations, and their result decides between 0 and 1.
  const ExpectResult result = checkExpectations(lines, status, *expect, line.positional(1));
  if (!result.ok) {
    std::fprintf(stderr, "%s\n", result.report.c_str());
    if (!tracePath.empty()) std::fprintf(stderr, "the whole trace: %s\n", tracePath.c_str());
    return 1;
  }
  return 0;
}

}  // namespace desktop
