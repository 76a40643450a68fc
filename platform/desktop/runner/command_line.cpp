/*
 * Turns an argument list into a call of one subcommand, using the program's table for parsing,
 * help and error messages alike. runProgram first deals with help and version requests, then picks
 * the subcommand, parses the remaining arguments against its entry and calls its function. That
 * function runs only after a successful parse, so it can rely on having its positional arguments.
 * Mistakes are reported on the error stream and end in kUsageError.
 */
#include "runner/command_line.h"

#include <algorithm>
#include <cstring>

namespace desktop {

// The fallback stands in only for an option that is absent. A flag that was given yields "", so
// ask has() about flags.
std::string CommandLine::value(const std::string& name, const std::string& fallback) const {
  const auto found = values_.find(name);
  return found == values_.end() ? fallback : found->second;
}

// A friend of CommandLine, so that parsing can fill the private fields while everyone else only
// reads them.
struct CommandLineParser {
  static bool parse(const Subcommand& command, const Arguments& args, CommandLine& out,
                    std::string& error) {
    // Clears what an earlier parse left. After a failure `out` may hold the arguments read up to
    // the mistake, so use it only when the result is true.
    out = CommandLine{};
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      // A lone "-" is too short to be an option and counts as positional, as does everything after
      // "--".
      if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
        // Checked before adding, so the message names the first argument too many and the list
        // never outgrows the subcommand's.
        if (out.positionals_.size() == command.positionals.size()) {
          error = "unexpected argument \"" + arg + "\"";
          return false;
        }
        out.positionals_.push_back(arg);
        continue;
      }
      if (arg == "--") {
        optionsEnded = true;
        continue;
      }
      // Only the first "=" splits: "--store=a=b" gives the name "--store" and the value "a=b".
      // Without one, find returns npos and substr takes the whole argument.
      const size_t equals = arg.find('=');
      const std::string name = arg.substr(0, equals);
      const OptionDef* known = nullptr;
      for (const OptionDef& option : command.options) {
        if (name == option.name) known = &option;
      }
      if (known == nullptr) {
        error = "unknown option \"" + name + "\"";
        return false;
      }
      // Flags are stored too, so a repeated flag is caught just like a repeated option.
      if (out.values_.count(name) != 0) {
        error = name + " is given twice";
        return false;
      }
      std::string value;
      if (known->value == nullptr) {
        if (equals != std::string::npos) {
          error = name + " takes no value";
          return false;
        }
      } else if (equals != std::string::npos) {
        // Taken as it stands, which is how a value starting with "--" can be given.
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        // Steps past the value so the loop doesn't read it again as a positional argument. A
        // single leading dash is allowed here.
        value = args[++i];
      } else {
        error = name + " needs a value (" + known->value + ")";
        return false;
      }
      // Catches both "--store=" and "--store" followed by an empty argument. Commands can
      // therefore take an empty value() to mean that the option was not given.
      if (known->value != nullptr && value.empty()) {
        error = name + " needs a value (" + known->value + "), not an empty one";
        return false;
      }
      // A flag is stored with an empty value; its presence in the map is what has() tests.
      out.values_[name] = value;
    }
    if (out.positionals_.size() < command.positionals.size()) {
      // The number already read is the index of the first one missing: with one of two given, it
      // names positionals[1].
      error = std::string("missing ") + command.positionals[out.positionals_.size()];
      return false;
    }
    return true;
  }
};

bool parseCommandLine(const Subcommand& command, const Arguments& args, CommandLine& out,
                      std::string& error) {
  return CommandLineParser::parse(command, args, out, error);
}

