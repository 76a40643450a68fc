/*
 * Turns the monkey's command line into MonkeyOptions and prints what the run found on standard
 * error. monkeyCommand checks the numeric options and returns kUsageError before anything has
 * started if one is malformed; otherwise it hands the filled options to monkeyMain. There the
 * crash report is installed before runMonkey plays, and everything printed afterwards is read from
 * the MonkeyReport it returns. The report's status goes back through both functions unchanged,
 * whatever happens to the tally file.
 */
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runner/command_line.h"
#include "runner/monkey.h"
#include "runner/monkey_crash.h"

#ifndef NURSERY_ASSET_DIR
// A relative path, so this fallback depends on the working directory.
#define NURSERY_ASSET_DIR "assets"
#endif

namespace desktop {
namespace {

// Reads a decimal number that must fill the whole text: "12x" leaves end on the x and fails. The
// returned value means nothing unless ok is true. The empty text needs its own test, since
// strtoull would stop at its terminator and give 0.
uint64_t parseSeed(const std::string& text, bool& ok) {
  char* end = nullptr;
  // strtoull sets errno on overflow but never clears it, so an older error would otherwise reject
  // a good number. 18446744073709551616, one past the largest uint64_t, gives ERANGE.
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  ok = !text.empty() && text[0] != '-' && end != nullptr && *end == '\0' && errno == 0;
  return value;
}

}  // namespace

int monkeyCommand(const CommandLine& line) {
  MonkeyOptions options;
  bool ok = true;
  options.seed = parseSeed(line.value("--seed"), ok);
  if (!ok) {
    std::fprintf(stderr, "nursery monkey: --seed needs a whole number, not \"%s\"\n",
                 line.value("--seed").c_str());
    return kUsageError;
  }
  if (line.has("--events")) {
    const uint64_t events = parseSeed(line.value("--events"), ok);
    // parseSeed accepts the full unsigned range, but events is signed: 9223372036854775808 would
    // turn negative in the cast below.
    if (!ok || events > static_cast<uint64_t>(INT64_MAX)) {
      std::fprintf(stderr, "nursery monkey: --events needs a whole number, not \"%s\"\n",
                   line.value("--events").c_str());
      return kUsageError;
    }
    options.events = static_cast<int64_t>(events);
  }
  if (line.has("--stuck-seconds")) {
    const std::string text = line.value("--stuck-seconds");
    char* end = nullptr;
    options.stuckSeconds = std::strtod(text.c_str(), &end);
    // Written as a negated comparison so that NaN, which strtod reads from "nan", is rejected too;
    // a test for <= 0 would let it through.
    if (text.empty() || end == nullptr || *end != '\0' || !(options.stuckSeconds > 0)) {
      std::fprintf(
          stderr, "nursery monkey: --stuck-seconds needs a number of seconds above 0, not \"%s\"\n",
          text.c_str());
      return kUsageError;
    }
  }
  options.assetRoot = line.value("--assets", NURSERY_ASSET_DIR);
  options.tracePath = line.value("--trace");
  options.scriptPath = line.value("--script-out");
  options.storeDir = line.value("--store");
  options.fromScript = line.value("--from");
  options.tallyPath = line.value("--tally");
  options.log = line.has("--log");
  options.verbose = line.has("--verbose");
  options.requireEveryActivity = line.has("--require-every-activity");
  if (!line.has("--seed")) {
    std::fprintf(stderr, "nursery monkey: --seed is required\n");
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
  // The run is over: an event below 0 keeps the crash handler from blaming the last event for a
  // death during the summary.
  noteMonkeyEvent(-1, 0);
  std::string scenes;
  for (const auto& [name, visits] : report.sceneVisits) {
    const auto events = report.sceneEvents.find(name);
    // A scene can be entered without an event being counted in it; it then has no entry here and
    // shows 0.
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
  if (!options.fromScript.empty()) {
    std::fprintf(stderr, "monkey: the first launch played %s up to its command %d\n",
                 options.fromScript.c_str(), report.fromLine);
  }
  // Walks the fixed list rather than the report's map, so an activity never entered still gets its
  // line, with zeros.
  for (const char* name : kActivityScenes) {
    const auto found = report.activities.find(name);
    const ActivityTally tally = found == report.activities.end() ? ActivityTally{} : found->second;
    std::fprintf(stderr,
                 "monkey: %s: %d entries, %d level ends, overlay buttons: replay %d, next %d, "
                 "home %d, %d loops completed\n",
                 name, tally.entries, tally.levelEnds, tally.replay, tally.next, tally.home,
                 tally.loops);
  }
  const std::string tally = tallyLines(report);
  std::fprintf(stderr, "monkey: game end reached %d times\n", gameEnds(report));
  std::fprintf(stderr, "monkey: %d grown-ups' gates shown, %d answered right, %d URLs opened\n",
               report.gatesShown, report.gatesAnsweredRight, report.urlsOpened);
  // Written before the status is looked at, so a run that stopped at a finding leaves its tally as
  // well.
  if (!options.tallyPath.empty()) {
    if (std::FILE* file = std::fopen(options.tallyPath.c_str(), "wb")) {
      std::fputs(tally.c_str(), file);
      std::fclose(file);
    } else {
      std::fprintf(stderr, "monkey: cannot write \"%s\"\n", options.tallyPath.c_str());
    }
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
