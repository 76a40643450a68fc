// Runs of the headless runner against a stand-in first scene: where touches land, what the
// targets pick, what a dump reports, and how a run ends.
#include "runner/runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "runner/script.h"
#include "runner/script_file.h"
#include "runner/trace.h"
#include "stage/application_service.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/events.h"
#include "stage/node.h"
#include "stage/scene.h"
#include "support/test_support.h"

namespace {

// The runner builds the first scene itself through a factory, so a test has no layer in hand to
// set up or ask. These three globals are the way in and out: g_build and g_onKey are set before a
// run, and g_touches is read after it. A second run in the same test adds to g_touches unless the
// test clears it.
std::vector<std::string> g_touches;
// Called from the layer's init, while the launch is still going on, so content missing here fails
// the launch itself.
std::function<void(stage::Node* layer)> g_build;
// Gets the layer as well as the key, so that a handler can look up nodes under it.
std::function<void(stage::Node* layer, stage::KeyCode code)> g_onKey;

// %g prints six significant digits and drops trailing zeros, so a coordinate that comes back from
// window pixels as 199.99999 still reads "200" and can be compared as text.
std::string at(const char* phase, stage::Vec2 p) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s %g,%g", phase, static_cast<double>(p.x),
                static_cast<double>(p.y));
  return buffer;
}

// The first scene's layer: claims every touch and writes down where it landed (design space).
class ProbeLayer : public stage::Layer {
 public:
  // This is the name the trace gives in its "scene" event, which several tests below spell out.
  std::string typeName() const override { return "ProbeLayer"; }
  bool init() override {
    if (!Layer::init()) return false;
    // Runs after the base init has succeeded, so the nodes go into a layer that is ready to take
    // children.
    if (g_build) g_build(this);
    return true;
  }
  void onEnter() override {
    Layer::onEnter();
    stage::TouchListener touch;
    touch.onTouchBegan = [](const stage::Touch& t) {
      g_touches.push_back(at("began", t.location));
      // Returning true claims the touch, which is what brings its moves and its end or cancel to
      // the handlers below.
      return true;
    };
    touch.onTouchMoved = [](const stage::Touch& t) {
      g_touches.push_back(at("moved", t.location));
    };
    touch.onTouchEnded = [](const stage::Touch& t) {
      g_touches.push_back(at("ended", t.location));
    };
    touch.onTouchCancelled = [](const stage::Touch& t) {
      g_touches.push_back(at("cancelled", t.location));
    };
    // The listener is tied to this layer and goes when the layer does. The key listener below
    // needs that, because its handler holds a pointer to the layer.
    stage::events().addTouchListener(touch, this);
    stage::KeyListener key;
    key.onKeyPressed = [this](stage::KeyCode code) {
      // The global is looked up at the moment of the press, and a test that sets no handler simply
      // has its keys ignored.
      if (g_onKey) g_onKey(this, code);
    };
    stage::events().addKeyListener(key, this);
  }
};

// A node that shows a picture without needing the file.
class PictureNode : public stage::Node {
 public:
  explicit PictureNode(std::string picture) : picture_(std::move(picture)) {}
  // Targets of the form "@star.png" find a node by this string, and a dump prints it as "picture".
  std::string picture() const override { return picture_; }

 private:
  std::string picture_;
};

// The position is in the parent's space. The pointer returned is for further setup; the node
// itself belongs to its parent.
stage::Node* addNode(stage::Node* parent, const std::string& name, stage::Vec2 position,
                     stage::Size size, int z = 0) {
  stage::Node* node = parent->addChild(stage::Node::create(), z, name);
  node->setPosition(position);
  node->setContentSize(size);
  return node;
}

stage::Node* addPicture(stage::Node* parent, const std::string& name, const std::string& picture,
                        stage::Vec2 position, int z) {
  stage::Node* node = parent->addChild(stage::Node::make<PictureNode>(picture), z, name);
  node->setPosition(position);
  node->setContentSize({10, 10});
  return node;
}

