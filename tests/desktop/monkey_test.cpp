// The monkey against stand-in first scenes: the same seed gives the same run, a launch replays
// as a script, a run can start from a script, each kind of stuck state is found (and a healthy
// scene gives none), a URL that opens past the grown-ups' gate is found in a build with the gate;
// and what the monkey takes for the game's hints.
#include "runner/monkey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "build_settings.h"
#include "runner/monkey_hints.h"
#include "runner/runner.h"
#include "runner/script.h"
#include "runner/trace.h"
#include "settings/settings_keys.h"
#include "stage/application_service.h"
#include "stage/backend/draw_order.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/events.h"
#include "stage/node.h"
#include "stage/scene.h"
#include "stage/settings_store.h"
#include "support/test_support.h"

namespace {

struct StandIn {
  bool claims = true;             // the layer claims every touch (a scene that answers)
  bool switchesTouchOff = false;  // the layer closes the touch gate when it enters, for good
  bool deafExitMenu = false;      // holds an exit menu that ignores the back key
  bool crashes = false;           // the fifth touch kills the process
  bool missesContent = false;     // the fifth touch looks up a node that is not there
  bool showsNotice = false;       // a privacy notice holds the touches ("isAdShowing")
  bool noticeCloses = false;      // ... until its "btnOk" is touched
  bool opensUrls = false;         // a touch on "link" opens a URL, straight past any gate
};
StandIn g_standIn;

// A node the monkey takes for an exit menu, which does nothing at all.
class DeafExitMenu : public stage::Node {
 public:
  std::string typeName() const override { return "exitMenu"; }
};

class StandInLayer : public stage::Layer {
 public:
  std::string typeName() const override { return "StandInLayer"; }
  bool init() override {
    if (!Layer::init()) return false;
    setContentSize({960, 640});
    for (int i = 0; i < 4; ++i) {
      stage::Node* button = addChild(stage::Node::create(), 1, "button" + std::to_string(i));
      button->setPosition(100.0f + 200.0f * static_cast<float>(i), 300);
      button->setContentSize({80, 80});
    }
    if (g_standIn.deafExitMenu) addChild(stage::Node::make<DeafExitMenu>(), 100);
    if (g_standIn.noticeCloses) {
      ok_ = addChild(stage::Node::create(), 2, "btnOk");
      ok_->setPosition(800, 500);
      ok_->setContentSize({60, 60});
    }
    if (g_standIn.opensUrls) {
      link_ = addChild(stage::Node::create(), 2, "link");
      link_->setPosition(100, 100);
      link_->setContentSize({200, 200});
    }
    return true;
  }
  void onEnter() override {
    Layer::onEnter();
    stage::TouchListener touch;
    touch.onTouchBegan = [this](const stage::Touch& t) {
      if (ok_ != nullptr && ok_->worldBoundingBox().containsPoint(t.location))
        keys::write(stage::settings(), keys::isAdShowing, false);
      if (link_ != nullptr && link_->worldBoundingBox().containsPoint(t.location))
        stage::application().openUrl("https://example.org/");
      if (++touches_ == 5) {
        if (g_standIn.crashes) std::abort();
        if (g_standIn.missesContent) require("not in the scene file");
      }
      return g_standIn.claims;
    };
    stage::events().addTouchListener(touch, this);
    if (g_standIn.switchesTouchOff) keys::write(stage::settings(), keys::touchState, false);
    if (g_standIn.showsNotice) keys::write(stage::settings(), keys::isAdShowing, true);
  }

