// The runner's subcommands of the nursery program. Each takes the arguments after its name and
// returns the process's exit status.
#pragma once

#include <string>
#include <vector>

namespace desktop {

using Arguments = std::vector<std::string>;

// Exit status for a command line that cannot be understood.
inline constexpr int kUsageError = 64;

// run SCRIPT [--trace FILE] [--store DIR] [--assets DIR] [--log]
int runCommand(const Arguments& args);
// demo [--trace FILE] [--store DIR] [--assets DIR] [--log]
int demoCommand(const Arguments& args);
// expect TRACE EXPECT
int expectCommand(const Arguments& args);
// check SCRIPT EXPECT [--trace FILE] [--store DIR] [--assets DIR] [--log]
int checkCommand(const Arguments& args);

}  // namespace desktop