// What one run left behind, copied out of the sink. Entry i of lines is the text of entry i of
// events, and of() relies on the two staying in step. The status of -1 stands until runScript has
// returned.
struct Outcome {
  int status = -1;
  std::vector<std::string> lines;
  std::vector<desktop::TraceEvent> events;

  // The lines of the events of kind `ev`.
  std::vector<std::string> of(const std::string& ev) const {
    std::vector<std::string> out;
    for (size_t i = 0; i < events.size(); ++i) {
      if (events[i].ev == ev) out.push_back(lines[i]);
    }
    return out;
  }
};

class RunnerTest : public testing::Test {
 protected:
  // The globals outlive a test, so whatever the last one left is cleared before the factory can
  // build a layer from it.
  void SetUp() override {
    g_touches.clear();
    g_build = nullptr;
    g_onKey = nullptr;
    // The factory captures nothing and makes a new scene on each call, so a test can play several
    // scripts and get a fresh ProbeLayer for every launch.
    AppDelegate::setFirstSceneFactory([] {
      auto scene = stage::Scene::create();
      scene->addChild(stage::Node::make<ProbeLayer>());
      return scene;
    });
  }
  void TearDown() override {
    AppDelegate::setFirstSceneFactory({});
    g_build = nullptr;
    g_onKey = nullptr;
  }

  // Commands parsed from plain text have no file behind them, so an include among them is an
  // error. Tests of includes load a file and use the overload below.
  static Outcome play(const std::string& script, bool log = false,
                      const std::string& storeDir = "") {
    return play(desktop::parseScript(script), log, storeDir);
  }
  // With log false the game's log lines stay out of the trace, and tests that count or index lines
  // can ignore them.
  static Outcome play(const std::vector<desktop::Command>& commands, bool log = false,
                      const std::string& storeDir = "") {
    desktop::MemorySink sink;
    desktop::RunOptions options;
    options.log = log;
    options.storeDir = storeDir;
    Outcome outcome;
    outcome.status = desktop::runScript(commands, options, sink);
    outcome.events = sink.events();
    outcome.lines = sink.lines();
    return outcome;
  }
};

// The stand-in stage the target tests look at:
//   panel      centre (300,200), 200 × 100, scale 2, opacity 128
//     button   (50,20) in the panel: world centre 300 + 2·(50−100), 200 + 2·(20−50) = (200,140)
//   deep       (0,0)
//     holder
//       button (900,600): found only through "deep/holder/button"
//   two roots loaded from scenes/exitMenu.csb (serials 5 and 9), each with a "yes" child
//   three nodes showing star.png: z 0 at (100,100), z 1 at (200,100), and z 2 at (300,100)
//   under a hidden parent
void buildStage(stage::Node* layer) {
  // Dumps mix two views of a node. The button in the panel reports its world position, (200,140),
  // and the panel's opacity of 128, yet its own scale of 1 and its own rotation of 90. The panel's
  // scale of 2 shows in the position alone.
  stage::Node* panel = addNode(layer, "panel", {300, 200}, {200, 100});
  panel->setScale(2);
  panel->setOpacity(128);
  stage::Node* button = addNode(panel, "button", {50, 20}, {20, 10}, 3);
  button->setRotation(90);
  // Parents with no size at (0,0) add no offset, so their children's positions can be read as
  // positions on the layer. The same goes for the menus and the hidden node below.
  stage::Node* holder = addNode(addNode(layer, "deep", {0, 0}, {0, 0}), "holder", {0, 0}, {0, 0});
  addNode(holder, "button", {900, 600}, {4, 4});

  stage::Node* older = addNode(layer, "menuA", {0, 0}, {0, 0});
  // The older root comes first in the tree but has the lower serial. A search that took the first
  // match would report "yes" at (10,10) instead of (20,20).
  older->setSourceFile("scenes/exitMenu.csb", 5);
  addNode(older, "yes", {10, 10}, {2, 2});
  stage::Node* newer = addNode(layer, "menuB", {0, 0}, {0, 0});
  newer->setSourceFile("scenes/exitMenu.csb", 9);
  addNode(newer, "yes", {20, 20}, {2, 2});

  addPicture(layer, "low", "star.png", {100, 100}, 0);
  addPicture(layer, "high", "star.png", {200, 100}, 1);
  stage::Node* hidden = addNode(layer, "hidden", {0, 0}, {0, 0}, 2);
  // The picture under this node is itself visible. A search by picture must look at the parents
  // too, or it would choose the one at (300,100).
  hidden->setVisible(false);
  addPicture(hidden, "top", "star.png", {300, 100}, 0);
}

