// nursery: the game on the desktop. Each subcommand lives in its own files; this only dispatches.
#include <cstdio>
#include <string>
#include <vector>

#include "runner/commands.h"
#include "runner/monkey.h"
#ifdef NURSERY_HAS_PLAYER
#include "player/player.h"
#endif

namespace {

struct Subcommand {
  const char* name;
  int (*run)(const desktop::Arguments& args);
  const char* usage;
};

const Subcommand kSubcommands[] = {
    {"run", desktop::runCommand, "run SCRIPT [--trace FILE] [--store DIR] [--assets DIR] [--log]"},
    {"demo", desktop::demoCommand, "demo [--trace FILE] [--store DIR] [--assets DIR] [--log]"},
    {"check", desktop::checkCommand,
     "check SCRIPT EXPECT [--trace FILE] [--store DIR] [--assets DIR] [--log]"},
    {"expect", desktop::expectCommand, "expect TRACE EXPECT"},
    {"monkey", desktop::monkeyCommand,
     "monkey --seed N --events M [--trace FILE] [--script-out FILE] [--store DIR] [--assets DIR] "
     "[--log] [--require-every-activity] [--stuck-seconds S] [--verbose]"},
#ifdef NURSERY_HAS_PLAYER
    {"play", desktop::playCommand,
     "[play] [--assets DIR] [--store DIR] [--log] [--shots DIR] [--screenshot-on-exit PNG]"},
    {"shots", desktop::shotsCommand, "shots DIR [--assets DIR] [--store DIR] [--log]"},
#endif
};

void printUsage(std::FILE* out) {
  std::fprintf(out, "usage:\n");
  for (const Subcommand& command : kSubcommands) std::fprintf(out, "  nursery %s\n", command.usage);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef NURSERY_HAS_PLAYER
  desktop::installScreenshots();
  // No subcommand (or only options): play.
  if (argc < 2 || argv[1][0] == '-') {
    if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
      printUsage(stdout);
      return 0;
    }
    return desktop::playCommand(desktop::Arguments(argv + 1, argv + argc));
  }
#endif
  if (argc < 2) {
    printUsage(stderr);
    return desktop::kUsageError;
  }
  const std::string name = argv[1];
  if (name == "help" || name == "--help" || name == "-h") {
    printUsage(stdout);
    return 0;
  }
  for (const Subcommand& command : kSubcommands) {
    if (name == command.name) return command.run(desktop::Arguments(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "nursery: unknown subcommand \"%s\"\n", name.c_str());
  printUsage(stderr);
  return desktop::kUsageError;
}
