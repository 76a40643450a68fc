// Timelines: track values at frames (linear and step), play once / loop / pause, the end
// callback, time cut into steps, and tracks on descendants and nested bones.
#include "stage/timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stage/backend/headless_stage.h"
#include "stage/diagnostics.h"
#include "stage/node.h"
#include "stage/scene.h"
#include "stage/scene_file.h"
#include "stage/sprite.h"
#include "support/test_support.h"

using namespace stage;

namespace {

// Plays timelines loaded from small scene files and compares node state and playhead with
// hand-worked values. The fixture writes the files to a temporary directory, starts a headless
// stage on an empty scene and collects reported content errors. Tests either advance the stage,
// which moves timelines on attached trees, or step a timeline directly on a detached tree. Running
// a timeline hands its ownership over, so tests keep only a raw pointer that is good while the
// timeline stays on its node.
constexpr const char* kBaby = R"({"format": "nursery-scene", "version": 1, "root": {
  "name": "babyRoot",
  "children": [{"name": "centerBone_0", "children": [{"name": "diaperBone"}]}]}})";

// kid.position: frame 5 (0, 0) linear → 15 (100, 50) step → 25 (0, 0)
// kid.opacity: 0 → 255 over frames 0..10; kid.visible: false, true from frame 12 (the "linear" is
// ignored); kid.picture: a.png, b.png from frame 20; kidsBtn/btn1.color: black → (255, 100, 50)
// over 0..10; the root turns 6° a frame; the baby's diaper bone scales 1 → (2, 3) over 0..30.
constexpr const char* kAnim = R"({"format": "nursery-scene", "version": 1,
  "root": {"name": "stage", "children": [
    {"kind": "sprite", "name": "kid", "picture": "pics/a.png"},
    {"name": "kidsBtn", "children": [{"name": "btn1"}]},
    {"kind": "file", "name": "baby1", "file": "baby.csb"}]},
  "timeline": {
    "animations": [
      {"name": "intro", "start": 0, "end": 30},
      {"name": "idle", "start": 30, "end": 60}],
    "tracks": [
      {"node": "kid", "property": "position", "keyframes": [
        {"frame": 5, "value": [0, 0]},
        {"frame": 15, "value": [100, 50], "interpolation": "step"},
        {"frame": 25, "value": [0, 0]}]},
      {"node": "kid", "property": "opacity", "keyframes": [
        {"frame": 0, "value": 0}, {"frame": 10, "value": 255}]},
      {"node": "kid", "property": "visible", "keyframes": [
        {"frame": 0, "value": false, "interpolation": "linear"}, {"frame": 12, "value": true}]},
      {"node": "kid", "property": "picture", "keyframes": [
        {"frame": 0, "value": "pics/a.png"}, {"frame": 20, "value": "pics/b.png"}]},
      {"node": "kidsBtn/btn1", "property": "color", "keyframes": [
        {"frame": 0, "value": [0, 0, 0]}, {"frame": 10, "value": [255, 100, 50]}]},
      {"node": ".", "property": "rotation", "keyframes": [
        {"frame": 0, "value": 0}, {"frame": 60, "value": 360}]},
      {"node": "baby1/centerBone_0/diaperBone", "property": "scale", "keyframes": [
        {"frame": 0, "value": 1}, {"frame": 30, "value": [2, 3]}]}]}})";

class TimelineTest : public ::testing::Test {
 protected:
  // The files must exist and the asset root must be set before anything is loaded, and the error
  // handler goes in before the first load so that its reports are caught.
  void SetUp() override {
    dir_.writePng("pics/a.png", 8, 8);
    dir_.writePng("pics/b.png", 16, 4);
    dir_.writeText("baby.csb", kBaby);
    dir_.writeText("anim.csb", kAnim);
    dir_.writeText("still.csb",
                   R"({"format": "nursery-scene", "version": 1, "root": {"name": "still"}})");
    HeadlessOptions options;
    options.assetRoot = dir_.path();
    // One stage step lasts 1/60 s, one frame at the timeline's rate of 60, so step(n) in the tests
    // means n timeline frames.
    options.frameInterval = 1.0 / 60.0;
    stage_ = std::make_unique<HeadlessStage>(std::move(options));
    // Each test writes the same file names into its own directory; a result cached by an earlier
    // test must not stand in for them.
    clearSceneFileCache();
    setContentErrorHandler([this](const std::string& m) { errors_.push_back(m); });
    scene_ = Scene::create();
    stage_->run(scene_);
  }
  void TearDown() override {
    // The handler captures this fixture, so it has to be uninstalled before the fixture and
    // errors_ are destroyed.
    setContentErrorHandler(nullptr);
    scene_.reset();
    stage_.reset();
  }