// The second row uses a 2:1 window, where a mapping that ignored the shape would move the tap. In
// the row of moves, the point steps aside by 1 when it would repeat: from 50,50 to 51, 50, 51,
// then 60 and 61, and the up lands on the last of these. The drag splits (80,40) into eight steps
// of (10,5).
TEST_F(RunnerTest, TouchesArriveWhereTheScriptSaysThroughTheWindowsPixels) {
  const struct {
    const char* name;
    const char* script;
    std::vector<std::string> touches;
  } cases[] = {
      {"tap", "tap 480,320", {"began 480,320", "ended 480,320"}},
      {"tap in a window of another shape",
       "window 1920 960\ntap 480,320",
       {"began 480,320", "ended 480,320"}},
      {"moves alternate so no two are at one point",
       "down 50,50\nmove 50,50 x3\nmove 60,60 x2\nup",
       {"began 50,50", "moved 51,50", "moved 50,50", "moved 51,50", "moved 60,60", "moved 61,60",
        "ended 61,60"}},
      {"cancel at the last point",
       "down 5,5\nmove 7,7\ncancel",
       {"began 5,5", "moved 7,7", "cancelled 7,7"}},
      {"drag: eight moves along the line, ending on the target",
       "drag 100,100 to 180,140",
       {"began 100,100", "moved 110,105", "moved 120,110", "moved 130,115", "moved 140,120",
        "moved 150,125", "moved 160,130", "moved 170,135", "moved 180,140", "ended 180,140"}},
      {"a node target is its world centre", "tap panel/button", {"began 200,140", "ended 200,140"}},
  };
  g_build = buildStage;
  for (const auto& c : cases) {
    // SetUp runs once for the whole table, so the touches of the row before must be dropped here.
    g_touches.clear();
    const Outcome outcome = play(c.script);
    EXPECT_EQ(outcome.status, 0) << c.name;
    EXPECT_EQ(g_touches, c.touches) << c.name;
  }
}

// Time runs at 30 frames a second and a wait rounds up: 0.11 s is 3.3 frames and takes 4. A tap is
// one frame down and one up; a drag is one down, eight moves and one up, which makes 10.
TEST_F(RunnerTest, EachInputCommandTakesItsFrames) {
  const struct {
    const char* script;
    uint64_t frames;
  } cases[] = {
      {"wait 0", 0},       {"wait 0.1", 3},         {"wait 0.11", 4}, {"wait 1", 30},
      {"frames 7", 7},     {"tap 1,1", 2},          {"down 1,1", 1},  {"down 1,1\nmove 2,2 x4", 5},
      {"down 1,1\nup", 2}, {"drag 1,1 to 9,9", 10}, {"key back", 1},  {"bridge x", 0},
  };
  for (const auto& c : cases) {
    // A dump takes no frames itself, so the frame number on its event is the count the command
    // before it used up. That no node is called "end" does not matter, as a dump that finds
    // nothing still writes a "node" event.
    const Outcome outcome = play(std::string(c.script) + "\ndump end");
    ASSERT_FALSE(outcome.events.empty()) << c.script;
    EXPECT_EQ(outcome.events.back().ev, "node") << c.script;
    EXPECT_EQ(outcome.events.back().f, c.frames) << c.script;
  }
}

