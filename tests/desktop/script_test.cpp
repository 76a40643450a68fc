// The script language: what each line means, and which lines are refused with what message.
#include "runner/script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using desktop::Command;
using desktop::Op;
using desktop::Target;

namespace {

// %g keeps six significant digits and drops trailing zeros, so 616.88 comes back as written
// although a float holds it inexactly, while 1000000 becomes "1e+06". The expected strings in the
// tables depend on this form.
std::string number(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  return buffer;
}

// Tells apart the three ways a target can be read, so a case fails when coordinates are taken for
// a node path or the other way round.
std::string describe(const Target& target) {
  switch (target.kind) {
    case Target::Kind::Point:
      return "point(" + number(target.point.x) + "," + number(target.point.y) + ")";
    case Target::Kind::Picture:
      return "picture(" + target.picture + ")";
    case Target::Kind::Path: {
      std::string out = "path(";
      // Names are joined with "|" and not with the script's own "/", which makes the split
      // visible: "a/b" gives path(a|b), whereas an unsplit name would still show its slash.
      for (size_t i = 0; i < target.names.size(); ++i) out += (i ? "|" : "") + target.names[i];
      return out + ")";
    }
  }
  // Reached only if kind holds none of the values above; no expected string contains "?", so such
  // a target fails its case.
  return "?";
}

// A compact, readable form of a parsed line.
std::string describe(const Command& c) {
  // The op decides which fields of the command are read, and the others are left out of the text.
  // A case therefore proves nothing about fields its op does not print here.
  switch (c.op) {
    case Op::Invalid:
      return "error: " + c.message;
    case Op::Window:
      return "window " + number(c.window.width) + "x" + number(c.window.height);
    case Op::Wait:
      return "wait " + number(static_cast<float>(c.seconds));
    case Op::Frames:
      return "frames " + std::to_string(c.count);
    case Op::Tap:
      return "tap " + describe(c.target);
    case Op::Down:
      return "down " + describe(c.target);
    case Op::Move:
      // The count is printed even when the line gives none, which pins the default: "move 10,20"
      // must come out with x1.
      return "move " + describe(c.target) + " x" + std::to_string(c.count);
    case Op::Up:
      return "up";
    case Op::Cancel:
      return "cancel";
    case Op::Drag:
      return "drag " + describe(c.target) + " to " + describe(c.to);
    case Op::Key:
      return "key " + std::to_string(c.keyCode);
    case Op::Bridge:
      return "bridge [" + c.text + "]";
    case Op::Set:
      // The value is asked for each type in turn, and the type it holds is printed with it, so an
      // int stored as a string would not pass. The last std::get throws if the value is neither
      // bool, int32_t nor string.
      if (const bool* b = std::get_if<bool>(&c.value))
        return "set " + c.text + " bool " + (*b ? "true" : "false");
      if (const int32_t* i = std::get_if<int32_t>(&c.value))
        return "set " + c.text + " int " + std::to_string(*i);
      return "set " + c.text + " string [" + std::get<std::string>(c.value) + "]";
    case Op::Dump:
      return "dump " + describe(c.target);
    case Op::Settings:
      return "settings";
    case Op::Background:
      return "background";
    case Op::Foreground:
      return "foreground";
    case Op::Shot:
      return "shot " + c.text;
    case Op::Include:
      return "include " + c.text;
  }
  return "?";
}

// One script line and the describe() text expected for it. Refused lines are expected as "error: "
// and the full message, so rewording a message means changing its rows here.
struct LineCase {
  const char* line;
  const char* meaning;  // "" = no command on the line
};

// Neighbouring rows mark the borders between readings. "tap 12,abc" is a node path, but "tap
// 1..2,3" is a malformed pair of coordinates and an error. Numbers too big for their type are out
// of range, not malformed, as with 1e400, while 1e-400 is accepted as 0. In "move box x" the bare
// x belongs to the name, yet "x0" is a count and is refused.
const LineCase kLines[] = {
    // Not commands.
    {"", ""},
    {"   \t ", ""},
    {"# wait 3", ""},
    {"   # indented comment", ""},
    // Time.
    {"wait 0.5", "wait 0.5"},
    {"wait 0", "wait 0"},
    {"  wait 2  ", "wait 2"},
    {"wait 1\r", "wait 1"},
    {"wait -1", "error: wait: \"-1\" is out of range (seconds, 0 to 1000000)"},
    {"wait 0x10", "error: wait: \"0x10\" is not a number (seconds, 0 to 1000000)"},
    {"wait inf", "error: wait: \"inf\" is not a number (seconds, 0 to 1000000)"},
    {"wait 1e400", "error: wait: \"1e400\" is out of range (seconds, 0 to 1000000)"},
    {"wait 1.2.3", "error: wait: \"1.2.3\" is not a number (seconds, 0 to 1000000)"},
    {"wait 1e-400", "wait 0"},
    {"wait 2000000", "error: wait: \"2000000\" is out of range (seconds, 0 to 1000000)"},
    {"wait", "error: wait needs a number of seconds (0 to 1000000)"},
    {"frames 10000", "frames 10000"},
    {"frames 1.5", "error: frames: \"1.5\" is not a whole number (frames, 0 to 100000000)"},
    {"frames -2", "error: frames: \"-2\" is out of range (frames, 0 to 100000000)"},
    {"frames 99999999999999999999",
     "error: frames: \"99999999999999999999\" is out of range (frames, 0 to 100000000)"},
    {"frames", "error: frames needs a whole number of frames (0 to 100000000)"},
    // Targets.
    {"tap 616.88,596.19", "tap point(616.88,596.19)"},
    {"tap -5,1e2", "tap point(-5,100)"},
    {"tap spa.csb/kidsBtn/btn1", "tap path(spa.csb|kidsBtn|btn1)"},
    {"tap   Image 1  ", "tap path(Image 1)"},
    {"tap 12,abc", "tap path(12,abc)"},
    // Coordinates out of range or malformed are script errors that say so, never a node path.
    {"tap 1e39,1e39", "error: coordinates \"1e39,1e39\" are out of range (-1000000 to 1000000)"},
    {"tap 1e400,0", "error: coordinates \"1e400,0\" are out of range (-1000000 to 1000000)"},
    {"tap -1000001,0", "error: coordinates \"-1000001,0\" are out of range (-1000000 to 1000000)"},
    {"tap 1000000,-1000000", "tap point(1e+06,-1e+06)"},
    {"tap 1..2,3",
     "error: \"1..2,3\" is not a pair of coordinates (X,Y: two plain decimal numbers)"},
    {"tap 1, 2", "error: \"1, 2\" is not a pair of coordinates (X,Y: two plain decimal numbers)"},
    {"drag 1,2 to 3e,4",
     "error: \"3e,4\" is not a pair of coordinates (X,Y: two plain decimal numbers)"},
    {"tap 300,5e51", "error: coordinates \"300,5e51\" are out of range (-1000000 to 1000000)"},
    {"move 1000001,0", "error: coordinates \"1000001,0\" are out of range (-1000000 to 1000000)"},
    {"tap @spa/Zoom1/Grid/Stickers/3.png", "tap picture(spa/Zoom1/Grid/Stickers/3.png)"},
    {"tap a//b", "error: empty name in node path \"a//b\""},
    {"tap /a", "error: empty name in node path \"/a\""},
    {"tap", "error: missing target"},
    {"tap @", "error: missing picture name after '@'"},
    {"down exitMenu.csb/bg/yes", "down path(exitMenu.csb|bg|yes)"},
    // Moves: an optional count after the target.
    {"move 10,20", "move point(10,20) x1"},
    {"move 10,20 x3", "move point(10,20) x3"},
    {"move box x", "move path(box x) x1"},
    {"move box x0", "error: move: \"x0\" is out of range (x1 to x100000000)"},
    {"move box x100000001", "error: move: \"x100000001\" is out of range (x1 to x100000000)"},
    {"move x3", "move path(x3) x1"},
    {"up", "up"},
    {"up 1,2", "error: up takes no arguments"},
    {"cancel", "cancel"},
    {"drag 1,2 to a/b", "drag point(1,2) to path(a|b)"},
    {"drag @star.png to 3,4", "drag picture(star.png) to point(3,4)"},
    {"drag a to", "error: drag needs two targets: drag TARGET to TARGET"},
    {"drag 1,2 to a//b", "error: empty name in node path \"a//b\""},
    // Keys.
    {"key back", "key 6"},
    {"key backspace", "key 7"},
    {"key enter", "error: unknown key \"enter\" (back or backspace)"},
    // The bridge text is the rest of the line as it stands.
    {R"(bridge {"calling_method_name":"hideAd"})", R"(bridge [{"calling_method_name":"hideAd"}])"},
    {"bridge  two  spaces ", "bridge [ two  spaces ]"},
    {"bridge", "bridge []"},
    // Settings.
    {"set soundState bool true", "set soundState bool true"},
    {"set soundState bool yes", "error: a bool value is true or false, not \"yes\""},
    {"set adData int -2147483648", "set adData int -2147483648"},
    {"set adData int 2147483648",
     "error: set: \"2147483648\" is out of range (an int is -2147483648 to 2147483647)"},
    {"set adData int 1.5",
     "error: set: \"1.5\" is not a whole number (an int is -2147483648 to 2147483647)"},
    {"set rules string hello  world ", "set rules string [hello  world ]"},
    {"set rules string", "set rules string []"},
    {"set adData float 1", "error: unknown value type \"float\" (bool, int or string)"},
    {"set adData", "error: set needs a key, a type (bool, int or string) and a value"},
    // Looking.
    {"dump a/b", "dump path(a|b)"},
    {"dump @bg.png", "dump picture(bg.png)"},
    {"dump 1,2", "error: dump needs a node path or an @picture, not coordinates"},
    {"settings", "settings"},
    {"settings all", "error: settings takes no arguments"},
    {"background", "background"},
    {"foreground", "foreground"},
    {"background now", "error: background takes no arguments"},
    {"shot boot.png", "shot boot.png"},
    {"shot", "error: shot needs a file name"},
    {"include preludes/hub.script", "include preludes/hub.script"},
    {"  include  my walks/a.script  ", "include my walks/a.script"},
    {"include", "error: include needs a file name"},
    // Anything else.
    {"jump 3", "error: unknown command \"jump\""},
    {"Wait 1", "error: unknown command \"Wait\""},
};

TEST(ScriptTest, EachLineMeansWhatTheLanguageSays) {
  for (const LineCase& c : kLines) {
    // A new command for each line, so nothing parsed from one row can carry over into the next.
    Command command;
    // The result is true for refused lines too, which arrive as Invalid commands; false means only
    // that the line is blank or a comment. The 7 is an arbitrary line number to look for
    // afterwards, and the false says this is not the first command.
    const bool isCommand = desktop::parseLine(c.line, 7, false, command);
    const std::string meaning = isCommand ? describe(command) : "";
    EXPECT_EQ(meaning, c.meaning) << "line: [" << c.line << "]";
    // The line number is checked for errors as well, since a message is of little use without its
    // place. Lines that hold no command have none to check.
    if (isCommand) {
      EXPECT_EQ(command.line, 7) << c.line;
    }
  }
}

TEST(ScriptTest, WindowOnlyAsTheFirstCommand) {
  const struct {
    const char* line;
    // Passed to parseLine, which sees a single line and has to be told whether a command came
    // before it. The first two rows differ in this flag alone: the same text is a window in one
    // and an error in the other.
    bool first;
    const char* meaning;
  } cases[] = {
      {"window 1920 1080", true, "window 1920x1080"},
      {"window 1920 1080", false, "error: window must be the first command"},
      {"window 0 640", true, "error: window: \"0\" is out of range (pixels, 1 to 16384)"},
      {"window 960 16385", true, "error: window: \"16385\" is out of range (pixels, 1 to 16384)"},
      {"window 960", true, "error: window needs a width and a height in pixels (1 to 16384)"},
      {"window 960 640 2", true, "error: window needs a width and a height in pixels (1 to 16384)"},
      {"window 960.5 640", true,
       "error: window: \"960.5\" is not a whole number (pixels, 1 to 16384)"},
  };
  for (const auto& c : cases) {
    Command command;
    // Each row must yield a command, the refused ones included; if one did not, there would be
    // nothing meaningful to describe.
    ASSERT_TRUE(desktop::parseLine(c.line, 1, c.first, command));
    EXPECT_EQ(describe(command), c.meaning) << c.line << " first=" << c.first;
  }
}

TEST(ScriptTest, ScriptKeepsLineNumbersAndSkipsNonCommands) {
  const auto commands = desktop::parseScript(
      "# comment\n"
      "\n"
      "window 1024 768\r\n"
      "  # indented comment\n"
      "wait 1\n"
      "window 960 640\n"
      "tap 1,2");  // no final line end
  // Stops the test here on a wrong count, since the indexing below would run past the end of a
  // shorter list.
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(describe(commands[0]), "window 1024x768");
  EXPECT_EQ(commands[0].line, 3);
  EXPECT_EQ(describe(commands[1]), "wait 1");
  EXPECT_EQ(commands[1].line, 5);
  // A late window does not end the parsing; it takes its place as an error and the tap after it is
  // still read.
  EXPECT_EQ(describe(commands[2]), "error: window must be the first command");
  EXPECT_EQ(commands[2].line, 6);
  EXPECT_EQ(describe(commands[3]), "tap point(1,2)");
  EXPECT_EQ(commands[3].line, 7);
}

TEST(ScriptTest, ALineLongerThanTheCapIsAScriptErrorAtItsLine) {
  // As long as a whole line may be, so any prefix put before it goes over the cap.
  const std::string longest(desktop::kMaxLineLength, 'x');
  // The second line is 7 characters too long because of "bridge ", and the third 2 too long
  // because of "# ". The fourth drops 7 characters to make room for "bridge " and so meets the cap
  // exactly; it passes only if the \r is not counted.
  const auto commands = desktop::parseScript("wait 1\nbridge " + longest + "\n# " + longest +
                                             "\r\nbridge " + longest.substr(7) + "\r\n");
  // Comments are lines too.
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(describe(commands[1]), "error: the line is longer than 65536 characters");
  EXPECT_EQ(commands[1].line, 2);
  EXPECT_EQ(describe(commands[2]), "error: the line is longer than 65536 characters");
  // Ten characters are enough to tell the command from an error, and a failure then does not print
  // the whole long line.
  EXPECT_EQ(describe(commands[3]).substr(0, 10), "bridge [xx") << "exactly at the cap, \\r aside";
  EXPECT_EQ(commands[3].line, 4);
}

TEST(ScriptTest, AnInvalidFirstLineStillMakesALaterWindowLate) {
  // An unknown word still yields a command, an Invalid one, and that uses up the first place.
  // Otherwise the window would be accepted here, although its size is valid and only its position
  // is wrong.
  const auto commands = desktop::parseScript("jump\nwindow 100 100\n");
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(describe(commands[1]), "error: window must be the first command");
}

}  // namespace
