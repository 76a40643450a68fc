// The command-line parser every subcommand of nursery goes through: what it accepts, what it
// hands the subcommand, and the one kind of message each kind of mistake gets.
#include "runner/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using desktop::Arguments;
using desktop::CommandLine;

// What the last subcommand run was handed: "name|positional,...|--option=value,...".
std::string lastRun;

// The options come out in the fixed order --trace, --log, --store, whatever order they were typed
// in, so an expected string has to follow this order. An option that was given without a value
// still shows, with nothing after its equals sign: run with a.script, --trace t.jsonl and --log
// gives "run|a.script|--trace=t.jsonl,--log=".
std::string describe(const char* name, const CommandLine& line) {
  std::string out = std::string(name) + "|";
  for (size_t i = 0; i < line.positionals().size(); ++i) {
    out += (i ? "," : "") + line.positional(i);
  }
  out += "|";
  bool first = true;
  for (const char* option : {"--trace", "--log", "--store"}) {
    if (!line.has(option)) continue;
    out += (first ? "" : ",") + std::string(option) + "=" + line.value(option);
    first = false;
  }
  return out;
}

int runRun(const CommandLine& line) {
  lastRun = describe("run", line);
  return 0;
}
int runPlay(const CommandLine& line) {
  lastRun = describe("play", line);
  return 0;
}
int runExpect(const CommandLine& line) {
  lastRun = describe("expect", line);
  return 3;  // the subcommand's own status comes back
}

// The tests lean on the order here: usageLine is checked on subcommands[1], which must stay "run",
// and the options in its usage line appear in the order of its option list. The closing "play"
// names the subcommand that runs when the arguments are empty or begin with an option.
const desktop::Program kProgram{
    "nursery",
    "1.2.3",
    "the game on the desktop",
    {
        {"play", "the game in a window", {}, {desktop::kStoreOption, desktop::kLogOption}, runPlay},
        {"run",
         "play SCRIPT headless",
         {"SCRIPT"},
         {desktop::kTraceOption, desktop::kStoreOption, desktop::kLogOption},
         runRun},
        {"expect", "check TRACE against EXPECT", {"TRACE", "EXPECT"}, {}, runExpect},
    },
    "play",
};

struct Outcome {
  int status;
  std::string out, err;
};

// Takes over the file: it is closed at the end, which also deletes it when it came from tmpfile,
// so each file can be read only once.
std::string readAll(std::FILE* file) {
  std::string text;
  // The program has just written to this stream, so its position is at the end; going back to the
  // start is also what C requires between writing to a stream and reading from it.
  std::rewind(file);
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    text.append(buffer, got);
  std::fclose(file);
  return text;
}

// Clearing lastRun first lets a test read an empty string as "no subcommand ran", rather than
// seeing what an earlier call left behind.
Outcome run(const Arguments& args) {
  lastRun.clear();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Outcome outcome;
  outcome.status = desktop::runProgram(kProgram, args, out, err);
  outcome.out = readAll(out);
  outcome.err = readAll(err);
  return outcome;
}