namespace {

bool isHelp(const std::string& arg) {
  return arg == "--help" || arg == "-h";
}

// The pointer leads into the program's own table, so it holds only while that vector is unchanged;
// nullptr when no name matches.
const Subcommand* find(const Program& program, const std::string& name) {
  for (const Subcommand& command : program.subcommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

void printOverview(const Program& program, std::FILE* out) {
  std::fprintf(out, "%s %s: %s\n", program.name, program.version, program.summary);
  // The temporary string behind c_str() lives until the whole fprintf call is finished, so no
  // named copy is needed.
  std::fprintf(out, "usage: %s COMMAND [ARGUMENTS]%s\n\ncommands:\n", program.name,
               program.defaultSubcommand
                   ? (std::string("   (no command: ") + program.defaultSubcommand + ")").c_str()
                   : "");
  // The "help" row is not in the table, so the column starts at its width and grows to the longest
  // command name.
  size_t width = 4;  // "help"
  for (const Subcommand& command : program.subcommands) {
    width = std::max(width, std::strlen(command.name));
  }
  for (const Subcommand& command : program.subcommands) {
    std::fprintf(out, "  %-*s  %s\n", static_cast<int>(width), command.name, command.summary);
  }
  std::fprintf(out, "  %-*s  %s\n", static_cast<int>(width), "help",
               "what a command does and takes: help COMMAND");
  std::fprintf(out,
               "\n%s help COMMAND (or %s COMMAND --help) tells more; %s --version prints the "
               "version.\n",
               program.name, program.name, program.name);
}

void printCommandHelp(const Program& program, const Subcommand& command, std::FILE* out) {
  std::fprintf(out, "usage: %s\n%s\n", usageLine(program, command).c_str(), command.summary);
  if (command.options.empty()) return;
  std::fprintf(out, "\noptions:\n");
  size_t width = 0;
  for (const OptionDef& option : command.options) {
    // Must measure the same text that `form` builds below, or the help column goes crooked:
    // "--store DIR" is 7 + 1 + 3 = 11.
    width = std::max(width,
                     std::strlen(option.name) + (option.value ? std::strlen(option.value) + 1 : 0));
  }
  for (const OptionDef& option : command.options) {
    const std::string form =
        std::string(option.name) + (option.value ? std::string(" ") + option.value : "");
    std::fprintf(out, "  %-*s  %s\n", static_cast<int>(width), form.c_str(), option.help);
  }
}

// Returns the status as well, so the caller can report and leave in one statement.
int usageError(const Program& program, const Subcommand& command, const std::string& error,
               std::FILE* err) {
  std::fprintf(err, "%s %s: %s\nusage: %s\n(%s help %s tells more)\n", program.name, command.name,
               error.c_str(), usageLine(program, command).c_str(), program.name, command.name);
  return kUsageError;
}

}  // namespace

std::string usageLine(const Program& program, const Subcommand& command) {
  std::string line = std::string(program.name) + " " + command.name;
  // Positional arguments are required and stand bare; options go in square brackets.
  for (const char* positional : command.positionals) line += std::string(" ") + positional;
  for (const OptionDef& option : command.options) {
    line += std::string(" [") + option.name +
            (option.value ? std::string(" ") + option.value : "") + "]";
  }
  return line;
}

int runProgram(const Program& program, const Arguments& args, std::FILE* out, std::FILE* err) {
  // Stays nullptr both when the program names no default and when the name is not in its table.
  const Subcommand* defaultCommand =
      program.defaultSubcommand ? find(program, program.defaultSubcommand) : nullptr;
  if (args.empty() && defaultCommand == nullptr) {
    std::fprintf(err, "%s: which command?\n\n", program.name);
    printOverview(program, err);
    return kUsageError;
  }
  const std::string first = args.empty() ? "" : args[0];
  // "help" counts as a request for the overview only when alone; with more arguments it goes on to
  // the branch below, where args[1] is then sure to exist.
  if (isHelp(first) || (first == "help" && args.size() == 1)) {
    printOverview(program, out);
    return 0;
  }
  if (first == "--version") {
    if (args.size() > 1) {
      std::fprintf(err, "%s: --version takes nothing after it\n", program.name);
      return kUsageError;
    }
    std::fprintf(out, "%s %s\n", program.name, program.version);
    return 0;
  }
  if (first == "help") {
    const Subcommand* command = find(program, args[1]);
    if (command == nullptr || args.size() > 2) {
      std::fprintf(err, "%s: no command \"%s\" to help with (%s --help lists them)\n", program.name,
                   args[1].c_str(), program.name);
      return kUsageError;
    }
    printCommandHelp(program, *command, out);
    return 0;
  }

  const Subcommand* command = nullptr;
  Arguments rest;
  // An option in first place belongs to the default subcommand, so nothing is stripped: "--log"
  // alone is passed on whole. Without a default it is looked up as a command name and reported as
  // unknown.
  if (args.empty() || (first[0] == '-' && defaultCommand != nullptr)) {
    command = defaultCommand;
    rest = args;
  } else {
    command = find(program, first);
    if (command == nullptr) {
      std::fprintf(err, "%s: unknown command \"%s\" (%s --help lists them)\n", program.name,
                   first.c_str(), program.name);
      return kUsageError;
    }
    rest.assign(args.begin() + 1, args.end());
  }
  // Looks for help before parsing, so "check --help" works although its positional arguments are
  // missing. After "--" the words are plain arguments and no longer ask for help.
  for (const std::string& arg : rest) {
    if (arg == "--") break;
    if (isHelp(arg)) {
      printCommandHelp(program, *command, out);
      return 0;
    }
  }
  CommandLine line;
  std::string error;
  if (!parseCommandLine(*command, rest, line, error)) {
    return usageError(program, *command, error, err);
  }
  return command->run(line);
}

}  // namespace desktop