 private:
  int touches_ = 0;
  stage::Node* ok_ = nullptr;
  stage::Node* link_ = nullptr;
};

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class MonkeyTest : public testing::Test {
 protected:
  void SetUp() override {
    g_standIn = StandIn{};
    AppDelegate::setFirstSceneFactory([] {
      auto scene = stage::Scene::create();
      scene->addChild(stage::Node::make<StandInLayer>());
      return scene;
    });
  }
  void TearDown() override { AppDelegate::setFirstSceneFactory({}); }

  desktop::MonkeyReport run(uint64_t seed, int64_t events, const std::string& script = "",
                            const std::string& trace = "", const std::string& from = "") {
    desktop::MonkeyOptions options;
    options.seed = seed;
    options.events = events;
    options.scriptPath = script;
    options.tracePath = trace;
    options.fromScript = from;
    return desktop::runMonkey(options, stderr);
  }

  testing_support::TempDir dir_;
};

TEST_F(MonkeyTest, TheSameSeedPlaysTheSameRunAndAnotherSeedAnotherOne) {
  const std::string a = dir_.path() + "/a.script", b = dir_.path() + "/b.script",
                    c = dir_.path() + "/c.script";
  const desktop::MonkeyReport first = run(42, 600, a);
  const desktop::MonkeyReport second = run(42, 600, b);
  const desktop::MonkeyReport other = run(43, 600, c);
  EXPECT_EQ(first.status, desktop::kMonkeyOk) << first.finding;
  EXPECT_EQ(first.events, 600);
  EXPECT_EQ(first.commands, second.commands);
  EXPECT_EQ(first.simulatedSeconds, second.simulatedSeconds);
  EXPECT_EQ(readAll(a), readAll(b));
  EXPECT_NE(readAll(a), readAll(c));
}

TEST_F(MonkeyTest, ALaunchReplaysAsAScriptWithTheSameTrace) {
  const std::string script = dir_.path() + "/launch.script", trace = dir_.path() + "/launch.jsonl";
  ASSERT_EQ(run(7, 800, script, trace).status, desktop::kMonkeyOk);
  const std::string text = readAll(script);
  // Every kind of input went in.
  for (const char* command : {"\ntap ", "\ndrag ", "\ndown ", "\nmove ", "\nup", "\ncancel",
                              "\nkey back", "\nkey backspace", "\nwait ", "\nframes ",
                              "\nbackground", "\nforeground", "\nbridge {", "\nwindow "}) {
    EXPECT_NE(text.find(command), std::string::npos) << command;
  }
  desktop::MemorySink replay;
  EXPECT_EQ(desktop::runScript(desktop::parseScript(text), desktop::RunOptions{}, replay),
            desktop::kRunOk);
  std::string replayed;
  for (const std::string& line : replay.lines()) replayed += line + "\n";
  EXPECT_EQ(replayed, readAll(trace));
}

TEST_F(MonkeyTest, AnsweringSceneGivesNoFinding) {
  // A scene that answers every touch; and one whose touches a notice holds until its OK is
  // touched, which is not stuck either.
  for (bool notice : {false, true}) {
    SCOPED_TRACE(notice ? "notice up" : "answering");
    g_standIn.claims = !notice;
    g_standIn.showsNotice = notice;
    g_standIn.noticeCloses = notice;
    const desktop::MonkeyReport report = run(3, 1500);
    EXPECT_EQ(report.status, desktop::kMonkeyOk) << report.finding;
    EXPECT_GT(report.simulatedSeconds, 300.0);  // long enough for every stuck rule to have looked
  }
}

TEST_F(MonkeyTest, FindsEachStuckState) {
  struct Case {
    const char* name;
    StandIn standIn;
    const char* finding;
  };
  const Case cases[] = {
      {"touches that nothing answers", {false, false, false}, "no touch has had any effect"},
      {"a touch gate that never opens", {true, true, false}, "scene touches stay switched off"},
      {"an exit menu deaf to the back key",
       {true, false, true},
       "two back presses do not open the exit menu"},
      {"a notice that never clears",
       {true, false, false, false, false, true},
       "\"isAdShowing\" stays true in StandInLayer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_standIn = c.standIn;
    const std::string script = dir_.path() + "/stuck.script";
    const desktop::MonkeyReport report = run(11, 5000, script);
    EXPECT_EQ(report.status, desktop::kMonkeyStuck);
    EXPECT_NE(report.finding.find(c.finding), std::string::npos) << report.finding;
    EXPECT_LT(report.events, 5000);
    // The launch that found it is written out, up to the finding, and plays as a script.
    desktop::MemorySink replay;
    EXPECT_EQ(
        desktop::runScript(desktop::parseScript(readAll(script)), desktop::RunOptions{}, replay),
        desktop::kRunOk);
  }
}

}  // namespace

TEST_F(MonkeyTest, ACrashNamesTheSeedAndTheEvent) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  g_standIn.crashes = true;
  EXPECT_DEATH(
      {
        desktop::installMonkeyCrashReport(99);
        run(99, 1000, dir_.path() + "/crash.script");
      },
      "monkey: seed 99: CRASH during event [0-9]+ \\(launch 1\\)");
}

TEST_F(MonkeyTest, MissingContentStopsTheRun) {
  g_standIn.missesContent = true;
  const desktop::MonkeyReport report = run(5, 1000);
  EXPECT_EQ(report.status, desktop::kMonkeyContentError);
  EXPECT_NE(report.finding.find("not in the scene file"), std::string::npos) << report.finding;
}

