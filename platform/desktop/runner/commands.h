// The runner's subcommands of the nursery program, and what the desktop player's subcommands
// share with them. Each subcommand takes its parsed command line and returns the process's exit
// status.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runner/command_line.h"
#include "runner/script.h"

namespace desktop {

// run SCRIPT [--trace FILE] [--store DIR] [--assets DIR] [--log]
int runCommand(const CommandLine& line);
// demo [--trace FILE] [--store DIR] [--assets DIR] [--log]
int demoCommand(const CommandLine& line);
// expect TRACE EXPECT
int expectCommand(const CommandLine& line);
// check SCRIPT EXPECT [--trace FILE] [--store DIR] [--assets DIR] [--log]
int checkCommand(const CommandLine& line);

// The content pack the build makes, used when --assets is not given.
std::string defaultAssetDir();

// The file the content builder writes into every pack it builds: a folder without it holds no
// pack.
inline constexpr const char* kPackManifest = ".content-manifest";

// Whether `dir` holds a content pack (its manifest). When not, says on standard error which
// folder was looked in and how to make one.
bool checkContentPack(const std::string& dir);

// The largest expect file read, in bytes. A trace is read a line at a time, whatever its length;
// its longest line is kMaxTraceLineBytes (far beyond any event a run writes).
inline constexpr size_t kMaxExpectBytes = size_t{16} << 20;
inline constexpr size_t kMaxTraceLineBytes = size_t{16} << 20;

// The text of the file at `path`, at most `limit` bytes; nullopt after a message naming the file
// when it cannot be read (a folder, a missing file, one larger than the limit).
std::optional<std::string> readTextFile(const std::string& path, size_t limit);

// The commands of the script file at `path`, its includes in place, or nullopt after a message
// on the standard error stream naming the file.
std::optional<std::vector<Command>> readScript(const std::string& path);

}  // namespace desktop