// The script needs its first "frames 1", because a dump does not launch the game and would find no
// nodes. A root loaded from a file is addressed by the bare file name; with the folder in front it
// is not found.
TEST_F(RunnerTest, TargetsPickTheNodeTheLanguageDescribes) {
  g_build = buildStage;
  const Outcome outcome = play(
      "frames 1\n"
      "dump panel/button\n"
      "dump button\n"
      "dump deep/holder/button\n"
      "dump exitMenu.csb/yes\n"
      "dump scenes/exitMenu.csb\n"
      "dump @star.png\n"
      "dump top\n"
      "dump panel/nothing\n");
  // Two of these dumps find nothing and the run still ends well, whereas a drag to a missing node
  // is a script error.
  EXPECT_EQ(outcome.status, 0);
  // Each trace line below is two literals, joined on purpose.
  // NOLINTBEGIN(bugprone-suspicious-missing-comma)
  EXPECT_EQ(
      outcome.of("node"),
      (std::vector<std::string>{
          R"({"t":0.033,"f":1,"ev":"node","path":"panel/button","found":true,"visible":true,)"
          R"("opacity":128,"x":200,"y":140,"scale_x":1,"scale_y":1,"rotation":90,"z":3,"picture":null})",
          // The first "button" depth-first is the panel's.
          R"({"t":0.033,"f":1,"ev":"node","path":"button","found":true,"visible":true,)"
          R"("opacity":128,"x":200,"y":140,"scale_x":1,"scale_y":1,"rotation":90,"z":3,"picture":null})",
          R"({"t":0.033,"f":1,"ev":"node","path":"deep/holder/button","found":true,"visible":true,)"
          R"("opacity":255,"x":900,"y":600,"scale_x":1,"scale_y":1,"rotation":0,"z":0,"picture":null})",
          // The root loaded last, though the other comes first in the tree.
          R"({"t":0.033,"f":1,"ev":"node","path":"exitMenu.csb/yes","found":true,"visible":true,)"
          R"("opacity":255,"x":20,"y":20,"scale_x":1,"scale_y":1,"rotation":0,"z":0,"picture":null})",
          R"({"t":0.033,"f":1,"ev":"node","path":"scenes/exitMenu.csb","found":false})",
          // The topmost visible one: the z 2 node's parent is hidden.
          R"({"t":0.033,"f":1,"ev":"node","path":"@star.png","found":true,"visible":true,)"
          R"("opacity":255,"x":200,"y":100,"scale_x":1,"scale_y":1,"rotation":0,"z":1,"picture":"star.png"})",
          R"({"t":0.033,"f":1,"ev":"node","path":"top","found":true,"visible":false,)"
          R"("opacity":255,"x":300,"y":100,"scale_x":1,"scale_y":1,"rotation":0,"z":0,"picture":"star.png"})",
          R"({"t":0.033,"f":1,"ev":"node","path":"panel/nothing","found":false})",
      }));
  // NOLINTEND(bugprone-suspicious-missing-comma)
}

