#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runner/monkey.h"
#include "runner/monkey_crash.h"

#ifndef NURSERY_ASSET_DIR
#define NURSERY_ASSET_DIR "assets"
#endif

namespace desktop {
namespace {

uint64_t parseSeed(const std::string& text, bool& ok) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  ok = !text.empty() && text[0] != '-' && end != nullptr && *end == '\0' && errno == 0;
  return value;
}

}  // namespace

int monkeyCommand(const Arguments& args) {
  static const char* const kUsage =
      "usage: nursery monkey --seed N --events M [--trace FILE] [--script-out FILE] [--store DIR]\n"
      "                      [--assets DIR] [--log] [--require-every-activity] [--stuck-seconds S] "
      "[--verbose]\n";
  MonkeyOptions options;
  options.assetRoot = NURSERY_ASSET_DIR;
  bool haveSeed = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    bool ok = true;
    if (arg == "--seed" && hasValue) {
      options.seed = parseSeed(args[++i], ok);
      haveSeed = ok;
    } else if (arg == "--events" && hasValue) {
      const uint64_t events = parseSeed(args[++i], ok);
      ok = ok && events <= static_cast<uint64_t>(INT64_MAX);
      options.events = static_cast<int64_t>(events);
    } else if (arg == "--trace" && hasValue) {
      options.tracePath = args[++i];
    } else if (arg == "--script-out" && hasValue) {
      options.scriptPath = args[++i];
    } else if (arg == "--store" && hasValue) {
      options.storeDir = args[++i];
    } else if (arg == "--assets" && hasValue) {
      options.assetRoot = args[++i];
    } else if (arg == "--log") {
      options.log = true;
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--require-every-activity") {
      options.requireEveryActivity = true;
    } else if (arg == "--stuck-seconds" && hasValue) {
      char* end = nullptr;
      options.stuckSeconds = std::strtod(args[++i].c_str(), &end);
      ok = end != nullptr && *end == '\0' && options.stuckSeconds > 0;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "nursery: unexpected argument \"%s\"\n%s", arg.c_str(), kUsage);
      return kUsageError;
    }
  }
  if (!haveSeed) {
    std::fprintf(stderr, "%s", kUsage);
    return kUsageError;
  }
  return monkeyMain(options);
}

int monkeyMain(const MonkeyOptions& options) {
  // Printed before anything runs: a crash ends the process without a report of ours.
  std::fprintf(stderr, "monkey: seed %" PRIu64 ", %" PRId64 " events\n", options.seed,
               options.events);
  std::fflush(stderr);
  installMonkeyCrashReport(options.seed);
  const MonkeyReport report = runMonkey(options, stderr);
  noteMonkeyEvent(-1, 0);
  std::string scenes;
  for (const auto& [name, visits] : report.sceneVisits) {
    const auto events = report.sceneEvents.find(name);
    scenes += " " + name + " " + std::to_string(visits) + " (" +
              std::to_string(events == report.sceneEvents.end() ? 0 : events->second) + " events)";
  }
  std::fprintf(stderr,
               "monkey: seed %" PRIu64 ": %" PRId64 " events, %" PRId64
               " commands, %d launches, %.1f simulated hours, %d doors learnt\n"
               "monkey: scenes entered:%s\n"
               "monkey: %zu different sounds played\n",
               options.seed, report.events, report.commands, report.sessions,
               report.simulatedSeconds / 3600.0, report.doors, scenes.c_str(),
               report.sounds.size());
  if (options.verbose) {
    for (const auto& [file, count] : report.sounds)
      std::fprintf(stderr, "  %6d %s\n", count, file.c_str());
  }
  if (report.status != kMonkeyOk) {
    std::fprintf(stderr, "monkey: seed %" PRIu64 ": FOUND: %s\n", options.seed,
                 report.finding.c_str());
    if (!options.scriptPath.empty()) {
      std::fprintf(stderr, "monkey: the launch that found it is in %s (nursery run %s)\n",
                   options.scriptPath.c_str(), options.scriptPath.c_str());
    }
  }
  return report.status;
}

}  // namespace desktop
