// Scripts read from files: includes played in place, where their paths lead, and what a missing
// file or an include loop becomes.
#include "runner/script_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// "LINE[ SOURCE] what": a loaded command in a form the cases can spell out.
std::string describe(const desktop::Command& command) {
  std::string out = std::to_string(command.line);
  if (!command.source.empty()) out += " " + command.source;
  switch (command.op) {
    case desktop::Op::Invalid:
      return out + " error: " + command.message;
    case desktop::Op::Window:
      return out + " window";
    case desktop::Op::Frames:
      return out + " frames " + std::to_string(command.count);
    default:
      // No case expects "other", so a command of an unforeseen kind shows up as a mismatch.
      return out + " other";
  }
}

// Paths are relative to the case's temporary folder.
struct Files {
  const char* path;
  const char* text;
};

struct Case {
  const char* name;
  std::vector<Files> files;  // the script is the first
  std::vector<std::string> commands;
};

// An include that fails leaves one error command in its place and the lines after it still load,
// as "3 frames 2" shows after the missing file. A loop is found by the file reached and not by the
// spelling: "./a.script" closes the loop opened by "a.script".
const Case kCases[] = {
    {"an included file's commands in place, with their file and line",
     {{"top.script", "frames 1\n# the walk\ninclude walk.script\nframes 4\n"},
      {"walk.script", "frames 2\n\nframes 3\n"}},
     {"1 frames 1", "3 walk.script:1 frames 2", "3 walk.script:3 frames 3", "4 frames 4"}},
    {"a relative path is taken from the including file's folder, nested includes too",
     {{"scenarios/gate/top.script", "include ../preludes/a.script\n"},
      {"scenarios/preludes/a.script", "include deeper/b.script\nframes 1\n"},
      {"scenarios/preludes/deeper/b.script", "frames 2\n"}},
     {"1 ../preludes/deeper/b.script:1 frames 2", "1 ../preludes/a.script:2 frames 1"}},
    {"one file included twice is no loop",
     {{"top.script", "include a.script\ninclude a.script\n"}, {"a.script", "frames 1\n"}},
     {"1 a.script:1 frames 1", "2 a.script:1 frames 1"}},
    {"a window may come first through an include",
     {{"top.script", "include w.script\nframes 1\n"}, {"w.script", "window 100 200\n"}},
     {"1 w.script:1 window", "2 frames 1"}},
    {"but only first",
     {{"top.script", "frames 1\ninclude w.script\n"}, {"w.script", "window 100 200\n"}},
     {"1 frames 1", "2 w.script:1 error: window must be the first command"}},
    {"a missing file is an error at its include",
     {{"top.script", "frames 1\ninclude preludes/none.script\nframes 2\n"}},
     {"1 frames 1", "2 error: cannot include \"preludes/none.script\": No such file or directory",
      "3 frames 2"}},
    {"a folder cannot be included",
     {{"top.script", "include sub\n"}, {"sub/a.script", "frames 1\n"}},
     {"1 error: cannot include \"sub\": Is a directory"}},
    {"an include loop is an error at the include that would close it",
     {{"top.script", "include a.script\n"},
      {"a.script", "frames 1\ninclude b.script\n"},
      {"b.script", "include ./a.script\n"}},
     {"1 a.script:1 frames 1",
      "1 b.script:1 error: include loop: top.script -> a.script -> b.script -> a.script"}},
    {"a script that includes itself",
     {{"top.script", "include top.script\n"}},
     {"1 error: include loop: top.script -> top.script"}},
    {"an include needs a file",
     {{"top.script", "include\n"}},
     {"1 error: include needs a file name"}},
};

TEST(ScriptFileTest, IncludesArePlayedInPlace) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Made inside the loop because several cases write different text under the same names, such
    // as a.script and top.script.
    testing_support::TempDir dir;
    for (const Files& file : c.files) dir.writeText(file.path, file.text);
    std::string error;
    // Only the first file is handed over; the others are reached through its includes. Even the
    // cases with include errors must load, since those errors come back as commands and not
    // through this string.
    const auto commands = desktop::loadScript(dir.file(c.files.front().path), error);
    ASSERT_TRUE(commands) << error;
    std::vector<std::string> described;
    for (const desktop::Command& command : *commands) described.push_back(describe(command));
    // Comparing whole lists also catches extra, lost or reordered commands.
    EXPECT_EQ(described, c.commands);
  }
}

TEST(ScriptFileTest, AScriptThatCannotBeReadIsRefusedWhole) {
  testing_support::TempDir dir;
  std::string error;
  EXPECT_FALSE(desktop::loadScript(dir.file("none.script"), error));
  EXPECT_EQ(error, "No such file or directory");
  // This device never ends, so the size limit has to stop the reading itself: a loader that waited
  // for the end of the file would never return. The limit is 1024 * 1024 bytes.
  EXPECT_FALSE(desktop::loadScript("/dev/zero", error));
  EXPECT_EQ(error, "larger than 1048576 bytes");
}

}  // namespace