  // A fresh tree of anim.csb on the stage, with its timeline running on the root.
  Timeline* loadOnStage(Node*& root) {
    // On a failed load the result is null and root stays unset, so callers assert on the timeline
    // before touching root. On success the scene keeps the tree alive after the local pointer
    // goes.
    Node::Ptr tree = loadSceneFile("anim.csb");
    if (!tree) return nullptr;
    root = scene_->addChild(tree);
    return runTimeline(root, loadTimeline("anim.csb"));
  }

  // Declared first and so destroyed last: the files outlive the stage and scene that load from
  // them.
  testing_support::TempDir dir_;
  std::unique_ptr<HeadlessStage> stage_;
  std::shared_ptr<Scene> scene_;
  std::vector<std::string> errors_;
};

// Everything the timeline animates, for comparing two trees.
struct Shown {
  Vec2 position;
  uint8_t opacity;
  bool visible;
  std::string picture;
  Color3B color;
  float rotation;
  float scaleX, scaleY;

  // Looks nodes up without null checks, so it may only be given a tree of anim.csb with baby1
  // resolved.
  explicit Shown(Node* root) {
    Node* kid = root->findPath("kid");
    position = kid->position();
    opacity = kid->opacity();
    visible = kid->isVisible();
    picture = kid->picture();
    color = root->findPath("kidsBtn/btn1")->color();
    rotation = root->rotation();
    Node* bone = root->findPath("baby1/centerBone_0/diaperBone");
    scaleX = bone->scaleX();
    scaleY = bone->scaleY();
  }
  // Floats are compared exactly, on purpose: two trees at the same frame must hold identical
  // values, however the time was cut.
  bool operator==(const Shown& o) const {
    return position == o.position && opacity == o.opacity && visible == o.visible &&
           picture == o.picture && color == o.color && rotation == o.rotation &&
           scaleX == o.scaleX && scaleY == o.scaleY;
  }
};