TEST_F(RunnerTest, TheLaunchComesWithTheFirstCommandThatAdvancesTimeOrInjectsInput) {
  const Outcome outcome = play(
      "set touchState bool false\n"
      "dump anything\n"
      "settings\n"
      "frames 2\n"
      "set adData int 7\n");
  EXPECT_EQ(outcome.status, 0);
  // Stops the test here if the trace is too short, before the fixed indices below read past its
  // end.
  ASSERT_GE(outcome.lines.size(), 5u);
  EXPECT_EQ(outcome.lines[0],
            R"({"t":0.000,"f":0,"ev":"setting","key":"touchState","value":false})");
  EXPECT_EQ(outcome.lines[1], R"({"t":0.000,"f":0,"ev":"node","path":"anything","found":false})");
  // The store holds just what the script has set. Had the game launched already, isAdLoaded would
  // be listed as well.
  EXPECT_EQ(outcome.lines[2], R"({"t":0.000,"f":0,"ev":"settings","values":{"touchState":false}})");
  // The first trace of the launch: the game writes this setting as it boots, still at frame 0 and
  // before the two frames are played.
  EXPECT_EQ(outcome.lines[3],
            R"({"t":0.000,"f":0,"ev":"setting","key":"isAdLoaded","value":false})");
  EXPECT_EQ(outcome.of("scene"),
            (std::vector<std::string>{R"({"t":0.000,"f":0,"ev":"scene","name":"ProbeLayer"})"}));
  EXPECT_EQ(outcome.lines.back(), R"({"t":0.067,"f":2,"ev":"setting","key":"adData","value":7})");
}

// The launch then comes at the end of the script, after the set, and no frame is played: the scene
// event is the last line and still has f 0.
TEST_F(RunnerTest, AScriptThatNeverAdvancesTimeStillLaunches) {
  const Outcome outcome = play("set soundState bool true\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.lines.front(),
            R"({"t":0.000,"f":0,"ev":"setting","key":"soundState","value":true})");
  EXPECT_EQ(outcome.lines.back(), R"({"t":0.000,"f":0,"ev":"scene","name":"ProbeLayer"})");
}

TEST_F(RunnerTest, TheGameEndingTheApplicationEndsTheRun) {
  g_onKey = [](stage::Node*, stage::KeyCode code) {
    if (code == stage::KeyCode::Back) stage::application().end();
  };
  const Outcome outcome = play("frames 1\nkey back\nframes 5\nsettings\n");
  EXPECT_EQ(outcome.status, 0);
  // The exit carries f 1, the frame count when the key went in, and it is the last line. The
  // "frames 5" and "settings" that follow in the script are not played.
  EXPECT_EQ(outcome.lines.back(), R"({"t":0.033,"f":1,"ev":"exit","status":0})");
  EXPECT_TRUE(outcome.of("settings").empty());
}

// The address is kept as the game gave it, whatever its scheme, and the event has the frame at
// which the key was pressed.
TEST_F(RunnerTest, UrlsTheGameOpensAreTracedNotOpened) {
  g_onKey = [](stage::Node*, stage::KeyCode code) {
    if (code == stage::KeyCode::Backspace) stage::application().openUrl("market://details?id=x");
  };
  const Outcome outcome = play("key backspace\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(
      outcome.of("url"),
      (std::vector<std::string>{R"({"t":0.000,"f":0,"ev":"url","url":"market://details?id=x"})"}));
}

TEST_F(RunnerTest, MissingContentEndsTheRunWithAnErrorNamingIt) {
  g_onKey = [](stage::Node* layer, stage::KeyCode) { layer->require("ghost/arm"); };
  const Outcome outcome = play("frames 3\n\nkey back\nframes 5\nsettings\n");
  EXPECT_EQ(outcome.status, desktop::kRunScriptError);
  EXPECT_EQ(
      outcome.lines.back(),
      R"({"t":0.100,"f":3,"ev":"error","line":3,"message":"node not found: \"ghost/arm\" under \"\""})");
  EXPECT_TRUE(outcome.of("settings").empty());
}

TEST_F(RunnerTest, MissingContentDuringTheLaunchNamesTheLineThatLaunched) {
  g_build = [](stage::Node* layer) { layer->require("logo"); };
  const Outcome outcome = play("set a bool true\n# boot\nwait 1\n");
  EXPECT_EQ(outcome.status, desktop::kRunScriptError);
  ASSERT_EQ(outcome.of("error").size(), 1u);
  EXPECT_EQ(
      outcome.of("error")[0],
      R"({"t":0.000,"f":0,"ev":"error","line":3,"message":"node not found: \"logo\" under \"\""})");
  EXPECT_TRUE(outcome.of("scene").empty());
}

TEST_F(RunnerTest, TouchCommandsOutOfTurnAreScriptErrors) {
  // Most of the messages end in a bracket followed by a quote, which would close a plain raw
  // string early; the j delimiter prevents that. A down that succeeds takes one frame, so an error
  // in the command after it has f 1. The drag fails at f 0: its target is looked up before the
  // touch goes down.
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"move 1,1",
       R"j({"t":0.000,"f":0,"ev":"error","line":1,"message":"no touch is down (start one with down)"})j"},
      {"frames 1\nup",
       R"j({"t":0.033,"f":1,"ev":"error","line":2,"message":"no touch is down (start one with down)"})j"},
      {"cancel",
       R"j({"t":0.000,"f":0,"ev":"error","line":1,"message":"no touch is down (start one with down)"})j"},
      {"down 1,1\ndown 2,2",
       R"j({"t":0.033,"f":1,"ev":"error","line":2,"message":"a touch is down already (end it with up or cancel)"})j"},
      {"down 1,1\ntap 2,2",
       R"j({"t":0.033,"f":1,"ev":"error","line":2,"message":"a touch is down already (end it with up or cancel)"})j"},
      {"drag 1,1 to nowhere",
       R"({"t":0.000,"f":0,"ev":"error","line":1,"message":"no node at \"nowhere\""})"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = play(c.script);
    EXPECT_EQ(outcome.status, desktop::kRunScriptError) << c.script;
    EXPECT_EQ(outcome.lines.back(), c.error) << c.script;
  }
}

