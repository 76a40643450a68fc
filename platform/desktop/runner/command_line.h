// The nursery program's command line. Every subcommand is one table entry (`Subcommand`): its
// name, a line on what it does, its positional arguments, its options and the function that runs
// it. One parser reads them all, so every subcommand takes options the same way and every mistake
// gets the same kind of message, followed by the subcommand's usage line.
//
// The grammar, for every subcommand:
//   --name VALUE or --name=VALUE   an option with a value; a missing value is an error ("--name
//                                  needs a value"), and so is a value that starts with "--" (give
//                                  it as --name=--odd to mean it)
//   --name                         a flag; "--name=x" is an error
//   --                             everything after it is positional
//   -h, --help                     the subcommand's help, exit 0
// Each option may be given once. Positional arguments and options may come in any order; a
// subcommand takes exactly its positional arguments.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace desktop {

using Arguments = std::vector<std::string>;

// Exit status for a command line that cannot be understood.
inline constexpr int kUsageError = 64;

struct OptionDef {
  const char* name;   // "--trace"
  const char* value;  // what its value is ("FILE"), or nullptr for a flag
  const char* help;   // one line
};

// The options several subcommands share.
inline constexpr OptionDef kTraceOption{"--trace", "FILE",
                                        "write the trace to FILE (check: keep a copy of it there)"};
inline constexpr OptionDef kStoreOption{
    "--store", "DIR", "use (and keep) the settings store in DIR; default: a fresh one"};
inline constexpr OptionDef kAssetsOption{"--assets", "DIR",
                                         "the content pack's folder; default: the build's own"};
inline constexpr OptionDef kLogOption{"--log", nullptr, "show the game's debug log"};

// A subcommand's command line, parsed.
class CommandLine {
 public:
  // The positional arguments, in order (as many as the subcommand takes).
  const std::vector<std::string>& positionals() const { return positionals_; }
  const std::string& positional(size_t index) const { return positionals_.at(index); }
  // Whether the flag or option `name` ("--log") was given.
  bool has(const std::string& name) const { return values_.count(name) != 0; }
  // The option's value, or `fallback` when it was not given.
  std::string value(const std::string& name, const std::string& fallback = "") const;

 private:
  friend struct CommandLineParser;
  std::vector<std::string> positionals_;
  std::map<std::string, std::string> values_;  // flags hold ""
};

struct Subcommand {
  const char* name;
  const char* summary;                   // one line: what it does
  std::vector<const char*> positionals;  // their names in the usage line ("SCRIPT")
  std::vector<OptionDef> options;
  int (*run)(const CommandLine& line);  // returns the exit status
};

struct Program {
  const char* name;     // "nursery"
  const char* version;  // printed by --version
  const char* summary;  // one line: what the program is
  std::vector<Subcommand> subcommands;
  // The subcommand run when there is none, or when the first argument is an option; nullptr:
  // a subcommand is required.
  const char* defaultSubcommand = nullptr;
};

// Parses `args` (the arguments after the subcommand's name) for `command`. False with `error`
// set (one line, no usage) when they do not fit.
bool parseCommandLine(const Subcommand& command, const Arguments& args, CommandLine& out,
                      std::string& error);

// "nursery run SCRIPT [--trace FILE] [--log]".
std::string usageLine(const Program& program, const Subcommand& command);

// Runs the program for `args` (argv without argv[0]): --help, help [COMMAND], --version, or a
// subcommand. Help and the version go to `out`; mistakes go to `err` with status kUsageError.
int runProgram(const Program& program, const Arguments& args, std::FILE* out, std::FILE* err);

}  // namespace desktop