TEST_F(TimelineTest, ShowsEveryTrackAtTheFrame) {
  Node* root = nullptr;
  Timeline* timeline = loadOnStage(root);
  ASSERT_NE(timeline, nullptr);
  EXPECT_EQ(timeline->length(), 60);
  EXPECT_EQ(timeline->frameRate(), 60.0);

  struct Case {
    int frame;
    Vec2 position;
    uint8_t opacity;
    bool visible;
    const char* picture;
    Size size;
    Color3B color;
  };
  // Linear values are rounded to the nearest integer for opacity and color: at frame 3, 255 * 3/10
  // = 76.5 gives 77, and at frame 5, 127.5 gives 128. Position at frame 11 is 6/10 of the way from
  // frame 5 to 15, hence (60, 30). Frame 24 still shows (100, 50) because the key at 15 is a step.
  const Case cases[] = {
      {0, {0, 0}, 0, false, "pics/a.png", {8, 8}, {0, 0, 0}},  // before the first key
      {3, {0, 0}, 77, false, "pics/a.png", {8, 8}, {77, 30, 15}},
      {5, {0, 0}, 128, false, "pics/a.png", {8, 8}, {128, 50, 25}},
      {10, {50, 25}, 255, false, "pics/a.png", {8, 8}, {255, 100, 50}},  // linear, halfway
      {11, {60, 30}, 255, false, "pics/a.png", {8, 8}, {255, 100, 50}},
      {12, {70, 35}, 255, true, "pics/a.png", {8, 8}, {255, 100, 50}},  // visible steps
      {15, {100, 50}, 255, true, "pics/a.png", {8, 8}, {255, 100, 50}},
      {24, {100, 50}, 255, true, "pics/b.png", {16, 4}, {255, 100, 50}},  // step holds
      {25, {0, 0}, 255, true, "pics/b.png", {16, 4}, {255, 100, 50}},
      {60, {0, 0}, 255, true, "pics/b.png", {16, 4}, {255, 100, 50}},  // after the last key
      {99, {0, 0}, 255, true, "pics/b.png", {16, 4}, {255, 100, 50}},  // clamped to 60
  };
  Node* kid = root->findPath("kid");
  Node* btn = root->findPath("kidsBtn/btn1");
  for (const Case& c : cases) {
    SCOPED_TRACE("frame " + std::to_string(c.frame));
    timeline->gotoFrameAndPause(c.frame);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->currentFrame(), std::min(c.frame, 60));
    EXPECT_EQ(kid->position(), c.position);
    EXPECT_EQ(kid->opacity(), c.opacity);
    EXPECT_EQ(kid->isVisible(), c.visible);
    EXPECT_EQ(kid->picture(), c.picture);
    // The sprite's size has to follow its picture: 8x8 for a.png, then 16x4 once b.png takes over
    // at frame 20.
    EXPECT_EQ(kid->contentSize(), c.size);
    EXPECT_EQ(btn->color(), c.color);
    // 360 degrees over 60 frames is 6 per frame, so frame 3 gives 18 and frame 99, clamped to 60,
    // gives 360.
    EXPECT_FLOAT_EQ(root->rotation(), 6.0f * std::min(c.frame, 60));
  }
  // The bone inside the nested file.
  timeline->gotoFrameAndPause(15);
  Node* bone = root->findPath("baby1/centerBone_0/diaperBone");
  // Frame 15 is halfway through 0..30. The first key's single number 1 counts for both axes, so x
  // is 1 + 0.5 * (2 - 1) = 1.5 and y is 1 + 0.5 * (3 - 1) = 2.
  EXPECT_FLOAT_EQ(bone->scaleX(), 1.5f);
  EXPECT_FLOAT_EQ(bone->scaleY(), 2.0f);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(TimelineTest, PlayingOnceHoldsTheLastFrameAndCallsTheEndCallbackOnce) {
  Node* root = nullptr;
  Timeline* timeline = loadOnStage(root);
  ASSERT_NE(timeline, nullptr);
  std::vector<std::string> ended;
  timeline->setAnimationEndCallback([&](const std::string& name) { ended.push_back(name); });
  // Frames 0 to 30 at 60 frames a second make 0.5 s; an unknown name yields 0.
  EXPECT_DOUBLE_EQ(timeline->animationDuration("intro"), 0.5);
  EXPECT_DOUBLE_EQ(timeline->animationDuration("nope"), 0.0);

  ASSERT_TRUE(timeline->play("intro", false));
  EXPECT_EQ(timeline->currentAnimation(), "intro");
  // Stops one frame short of the end, so that the next single step shows the end and its callback
  // falling exactly on frame 30.
  stage_->step(29);
  EXPECT_TRUE(timeline->isPlaying());
  EXPECT_EQ(timeline->currentFrame(), 29);
  EXPECT_TRUE(ended.empty());
  stage_->step(1);
  EXPECT_FALSE(timeline->isPlaying());
  EXPECT_EQ(timeline->currentFrame(), 30);
  EXPECT_EQ(ended, std::vector<std::string>{"intro"});
  // Time passing after the end must neither move the playhead nor fire the callback again.
  stage_->step(40);
  EXPECT_EQ(timeline->currentFrame(), 30);
  EXPECT_FLOAT_EQ(root->rotation(), 180.0f);
  EXPECT_EQ(ended.size(), 1u);

  // A range without a name reports "".
  timeline->gotoFrameAndPlay(50, false);
  // Only 10 of these 100 frames are needed to get from 50 to the timeline's end at 60.
  stage_->step(100);
  EXPECT_EQ(timeline->currentFrame(), 60);
  EXPECT_EQ(ended, (std::vector<std::string>{"intro", ""}));
  EXPECT_EQ(root->runningActionCount(), 1u);  // never done: it stays on the node
}