// The "line" member gives the include's line in the outer script, and the message gives the inner
// file and line. For a.script the frames are 1 before the include, 1 inside it and 2 for the first
// tap, so the second tap fails at f 4, t 0.133.
TEST_F(RunnerTest, AnErrorInAnIncludedFileNamesItsFileAndLine) {
  g_build = buildStage;
  g_onKey = [](stage::Node* layer, stage::KeyCode) { layer->require("ghost/arm"); };
  testing_support::TempDir dir;
  dir.writeText("preludes/walk.script", "frames 1\ntap panel/button\ntap nowhere\n");
  dir.writeText("preludes/keys.script", "frames 1\nkey back\n");
  dir.writeText("a.script", "frames 1\n# the walk\ninclude preludes/walk.script\n");
  dir.writeText("b.script", "frames 1\ninclude preludes/keys.script\n");
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"a.script",
       R"({"t":0.133,"f":4,"ev":"error","line":3,"message":"preludes/walk.script:3: no node at \"nowhere\""})"},
      {"b.script",
       R"({"t":0.067,"f":2,"ev":"error","line":2,"message":"preludes/keys.script:2: node not found: \"ghost/arm\" under \"\""})"},
  };
  for (const auto& c : cases) {
    std::string error;
    // The include paths are relative and are found beside the script that was loaded, so the
    // working directory of the test does not matter.
    const auto commands = desktop::loadScript(dir.file(c.script), error);
    ASSERT_TRUE(commands) << error;
    const Outcome outcome = play(*commands);
    EXPECT_EQ(outcome.status, desktop::kRunScriptError) << c.script;
    EXPECT_EQ(outcome.lines.back(), c.error) << c.script;
  }
  // A script that comes from no file has nowhere to include from.
  EXPECT_EQ(
      play("frames 1\ninclude preludes/walk.script\n").lines.back(),
      R"({"t":0.033,"f":1,"ev":"error","line":2,"message":"include needs a script read from a file"})");
}