TEST_F(MonkeyTest, StartsFromAScriptUpToACommandTheSeedChooses) {
  // Commands 3 to 22: taps, and touches held over a command or two (down, move, up).
  const auto command = [](int line) {
    const int i = line - 3;
    const std::string at = " " + std::to_string(100 + 10 * i) + ",300";
    switch (i % 4) {
      case 1:
        return "down" + at;
      case 2:
        return "move" + at;
      case 3:
        return std::string("up");
      default:
        return "tap" + at;
    }
  };
  const std::string from = dir_.path() + "/from.script";
  {
    std::ofstream out(from, std::ios::binary);
    // The window line is the launch's own; the set line, command 2 through an include, acts
    // before the launch; comments are no commands.
    out << "window 800 480\n# a comment\ninclude sets/sound.script\n";
    for (int line = 3; line <= 22; ++line) out << command(line) << "\n";
    std::filesystem::create_directories(dir_.path() + "/sets");
    std::ofstream(dir_.path() + "/sets/sound.script", std::ios::binary)
        << "set soundState bool false\n";
  }
  std::set<int> lines;
  int held = 0;  // runs whose chosen line left the finger down
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    const std::string script = dir_.path() + "/launch.script";
    const std::string trace = dir_.path() + "/launch.jsonl";
    const desktop::MonkeyReport report = run(seed, 50, script, trace, from);
    ASSERT_EQ(report.status, desktop::kMonkeyOk) << report.finding;
    // A command, not the window line; taps start at command 3.
    EXPECT_TRUE(report.fromLine >= 2 && report.fromLine <= 22) << report.fromLine;
    lines.insert(report.fromLine);
    const std::string text = readAll(script);
    EXPECT_EQ(text.find("window 800 480\n"), text.find("\nwindow ") + 1);
    // The script's lines up to the chosen one, in order; the finger let go; then random play.
    size_t at = text.find("set soundState bool false\n");
    ASSERT_NE(at, std::string::npos);
    for (int line = 3; line <= report.fromLine; ++line) {
      at = text.find("\n" + command(line) + "\n", at);
      ASSERT_NE(at, std::string::npos) << command(line);
    }
    const bool down =
        report.fromLine >= 3 && (report.fromLine - 3) % 4 != 0 && (report.fromLine - 3) % 4 != 3;
    held += down ? 1 : 0;
    EXPECT_NE(text.find(down ? "\nup\n# random from here\n" : "\n# random from here\n", at),
              std::string::npos);
    // The launch still replays as a script, byte for byte.
    desktop::MemorySink replay;
    desktop::runScript(desktop::parseScript(text), desktop::RunOptions{}, replay);
    std::string replayed;
    for (const std::string& line : replay.lines()) replayed += line + "\n";
    EXPECT_EQ(replayed, readAll(trace));
  }
  EXPECT_GT(lines.size(), 3u);  // the seeds choose different lines
  EXPECT_GT(held, 0);
  EXPECT_EQ(run(1, 10, "", "", dir_.path() + "/missing.script").status,
            desktop::kMonkeyCannotStart);
}

TEST_F(MonkeyTest, AUrlOpenedPastTheGateIsAFindingWhereThereIsAGate) {
  g_standIn.opensUrls = true;
  const desktop::MonkeyReport report = run(8, 1500);
  if (build_settings::kParentalGate) {
    EXPECT_EQ(report.status, desktop::kMonkeyUngatedUrl);
    EXPECT_NE(report.finding.find("without the grown-ups' gate"), std::string::npos)
        << report.finding;
    EXPECT_EQ(report.urlsOpened, 1);
  } else {
    EXPECT_EQ(report.status, desktop::kMonkeyOk) << report.finding;
    EXPECT_GT(report.urlsOpened, 0);
  }
  EXPECT_EQ(report.gatesShown, 0);
}

// What the game draws the eye to, looked at once a step: a button it pulses, a tool it blinks or
// shakes in place, a piece that comes into view, and what the pointing hand is over; not the
// scenery, nor a node on its way across the screen, nor a background that sways.
TEST(HintWatchTest, TellsWhatTheGamePointsAt) {
  auto scene = stage::Scene::create();
  const auto add = [&](const std::string& name, float x, float y, float size) {
    stage::Node* node = scene->addChild(stage::Node::create(), 0, name);
    node->setPosition(x, y);
    node->setContentSize({size, size});
    return node;
  };
  add("still", 100, 100, 50);
  stage::Node* pulsing = add("pulsing", 300, 100, 50);
  stage::Node* blinking = add("blinking", 500, 100, 50);
  stage::Node* shaking = add("shaking", 700, 100, 50);
  stage::Node* travelling = add("travelling", 0, 400, 50);
  stage::Node* swaying = add("swaying", 0, 0, 900);
  stage::Node* arriving = add("arriving", 800, 400, 50);
  arriving->setVisible(false);
  stage::Node* pointed = add("pointed", 400, 500, 40);
  add("hand", 410, 490, 40);
  desktop::HintWatch watch;
  std::vector<stage::Node*> drawn;
  for (int step = 0; step < 8; ++step) {
    pulsing->setScale(step % 2 ? 1.2f : 1.0f);
    blinking->setOpacity(step % 2 ? 80 : 255);
    shaking->setPosition(700 + (step % 2 ? 4.0f : -4.0f), 100);
    travelling->setPosition(100.0f * static_cast<float>(step), 400);
    swaying->setRotation(static_cast<float>(step));
    if (step == 5) arriving->setVisible(true);
    drawn.clear();
    stage::collectDrawOrder(scene.get(), drawn, /*visibleOnly=*/true);
    watch.observe(drawn, scene.get());
  }
  std::set<std::string> hinted;
  for (const stage::Node* node : watch.hinted()) hinted.insert(node->name());
  EXPECT_EQ(hinted, (std::set<std::string>{"pulsing", "blinking", "shaking", "arriving"}));
  ASSERT_EQ(watch.pointedAt().size(), 1u);
  EXPECT_EQ(watch.pointedAt()[0], pointed);
  // A new launch forgets it all.
  watch.clear();
  EXPECT_TRUE(watch.hinted().empty());
  EXPECT_TRUE(watch.pointedAt().empty());
}