TEST_F(TimelineTest, LoopingWrapsWithinTheRange) {
  Node* root = nullptr;
  Timeline* timeline = loadOnStage(root);
  ASSERT_NE(timeline, nullptr);
  int ended = 0;
  timeline->setAnimationEndCallback([&](const std::string&) { ++ended; });

  struct Case {
    const char* label;
    // Deferred in a function so that each case restarts the same timeline just before its steps,
    // whatever the previous case left behind.
    std::function<void()> begin;
    int steps;
    int frame;
  };
  // The expected frame is start + steps mod length. Idle spans 30 frames, so 65 steps leave 5 and
  // show 35, and exactly 30 steps show the start, 30, rather than the end, 60. The range 10..20
  // after 25 steps shows 15. An empty range has no length to divide by and must simply stay at 40.
  const Case cases[] = {
      {"idle, within the first round", [&] { timeline->play("idle", true); }, 15, 45},
      {"idle, end is the start", [&] { timeline->play("idle", true); }, 30, 30},
      {"idle, two rounds and a bit", [&] { timeline->play("idle", true); }, 65, 35},
      {"a range", [&] { timeline->gotoFrameAndPlay(10, 20, true); }, 25, 15},
      {"an empty range", [&] { timeline->gotoFrameAndPlay(40, 40, true); }, 7, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.begin();
    stage_->step(c.steps);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_TRUE(timeline->isLooping());
    EXPECT_EQ(timeline->currentFrame(), c.frame);
    EXPECT_FLOAT_EQ(root->rotation(), 6.0f * c.frame);
  }
  // Wrapping around is not an end, so none of the rounds above may reach the callback.
  EXPECT_EQ(ended, 0);
}

TEST_F(TimelineTest, OneLongStepAndManyShortOnesEndInTheSameState) {
  struct Case {
    const char* label;
    std::function<void(Timeline&)> begin;
    double seconds;
  };
  // In frames, 0.9 s is 54, well past intro's end at 30; 2.345 s is 140.7, which leaves idle at 30
  // + 20 = 50; 7.77 s is 466.2, which leaves the whole timeline at 46. The last case is 78 frames,
  // 30 of intro and 48 of idle, ending at 48. As 78 is a whole number, rounding in the summed
  // small steps must not leave the playhead a frame short.
  const Case cases[] = {
      {"once, ending", [](Timeline& t) { t.play("intro", false); }, 0.9},
      {"looping", [](Timeline& t) { t.play("idle", true); }, 2.345},
      {"the whole timeline looping", [](Timeline& t) { t.gotoFrameAndPlay(0, true); }, 7.77},
      {"once, then the callback loops idle",
       [](Timeline& t) {
         t.setAnimationEndCallback([&t](const std::string& name) {
           if (name == "intro") t.play("idle", true);
         });
         t.play("intro", false);
       },
       1.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Detached trees: nothing but these direct steps moves their timelines.
    Node::Ptr a = loadSceneFile("anim.csb");
    Node::Ptr b = loadSceneFile("anim.csb");
    ASSERT_TRUE(a && b);
    Timeline* once = runTimeline(a.get(), loadTimeline("anim.csb"));
    Timeline* many = runTimeline(b.get(), loadTimeline("anim.csb"));
    ASSERT_TRUE(once && many);
    c.begin(*once);
    c.begin(*many);
    once->step(c.seconds);
    // Even the longest case, 7.77 s, is cut into pieces of about 0.0078 s, less than half a frame,
    // so fractions of a frame must be carried from step to step.
    const int steps = 997;
    for (int i = 0; i < steps; ++i) many->step(c.seconds / steps);
    EXPECT_EQ(once->currentFrame(), many->currentFrame());
    EXPECT_EQ(once->isPlaying(), many->isPlaying());
    EXPECT_EQ(once->currentAnimation(), many->currentAnimation());
    EXPECT_TRUE(Shown(a.get()) == Shown(b.get()));
  }
}

TEST_F(TimelineTest, TheLeftoverOfAnEndingAnimationGoesToTheOneItsCallbackStarts) {
  Node* root = nullptr;
  Timeline* timeline = loadOnStage(root);
  ASSERT_NE(timeline, nullptr);
  timeline->setAnimationEndCallback([timeline](const std::string& name) {
    if (name == "intro") timeline->play("idle", true);
  });
  timeline->play("intro", false);
  stage_->step(40);  // 30 frames of intro, 10 of idle
  EXPECT_EQ(timeline->currentAnimation(), "idle");
  // Idle starts at 30, so 10 leftover frames put it at 40. Dropping the leftover when intro ends
  // would show 30 instead.
  EXPECT_EQ(timeline->currentFrame(), 40);
  EXPECT_TRUE(timeline->isPlaying());
}

TEST_F(TimelineTest, ThePlayheadMayBeSetBeforeTheTimelineRuns) {
  Node::Ptr tree = loadSceneFile("anim.csb");
  ASSERT_NE(tree, nullptr);
  std::unique_ptr<Timeline> timeline = loadTimeline("anim.csb");
  ASSERT_NE(timeline, nullptr);
  // Not attached to a node yet, so this moves only the playhead and has no tree to change.
  timeline->gotoFrameAndPause(10);
  EXPECT_EQ(tree->findPath("kid")->position(), Vec2(0, 0));  // the file's own value until it runs
  // Attaching applies the preset frame at once: the values below are expected without any step.
  Timeline* running = runTimeline(tree.get(), std::move(timeline));
  EXPECT_EQ(running->currentFrame(), 10);
  EXPECT_EQ(tree->findPath("kid")->position(), Vec2(50, 25));
  EXPECT_FLOAT_EQ(tree->rotation(), 60.0f);
}

TEST_F(TimelineTest, ProblemsAtRunTimeAreReportedAndTheRestPlays) {
  // A tree without the tracks' nodes: each such track is reported and skipped; the root's
  // rotation still plays.
  Node::Ptr still = loadSceneFile("still.csb");
  ASSERT_NE(still, nullptr);
  Timeline* timeline = runTimeline(still.get(), loadTimeline("anim.csb"));
  ASSERT_NE(timeline, nullptr);
  // Of the seven tracks only the rotation on "." finds its node. The reports come in the order of
  // the tracks, which makes index 4 the color track of kidsBtn/btn1.
  ASSERT_EQ(errors_.size(), 6u);
  EXPECT_NE(errors_[0].find("scene file 'anim.csb'"), std::string::npos) << errors_[0];
  EXPECT_NE(errors_[0].find("no node \"kid\" under \"still\""), std::string::npos) << errors_[0];
  EXPECT_NE(errors_[4].find("kidsBtn/btn1"), std::string::npos) << errors_[4];
  timeline->gotoFrameAndPause(20);
  EXPECT_FLOAT_EQ(still->rotation(), 120.0f);

  // Cleared so that the count below covers only the refused play.
  errors_.clear();
  EXPECT_FALSE(timeline->play("outro", true));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("no animation \"outro\""), std::string::npos) << errors_[0];
  // A refused play leaves the playhead where it was, at 20.
  EXPECT_EQ(timeline->currentFrame(), 20);
  EXPECT_FALSE(timeline->hasAnimation("outro"));
  EXPECT_TRUE(timeline->hasAnimation("intro"));

  // A file without a timeline gives an empty one.
  std::unique_ptr<Timeline> empty = loadTimeline("still.csb");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->length(), 0);
  EXPECT_TRUE(empty->definition().animations.empty());
}