TEST_F(RunnerTest, ATraceThatCannotBeWrittenStopsTheRun) {
  // This Linux device can be opened for writing, but writes to it fail with ENOSPC, as on a full
  // disk.
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  desktop::JsonLinesSink file(full);
  desktop::MemorySink memory;
  desktop::FanOutSink sinks;
  // The memory sink shows what the run produced before it stopped, which the failing file cannot.
  sinks.add(&memory);
  sinks.add(&file);
  // The launch's scene event is the first that cannot be written; no command after it is played.
  EXPECT_EQ(desktop::runScript(desktop::parseScript("frames 1\ndump a\nframes 9\ndump b\n"),
                               desktop::RunOptions{}, sinks),
            0);
  std::fclose(full);
  // The run returned 0 although the trace was lost, so a caller has to ask the sink as well as
  // look at the status.
  EXPECT_TRUE(sinks.failed());
  EXPECT_EQ(file.error(), ENOSPC);
  // With no events at all the loop below would check nothing and pass.
  ASSERT_FALSE(memory.events().empty());
  // A "node" event would mean that one of the dumps was played, and an f above 1 that "frames 9"
  // was.
  for (const desktop::TraceEvent& event : memory.events()) {
    EXPECT_NE(event.ev, "node");
    EXPECT_LE(event.f, 1u);
  }
}

// An "error" event does not by itself mean a failed run: here the status stays 0 and the dump
// after the shot is still played.
TEST_F(RunnerTest, AShotIsReportedAndTheRunGoesOn) {
  const Outcome outcome = play("shot boot.png\nframes 1\ndump end\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(
      outcome.of("error"),
      (std::vector<std::string>{
          R"({"t":0.000,"f":0,"ev":"error","line":1,"message":"screenshots need the desktop player"})"}));
  EXPECT_EQ(outcome.events.back().ev, "node");
}

// The bridge message makes the game log the height of its window, and 960 there shows that the
// window line took effect first. The second run plays the same script without the log, so that the
// option alone decides whether "log" events appear.
TEST_F(RunnerTest, TheWindowSizeReachesTheGameAndTheLogIsTracedWhenAskedFor) {
  const std::string script =
      "window 1920 960\n"
      R"(bridge {"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"96"}})";
  const Outcome withLog = play(script, true);
  EXPECT_EQ(withLog.status, 0);
  const std::vector<std::string> logs = withLog.of("log");
  EXPECT_NE(
      std::find(logs.begin(), logs.end(),
                R"({"t":0.000,"f":0,"ev":"log","tag":"bridge","text":"device scene height 960"})"),
      logs.end());
  EXPECT_TRUE(play(script, false).of("log").empty());
}

TEST_F(RunnerTest, AStoreSetAsideIsReportedInTheTraceWithTheLogAndOnStandardErrorWithout) {
  for (const bool log : {true, false}) {
    SCOPED_TRACE(log ? "--log" : "no --log");
    testing_support::TempDir dir;
    // These bytes are no valid store, so opening the settings has to fail and start with a new
    // one. The run itself goes on and ends with 0.
    dir.writeText("settings.db", "not a settings store at all");
    testing::internal::CaptureStderr();
    const Outcome outcome = play("frames 1\n", log, dir.path());
    // Capturing ends here, before the checks, so that their own failure messages still reach the
    // real standard error.
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(outcome.status, 0);
    const std::string said = "setting it aside and starting afresh";
    const std::vector<std::string> logs = outcome.of("log");
    const bool traced = std::any_of(logs.begin(), logs.end(), [&](const std::string& line) {
      // The match is on the start of the line, because the text after "the store " varies with the
      // temporary folder; the fixed ending is looked for separately.
      return line.rfind(R"({"t":0.000,"f":0,"ev":"log","tag":"settings","text":"the store )", 0) ==
                 0 &&
             line.find(said) != std::string::npos;
    });
    // Taken together, these three checks want the message in exactly one place: in the trace with
    // the log on, on standard error with it off.
    EXPECT_EQ(traced, log);
    EXPECT_EQ(stderrText.find("[settings] the store ") != std::string::npos, !log) << stderrText;
    EXPECT_EQ(stderrText.find(said) != std::string::npos, !log) << stderrText;
  }
}

}  // namespace