// A bare "--" ends the options, so the "--script" after it arrives as a positional, while the "="
// form lets a value itself begin with dashes, as in --trace=--odd. A lone "-" counts as a
// positional too.
TEST(CommandLineTest, EverySubcommandTakesOptionsTheSameWay) {
  const struct {
    Arguments args;
    const char* handed;
  } cases[] = {
      {{"run", "a.script"}, "run|a.script|"},
      {{"run", "--trace", "t.jsonl", "a.script", "--log"}, "run|a.script|--trace=t.jsonl,--log="},
      {{"run", "a.script", "--trace=t.jsonl"}, "run|a.script|--trace=t.jsonl"},
      {{"run", "--trace=--odd", "--", "--script"}, "run|--script|--trace=--odd"},
      {{"run", "-"}, "run|-|"},
      {{"expect", "t", "e"}, "expect|t,e|"},
      // No subcommand, or options first: play.
      {{}, "play||"},
      {{"--log", "--store", "s"}, "play||--log=,--store=s"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = run(c.args);
    EXPECT_EQ(lastRun, c.handed) << testing::PrintToString(c.args) << outcome.err;
    EXPECT_EQ(outcome.err, "") << testing::PrintToString(c.args);
  }
  EXPECT_EQ(run({"expect", "t", "e"}).status, 3);
}

TEST(CommandLineTest, EachMistakeSaysWhatIsWrongThenTheUsage) {
  const struct {
    Arguments args;
    const char* firstLine;
  } cases[] = {
      {{"run", "x.script", "--trace"}, "nursery run: --trace needs a value (FILE)"},
      {{"run", "x.script", "--trace", "--log"}, "nursery run: --trace needs a value (FILE)"},
      {{"run", "x.script", "--trace="},
       "nursery run: --trace needs a value (FILE), not an empty one"},
      {{"run", "x.script", "--log=yes"}, "nursery run: --log takes no value"},
      {{"run", "x.script", "--log", "--log"}, "nursery run: --log is given twice"},
      {{"run", "x.script", "--shots", "d"}, "nursery run: unknown option \"--shots\""},
      {{"run", "x.script", "-v"}, "nursery run: unknown option \"-v\""},
      {{"run"}, "nursery run: missing SCRIPT"},
      {{"run", "x.script", "y.script"}, "nursery run: unexpected argument \"y.script\""},
      {{"expect", "t"}, "nursery expect: missing EXPECT"},
      {{"--trace", "t"}, "nursery play: unknown option \"--trace\""},
  };
  for (const auto& c : cases) {
    const Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, desktop::kUsageError) << testing::PrintToString(c.args);
    EXPECT_EQ(lastRun, "") << "nothing runs on a mistake";
    // The emptiness check must come first, since args[0] does not exist in an empty list. For
    // {"--trace", "t"} the leading dash makes the expected command play, which does not take
    // --trace.
    const std::string command = c.args.empty() || c.args[0][0] == '-' ? "play" : c.args[0];
    // Only the text before the first newline is compared; the two checks below look for the usage
    // in the rest.
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), c.firstLine);
    EXPECT_NE(outcome.err.find("\nusage: nursery " + command), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("(nursery help " + command + " tells more)"), std::string::npos);
  }
  EXPECT_EQ(desktop::usageLine(kProgram, kProgram.subcommands[1]),
            "nursery run SCRIPT [--trace FILE] [--store DIR] [--log]");
}

TEST(CommandLineTest, HelpListsEveryCommandAndTellsMoreAboutOne) {
  for (const Arguments& args : {Arguments{"--help"}, Arguments{"-h"}, Arguments{"help"}}) {
    const Outcome outcome = run(args);
    EXPECT_EQ(outcome.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the output begins with the title line.
    EXPECT_EQ(outcome.out.rfind("nursery 1.2.3: the game on the desktop\n", 0), 0u) << outcome.out;
    for (const char* line : {"  play    the game in a window\n", "  run     play SCRIPT headless\n",
                             "  expect  check TRACE against EXPECT\n", "  help    "}) {
      EXPECT_NE(outcome.out.find(line), std::string::npos) << line << "\n" << outcome.out;
    }
  }
  // A request for help wins over mistakes on the same line: "run --help" lacks its SCRIPT and the
  // last case has an unknown option after -h, yet both print the help with status 0.
  for (const Arguments& args : {Arguments{"help", "run"}, Arguments{"run", "--help"},
                                Arguments{"run", "x", "-h", "--bogus"}}) {
    const Outcome outcome = run(args);
    EXPECT_EQ(outcome.status, 0) << testing::PrintToString(args);
    EXPECT_EQ(lastRun, "");
    EXPECT_EQ(outcome.out,
              "usage: nursery run SCRIPT [--trace FILE] [--store DIR] [--log]\n"
              "play SCRIPT headless\n\noptions:\n"
              "  --trace FILE  write the trace to FILE (check: keep a copy of it there)\n"
              "  --store DIR   use (and keep) the settings store in DIR; default: a fresh one\n"
              "  --log         show the game's debug log\n");
  }
  // The whole error text is compared here, so an unknown command gets this single line and no
  // usage after it. A first word without a dash is taken as a command name, not as an argument to
  // the default play.
  const Outcome unknown = run({"help", "jump"});
  EXPECT_EQ(unknown.status, desktop::kUsageError);
  EXPECT_EQ(unknown.err, "nursery: no command \"jump\" to help with (nursery --help lists them)\n");
  const Outcome jump = run({"jump"});
  EXPECT_EQ(jump.status, desktop::kUsageError);
  EXPECT_EQ(jump.err, "nursery: unknown command \"jump\" (nursery --help lists them)\n");
}

TEST(CommandLineTest, VersionPrintsTheProgramsVersion) {
  const Outcome outcome = run({"--version"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "nursery 1.2.3\n");
  // The version request stands alone: an extra argument makes it a usage error.
  EXPECT_EQ(run({"--version", "x"}).status, desktop::kUsageError);
}

}  // namespace