TEST_F(TimelineTest, TheEndCallbackMayStopTheTimelineOrRemoveItsNode) {
  Node* root = nullptr;
  Timeline* stopped = loadOnStage(root);
  ASSERT_NE(stopped, nullptr);
  // Takes the timeline off its node from within the timeline's own callback, while its step is
  // still under way.
  stopped->setAnimationEndCallback(
      [root, stopped](const std::string&) { root->stopAction(stopped); });
  stopped->play("intro", false);

  Node* other = nullptr;
  Timeline* removed = loadOnStage(other);
  ASSERT_NE(removed, nullptr);
  // Removing the node drops the scene's hold on the tree and the timeline running on it, so
  // neither other nor removed may be used once the stage has stepped.
  removed->setAnimationEndCallback([other](const std::string&) { other->removeFromParent(); });
  removed->play("intro", false);

  // Both intros end at frame 30, which leaves 5 more steps to run after the callbacks have done
  // their work.
  stage_->step(35);
  EXPECT_EQ(root->runningActionCount(), 0u);
  EXPECT_EQ(scene_->childCount(), 1u);
  // The last frame, 30 * 6 = 180 degrees, is applied even though the callback stops the timeline,
  // and it stays on the node.
  EXPECT_FLOAT_EQ(root->rotation(), 180.0f);
}

}  // namespace
