// The monkey against stand-in first scenes: the same seed gives the same run, a launch replays
// as a script, and each kind of stuck state is found (and a healthy scene gives none).
#include "runner/monkey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "runner/runner.h"
#include "runner/script.h"
#include "runner/trace.h"
#include "settings/settings_keys.h"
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
  bool showsNotice = false;       // a privacy notice holds the touches for good ("isAdShowing")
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
    return true;
  }
  void onEnter() override {
    Layer::onEnter();
    stage::TouchListener touch;
    touch.onTouchBegan = [this](const stage::Touch&) {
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
                            const std::string& trace = "") {
    desktop::MonkeyOptions options;
    options.seed = seed;
    options.events = events;
    options.scriptPath = script;
    options.tracePath = trace;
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
  // A scene that answers every touch; and one whose touches a notice holds (the monkey has not
  // found its close button yet), which is not stuck either.
  for (bool notice : {false, true}) {
    SCOPED_TRACE(notice ? "notice up" : "answering");
    g_standIn.claims = !notice;
    g_standIn.showsNotice = notice;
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
