#include "runner/commands.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "runner/demo.h"
#include "runner/expect.h"
#include "runner/runner.h"
#include "runner/script.h"
#include "runner/trace.h"

#ifndef NURSERY_ASSET_DIR
#define NURSERY_ASSET_DIR "assets"
#endif

namespace desktop {
namespace {

struct CommonOptions {
  std::vector<std::string> files;  // the positional arguments
  std::string trace;
  RunOptions run;
};

// Parses the options shared by run, demo and check; false (after a message) on a bad one.
bool parseOptions(const Arguments& args, const char* usage, size_t fileCount, CommonOptions& out) {
  out.run.assetRoot = NURSERY_ASSET_DIR;
  out.run.screenshot = defaultScreenshot();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--trace" && hasValue) {
      out.trace = args[++i];
    } else if (arg == "--store" && hasValue) {
      out.run.storeDir = args[++i];
    } else if (arg == "--assets" && hasValue) {
      out.run.assetRoot = args[++i];
    } else if (arg == "--log") {
      out.run.log = true;
    } else if (arg.rfind("--", 0) == 0 || out.files.size() == fileCount) {
      std::fprintf(stderr, "nursery: unexpected argument \"%s\"\nusage: nursery %s\n", arg.c_str(),
                   usage);
      return false;
    } else {
      out.files.push_back(arg);
    }
  }
  if (out.files.size() != fileCount) {
    std::fprintf(stderr, "usage: nursery %s\n", usage);
    return false;
  }
  return true;
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "nursery: cannot read \"%s\"\n", path.c_str());
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Closes the trace file, if one was opened, when the command returns.
struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file != nullptr) std::fclose(file);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr openTrace(const std::string& path) {
  FilePtr file(std::fopen(path.c_str(), "wb"));
  if (!file) std::fprintf(stderr, "nursery: cannot write \"%s\"\n", path.c_str());
  return file;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

int runCommand(const Arguments& args) {
  CommonOptions options;
  if (!parseOptions(args, "run SCRIPT [--trace FILE] [--store DIR] [--assets DIR] [--log]", 1,
                    options)) {
    return kUsageError;
  }
  const std::optional<std::string> script = readFile(options.files[0]);
  if (!script) return kRunCannotStart;
  FilePtr file;
  if (!options.trace.empty()) {
    file = openTrace(options.trace);
    if (!file) return kRunCannotStart;
  }
  JsonLinesSink sink(file ? file.get() : stdout);
  return runScript(parseScript(*script), options.run, sink);
}

int demoCommand(const Arguments& args) {
  CommonOptions options;
  if (!parseOptions(args, "demo [--trace FILE] [--store DIR] [--assets DIR] [--log]", 0, options)) {
    return kUsageError;
  }
  SceneSummarySink summary(stdout);
  FanOutSink sinks;
  sinks.add(&summary);
  FilePtr file;
  std::unique_ptr<JsonLinesSink> traceSink;
  if (!options.trace.empty()) {
    file = openTrace(options.trace);
    if (!file) return kRunCannotStart;
    traceSink = std::make_unique<JsonLinesSink>(file.get());
    sinks.add(traceSink.get());
  }
  return runScript(parseScript(demoScript()), options.run, sinks);
}

int expectCommand(const Arguments& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: nursery expect TRACE EXPECT\n");
    return kUsageError;
  }
  const std::optional<std::string> trace = readFile(args[0]);
  const std::optional<std::string> expect = readFile(args[1]);
  if (!trace || !expect) return 1;
  const ExpectResult result = checkExpectations(splitLines(*trace), std::nullopt, *expect, args[1]);
  if (!result.ok) std::fprintf(stderr, "%s\n", result.report.c_str());
  return result.ok ? 0 : 1;
}

int checkCommand(const Arguments& args) {
  CommonOptions options;
  if (!parseOptions(args, "check SCRIPT EXPECT [--trace FILE] [--store DIR] [--assets DIR] [--log]",
                    2, options)) {
    return kUsageError;
  }
  const std::optional<std::string> script = readFile(options.files[0]);
  const std::optional<std::string> expect = readFile(options.files[1]);
  if (!script || !expect) return 1;

  MemorySink memory;
  const int status = runScript(parseScript(*script), options.run, memory);
  const std::vector<std::string> lines = memory.lines();
  if (!options.trace.empty()) {
    FilePtr file = openTrace(options.trace);
    if (!file) return 1;
    for (const std::string& line : lines) std::fprintf(file.get(), "%s\n", line.c_str());
  }
  const ExpectResult result = checkExpectations(lines, status, *expect, options.files[1]);
  if (!result.ok) {
    std::fprintf(stderr, "%s\n", result.report.c_str());
    if (!options.trace.empty()) {
      std::fprintf(stderr, "the whole trace: %s\n", options.trace.c_str());
    }
    return 1;
  }
  return 0;
}

}  // namespace desktop
