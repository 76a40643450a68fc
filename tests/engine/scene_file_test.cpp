// Scene files: building trees (properties, defaults, z-order, kinds, nested files, bone paths),
// the parse cache and source marks, and the errors of bad content.
#include "stage/scene_file.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "stage/backend/headless_stage.h"
#include "stage/diagnostics.h"
#include "stage/engine.h"
#include "stage/file_search.h"
#include "stage/node.h"
#include "stage/particle_emitter.h"
#include "stage/scene.h"
#include "stage/scene_preloader.h"
#include "stage/scene_runner.h"
#include "stage/sprite.h"
#include "support/test_support.h"

using namespace stage;

namespace {

// A whole scene file around a root node (and optionally a timeline), both as JSON text.
std::string sceneText(const std::string& root, const std::string& timeline = "") {
  // Both texts are pasted in as they stand, so a caller can pass broken members on purpose. With
  // no timeline text the member is left out altogether, which is not the same as an empty
  // timeline. The result must begin with "{": one of the bad content cases inserts a member at
  // index 1.
  std::string text = R"({"format": "nursery-scene", "version": 1, "root": )" + root;
  if (!timeline.empty()) text += R"(, "timeline": )" + timeline;
  return text + "}";
}

// `levels` plain nodes, each the only child of the one before.
std::string nestedNodes(int levels) {
  // nestedNodes(2) gives {"children": [{"children": [{}]}]}, three nodes for two levels, since the
  // innermost {} is added to the count.
  std::string s;
  for (int i = 0; i < levels; ++i) s += R"({"children": [)";
  s += "{}";
  for (int i = 0; i < levels; ++i) s += "]}";
  return s;
}

// Each test gets its own asset folder and a stage reading from it. Content errors are gathered in
// errors_, so a test can check what was reported and also that nothing was.
class SceneFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessOptions options;
    options.assetRoot = dir_.path();
    stage_ = std::make_unique<HeadlessStage>(std::move(options));
    // The parse cache is reached through free functions and is not part of the fixture. Tests
    // reuse names such as scenes/menu.csb, so each starts with an empty cache.
    clearSceneFileCache();
    setContentErrorHandler([this](const std::string& m) { errors_.push_back(m); });
    // The two pictures differ in size and neither is square, so a content size shows which picture
    // was used and whether width and height were swapped.
    dir_.writePng("pics/ball.png", 24, 16);
    dir_.writePng("pics/bone.png", 4, 10);
  }
  void TearDown() override {
    // The handler captures `this`, so it has to go before the fixture does. The stage is then
    // destroyed while its asset folder still exists.
    setContentErrorHandler(nullptr);
    stage_.reset();
  }

  void write(const std::string& name, const std::string& text) { dir_.writeText(name, text); }

  // Members are destroyed in reverse order, so with the folder declared first it outlives the
  // stage even without TearDown.
  testing_support::TempDir dir_;
  std::unique_ptr<HeadlessStage> stage_;
  std::vector<std::string> errors_;
};

TEST_F(SceneFileTest, BuildsEveryMemberAndLeavesTheRestAtTheirDefaults) {
  // "full" gives each property a value other than its default, so a member that was not read would
  // show. "scale" comes in both its forms, a pair for x and y and one number for both. The
  // fractions 12.5, -2.5 and 0.25 are exact in binary, which lets the checks below compare floats
  // with ==.
  write("spa.csb", sceneText(R"({
    "name": "spa",
    "children": [
      {"name": "full", "position": [12.5, -4], "anchor": [0, 1], "size": [30, 40],
       "scale": [2, -1], "rotation": 45, "opacity": 127.6, "visible": false,
       "color": [10, 20, 30], "z": 3, "globalZ": -2.5, "tag": 77},
      {"name": "uniform", "scale": 0.25},
      {},
      {"kind": "sprite", "name": "ball", "picture": "pics/ball.png"},
      {"kind": "sprite", "name": "stretched", "picture": "pics/ball.png", "size": [5, 6]},
      {"kind": "sprite", "name": "blank"}
    ]})"));
  Node::Ptr root = loadSceneFile("spa.csb");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(root->name(), "spa");

  Node* full = root->getChildByName("full");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->position(), Vec2(12.5f, -4.0f));
  EXPECT_EQ(full->anchorPoint(), Vec2(0.0f, 1.0f));
  EXPECT_EQ(full->contentSize(), Size(30, 40));
  EXPECT_EQ(full->scaleX(), 2.0f);
  EXPECT_EQ(full->scaleY(), -1.0f);
  EXPECT_EQ(full->rotation(), 45.0f);
  EXPECT_EQ(full->opacity(), 128);  // rounded
  EXPECT_FALSE(full->isVisible());
  EXPECT_EQ(full->color(), Color3B(10, 20, 30));
  EXPECT_EQ(full->localZOrder(), 3);
  EXPECT_EQ(full->globalZOrder(), -2.5f);
  EXPECT_EQ(full->tag(), 77);

  Node* uniform = root->getChildByName("uniform");
  ASSERT_NE(uniform, nullptr);
  EXPECT_EQ(uniform->scaleX(), 0.25f);
  EXPECT_EQ(uniform->scaleY(), 0.25f);

  // The child written as {} has no name, so the empty string finds it. It is the only unnamed
  // child, and every value read from it is a default.
  Node* plain = root->getChildByName("");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->typeName(), "Node");
  EXPECT_EQ(plain->position(), Vec2(0, 0));
  EXPECT_EQ(plain->anchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(plain->contentSize(), Size(0, 0));
  EXPECT_EQ(plain->scaleX(), 1.0f);
  EXPECT_EQ(plain->scaleY(), 1.0f);
  EXPECT_EQ(plain->rotation(), 0.0f);
  EXPECT_EQ(plain->opacity(), 255);
  EXPECT_TRUE(plain->isVisible());
  EXPECT_EQ(plain->color(), Color3B::white());
  EXPECT_EQ(plain->localZOrder(), 0);
  EXPECT_EQ(plain->globalZOrder(), 0.0f);
  EXPECT_EQ(plain->tag(), -1);
  EXPECT_EQ(plain->childCount(), 0u);

  struct SpriteCase {
    const char* name;
    const char* picture;
    Size size;
  };
  // A sprite takes its picture's size, 24 by 16 for ball.png, unless the file gives "size", which
  // wins: 5 by 6. With no picture and no size it stays 0 by 0.
  for (const SpriteCase& c :
       {SpriteCase{"ball", "pics/ball.png", {24, 16}},
        SpriteCase{"stretched", "pics/ball.png", {5, 6}}, SpriteCase{"blank", "", {0, 0}}}) {
    auto* sprite = dynamic_cast<Sprite*>(root->getChildByName(c.name));
    ASSERT_NE(sprite, nullptr) << c.name;
    EXPECT_EQ(sprite->picture(), c.picture) << c.name;
    EXPECT_EQ(sprite->contentSize(), c.size) << c.name;
  }
}

TEST_F(SceneFileTest, ChildrenAreInZOrderThenFileOrder) {
  write("order.csb", sceneText(R"({"children": [
    {"name": "b", "z": 1}, {"name": "a"}, {"name": "c", "z": 1}, {"name": "m", "z": -1},
    {"name": "d"}]})"));
  Node::Ptr root = loadSceneFile("order.csb");
  ASSERT_NE(root, nullptr);
  std::string order;
  for (const auto& child : root->children()) order += child->name();
  // Lowest z first: m at -1, then a and d at 0, then b and c at 1. Within one z the file's order
  // holds, so b stays ahead of c.
  EXPECT_EQ(order, "madbc");
}

TEST_F(SceneFileTest, EmitterNodesAreParticleEmittersForTheirFile) {
  // The particle file has to exist, because an emitter whose file is missing fails the whole load.
  write("particles/click.plist", R"({"format": "nursery-particles", "version": 1, "rate": 5})");
  write("fx.csb", sceneText(R"({"children": [
    {"kind": "emitter", "name": "sparkle", "file": "particles/click.plist", "position": [3, 4]}]})"));
  Node::Ptr root = loadSceneFile("fx.csb");
  ASSERT_NE(root, nullptr);
  auto* emitter = dynamic_cast<ParticleEmitter*>(root->getChildByName("sparkle"));
  ASSERT_NE(emitter, nullptr);
  // The emitter keeps the path just as the scene gave it, relative to the asset root.
  EXPECT_EQ(emitter->particleFile(), "particles/click.plist");
  EXPECT_EQ(emitter->position(), Vec2(3, 4));
}

TEST_F(SceneFileTest, NestedFileTakesOnlyTheOuterMembersGivenAndBonePathsRunThroughIt) {
  // The nested root gives name, anchor, scale, position and tag. Each is a member that an outer
  // node may or may not replace, and the two uses below replace different ones.
  write("armature/baby.csb", sceneText(R"({
    "name": "babyRoot", "anchor": [0, 0], "scale": 2, "position": [1, 1], "tag": 5,
    "children": [{"name": "centerBone_0", "rotation": 10, "children": [
      {"name": "diaperBone", "children": [
        {"kind": "sprite", "name": "skin", "picture": "pics/bone.png"}]}]}]})"));
  // The first use gives a name, a position and a child of its own; the second gives only a tag.
  // Whatever a use leaves out must come from the nested root and not from the node defaults: the
  // anchor stays (0, 0), not (0.5, 0.5).
  write("nursery.csb", sceneText(R"({"name": "nursery", "children": [
    {"kind": "file", "name": "baby1", "file": "armature/baby.csb", "position": [480, 250],
     "children": [{"name": "hat"}]},
    {"kind": "file", "file": "armature/baby.csb", "tag": 9}]})"));

  Node::Ptr root = loadSceneFile("nursery.csb");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(errors_.empty());
  Node* baby = root->getChildByName("baby1");
  ASSERT_NE(baby, nullptr);
  EXPECT_EQ(baby->position(), Vec2(480, 250));  // the outer node's
  EXPECT_EQ(baby->anchorPoint(), Vec2(0, 0));   // the nested root's
  EXPECT_EQ(baby->scale(), 2.0f);
  EXPECT_EQ(baby->tag(), 5);
  ASSERT_EQ(baby->childCount(), 2u);  // the nested root's children, then the outer's
  EXPECT_EQ(baby->children()[0]->name(), "centerBone_0");
  EXPECT_EQ(baby->children()[1]->name(), "hat");

  // The nested root takes the place of the node that names the file, so the path gains no extra
  // level: centerBone_0 sits directly below baby1. The size of 4 by 10 shows that the sprite has
  // bone.png.
  auto* skin = dynamic_cast<Sprite*>(root->findPath("baby1/centerBone_0/diaperBone/skin"));
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->contentSize(), Size(4, 10));
  EXPECT_EQ(root->findPath("baby1/centerBone_0")->rotation(), 10.0f);

  // The second use keeps the nested root's name and position, takes the outer tag, and is a
  // tree of its own.
  Node* second = root->getChildByName("babyRoot");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->position(), Vec2(1, 1));
  EXPECT_EQ(second->tag(), 9);
  EXPECT_NE(second->findPath("centerBone_0/diaperBone/skin"), skin);

  // Roots are marked with their own file; the outer root last of all.
  EXPECT_EQ(root->sourceFile(), "nursery.csb");
  EXPECT_EQ(baby->sourceFile(), "armature/baby.csb");
  // Each root gets a serial when it is marked. Nested roots are marked before the root that holds
  // them, so the outer one has the highest serial, and that is also what lastSceneFileSerial()
  // returns after the load.
  EXPECT_GT(root->sourceSerial(), baby->sourceSerial());
  EXPECT_GT(root->sourceSerial(), second->sourceSerial());
  EXPECT_EQ(root->sourceSerial(), lastSceneFileSerial());
}

TEST_F(SceneFileTest, EachLoadIsAFreshTreeWithANewerSerialFromTheCachedParse) {
  write("levelUp.csb", sceneText(R"({"name": "first", "children": [{"name": "star"}]})"));
  Node::Ptr a = loadSceneFile("levelUp.csb");
  ASSERT_NE(a, nullptr);

  // The pack is read-only at run time: a rewritten file is not read again until the cache is
  // cleared.
  write("levelUp.csb", sceneText(R"({"name": "second"})"));
  Node::Ptr b = loadSceneFile("levelUp.csb");
  ASSERT_NE(b, nullptr);
  // `a` is still held here, so its address cannot have been reused and the comparison is between
  // two live trees.
  EXPECT_NE(a, b);
  EXPECT_NE(a->getChildByName("star"), b->getChildByName("star"));
  // The name is still "first" although the file on disk now says "second": the new tree was built
  // from the definition parsed for the first load.
  EXPECT_EQ(b->name(), "first");
  EXPECT_GT(b->sourceSerial(), a->sourceSerial());
  EXPECT_EQ(b->sourceFile(), "levelUp.csb");

  // Clearing the cache makes the next load read the rewritten file. It does not restart the
  // serials, which go on rising across it.
  clearSceneFileCache();
  Node::Ptr c = loadSceneFile("levelUp.csb");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name(), "second");
  EXPECT_GT(c->sourceSerial(), b->sourceSerial());
}

TEST_F(SceneFileTest, ATreeIsCheckedAgainWhenANestedNameFindsAnotherFile) {
  // The track's target, arm/bone, lies inside the nested file. Whether the path is right therefore
  // depends on which arm.csb is found, not on room.csb alone.
  const std::string room = sceneText(
      R"({"name": "room", "children": [{"kind": "file", "name": "arm", "file": "arm.csb"}]})",
      R"({"tracks": [{"node": "arm/bone", "property": "opacity",
          "keyframes": [{"frame": 0, "value": 0}]}]})");
  write("room.csb", room);
  write("parts/arm.csb", sceneText(R"({"children": [{"name": "bone"}]})"));
  // There is no arm.csb at the asset root yet, so the name is found in "parts", where the file has
  // the bone.
  files().addSearchPath("parts");
  // The second round repeats both loads after the tree has already been checked once, and it must
  // succeed in the same way.
  for (int load = 0; load < 2; ++load) {
    ASSERT_NE(loadSceneFile("room.csb"), nullptr) << "load " << load;
    ASSERT_NE(loadTimeline("room.csb"), nullptr) << "load " << load;
  }
  EXPECT_TRUE(errors_.empty());

  // A file of the same name at the root, tried first once the look-ups are forgotten, has no
  // bone: the tree that checked out before does not stand for this one.
  write("arm.csb", sceneText(R"({"children": [{"name": "elbow"}]})"));
  // Only the file look-ups are forgotten here. The scene parse cache is left alone, so an earlier
  // good result for room.csb must not be enough to let the load through.
  files().clearCache();
  EXPECT_EQ(loadSceneFile("room.csb"), nullptr);
  // One failed load gives exactly one message, and it names the path that the newly found file
  // lacks.
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("no node \"arm/bone\""), std::string::npos) << errors_[0];
}

TEST_F(SceneFileTest, ATrackTargetsTheChildThatANameFindsInDrawOrder) {
  // Two children named "arm", a sprite and a plain node: a picture track needs the one that
  // getChildByName finds, the lowest z, the earlier in the file on a tie.
  struct Case {
    const char* children;
    bool ok;
  };
  // In the first row the plain node at z 0 comes before the sprite at z 1, so the name finds the
  // plain node and the track is refused. In the last row the outer node gives no name, but its
  // nested root is called "arm" and z -5 puts it first; that root is a plain node, so the row
  // fails although a sprite "arm" follows.
  const Case cases[] = {
      {R"({"kind": "sprite", "name": "arm", "z": 1}, {"name": "arm", "z": 0})", false},
      {R"({"name": "arm", "z": 2}, {"kind": "sprite", "name": "arm", "z": -1})", true},
      {R"({"kind": "sprite", "name": "arm"}, {"name": "arm"})", true},
      {R"({"name": "arm"}, {"kind": "sprite", "name": "arm"})", false},
      {R"({"kind": "file", "file": "named.csb", "z": -5}, {"kind": "sprite", "name": "arm"})",
       false},  // a nested file's root gives the name
  };
  write("named.csb", sceneText(R"({"name": "arm"})"));
  for (const Case& c : cases) {
    // Each row rewrites the same tracks.csb, so without this the later rows would be judged by the
    // first row's parse.
    clearSceneFileCache();
    write("tracks.csb", sceneText(std::string(R"({"children": [)") + c.children + "]}",
                                  R"({"tracks": [{"node": "arm", "property": "picture",
                                      "keyframes": [{"frame": 0, "value": "pics/ball.png"}]}]})"));
    const SceneFileResult read = readSceneFile("tracks.csb");
    EXPECT_EQ(read.ok, c.ok) << c.children << ": " << read.error;
    if (!c.ok) {
      EXPECT_NE(read.error.find("picture tracks need a sprite"), std::string::npos);
    }
  }
}

// A root of `count` children named "c0", "c1"..., each with a grandchild, and a timeline that
// fades the last one: several slices of preloading long. `extra` goes into the last child.
std::string longScene(int count, const std::string& extra = "") {
  // `extra` is placed after the child's last member, so it has to start with a comma of its own.
  std::string children;
  for (int i = 0; i < count; ++i) {
    if (i) children += ",\n";
    children += R"({"name": "c)" + std::to_string(i) +
                R"(", "position": [1.5, -2], "children": [{"name": "g", "opacity": 128}])" +
                (i == count - 1 ? extra : "") + "}";
  }
  // The track names the last child, so the timeline is only valid if the end of the children list
  // was read as well. With a count of 1000 that child is c999.
  const std::string last = "c" + std::to_string(count - 1);
  return sceneText(R"({"name": "long", "children": [)" + children + "]}",
                   R"({"tracks": [{"node": ")" + last +
                       R"(", "property": "opacity", "keyframes": [{"frame": 0, "value": 0},
                       {"frame": 30, "value": 255}]}]})");
}

TEST_F(SceneFileTest, ThePreloaderParsesWhatTheIndexListsASliceAStepAndReportsNothing) {
  write("scenes/menu.csb", sceneText(R"({"name": "menu"})"));
  write("scenes/deep/hub.csb", sceneText(R"({"name": "hub"})"));
  write("scenes/broken.csb", "{ not json");
  const std::string longText = longScene(1000);
  // The step counts below mean something only if the long file spans more than four slices. If the
  // slice size grows, the count of children has to grow with it.
  ASSERT_GT(longText.size(), 4 * kPreloadSliceBytes);
  write("scenes/long.csb", longText);
  // Long and wrong only in its last child (a member given twice), which its last slice parses.
  write("scenes/longBroken.csb", longScene(1000, R"(, "opacity": 1, "opacity": 2)"));
  // Six files are listed: three good ones, one that is not JSON, one that was never written, and
  // the long one that is wrong at its end. The bad ones stand between good ones, so stopping at
  // the first failure would leave hub.csb unparsed.
  write(kSceneIndexName, ScenePreloader::writeIndex(
                             {"scenes/menu.csb", "scenes/broken.csb", "scenes/gone.csb",
                              "scenes/long.csb", "scenes/longBroken.csb", "scenes/deep/hub.csb"}));
  ScenePreloader preloader;
  // Counts only the steps that returned true. The limit of 1000 turns a preloader that never
  // finishes into a failed test instead of a hang.
  int steps = 0;
  while (preloader.step()) ASSERT_LT(++steps, 1000) << "the preloader never ends";
  // The least allowed is 14: one step for each of the six files and four for each of the two long
  // ones. The bound below allows each long file its slice count rounded up, so a step that does
  // less than a slice would show too.
  EXPECT_GE(steps, 6 + 2 * 4) << "the long files take a step a slice";
  EXPECT_LE(steps, 6 + 2 * static_cast<int>(longText.size() / kPreloadSliceBytes + 1));
  // Once the work is done, a further step still returns false and starts nothing again.
  EXPECT_FALSE(preloader.step());
  // menu, long and hub count. The broken, the absent and the half good file do not, even though
  // longBroken.csb went through many slices before it failed.
  EXPECT_EQ(preloader.parsed(), 3u);
  EXPECT_TRUE(errors_.empty()) << "left for the load that uses a file to report";

  // What a load finds now is what was parsed ahead (the pack does not change while running).
  write("scenes/menu.csb", sceneText(R"({"name": "rewritten"})"));
  write("scenes/long.csb", sceneText(R"({"name": "long, rewritten"})"));
  // The index listed "scenes/menu.csb" while the load below asks for "menu.csb". Both lead to one
  // file, so the parse made under the first name must serve the second.
  files().addSearchPath("scenes");
  Node::Ptr menu = loadSceneFile("menu.csb");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->name(), "menu") << "the same file by its name along the search paths";
  Node::Ptr longOne = loadSceneFile("long.csb");
  ASSERT_NE(longOne, nullptr);
  EXPECT_EQ(longOne->name(), "long") << "parsed ahead, in slices";
  // The child count and the values of c999 show that nothing was lost or cut where one slice ended
  // and the next began.
  ASSERT_EQ(longOne->children().size(), 1000u);
  const Node& last = *longOne->getChildByName("c999");
  EXPECT_FLOAT_EQ(last.position().x, 1.5f);
  EXPECT_FLOAT_EQ(last.position().y, -2.0f);
  ASSERT_EQ(last.children().size(), 1u);
  EXPECT_EQ(last.children().front()->opacity(), 128);
  EXPECT_NE(loadTimeline("long.csb"), nullptr);
  EXPECT_TRUE(errors_.empty());

  // The failures that the preloader passed over in silence are reported now, one message for each
  // load.
  EXPECT_EQ(loadSceneFile("broken.csb"), nullptr);
  EXPECT_EQ(loadSceneFile("longBroken.csb"), nullptr);
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_NE(errors_[1].find("longBroken.csb"), std::string::npos) << errors_[1];
  EXPECT_NE(errors_[1].find("duplicate"), std::string::npos) << "the whole parse's own words";
}

TEST_F(SceneFileTest, TheRunnerParsesAheadOnlyInFramesThatChangeNoScene) {
  // The file is rewritten at each stage of the test, so the name found at the end tells when it
  // was parsed: "first" means too early, in the frame where the new scene entered or before;
  // "third" means not until the load itself.
  write("scenes/a.csb", sceneText(R"({"name": "first"})"));
  write(kSceneIndexName, ScenePreloader::writeIndex({"scenes/a.csb"}));
  // A first scene has to be running, so that the next run() is a change from one scene to another,
  // with a fade that lasts beyond a single frame.
  stage_->run(Scene::create());
  stage_->step();
  runner().preloadSceneFiles();
  stage_->run(Scene::create());
  stage_->step();  // the new scene enters: its own build's frame
  write("scenes/a.csb", sceneText(R"({"name": "second"})"));
  stage_->step();  // the fade goes on: a.csb is parsed now
  write("scenes/a.csb", sceneText(R"({"name": "third"})"));
  Node::Ptr a = loadSceneFile("scenes/a.csb");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name(), "second");
}

TEST_F(SceneFileTest, WithoutAnIndexOrWithAnotherOneNothingIsPreloaded) {
  write("scenes/menu.csb", sceneText(R"({"name": "menu"})"));
  {
    // No index has been written yet, so there is nothing to do from the very first step.
    ScenePreloader preloader;
    EXPECT_FALSE(preloader.step());
  }
  // The entry names a file that exists and is good. Only the header line differs from what the
  // preloader accepts, and that is enough for the whole index to be passed over.
  write(kSceneIndexName, "nursery-scene-index 2\nscenes/menu.csb\n");
  ScenePreloader preloader;
  EXPECT_FALSE(preloader.step());
  EXPECT_EQ(preloader.parsed(), 0u);
}

TEST_F(SceneFileTest, ParsedDefinitionsKeepWhatTheFileGave) {
  // Parsing works on the text alone: x.csb does not exist anywhere, and the parse still succeeds
  // because nested files are not opened at this point.
  SceneFileResult r = parseSceneFile(
      sceneText(
          R"({"children": [{"name": "a", "position": [0, 0]}, {"kind": "file", "file": "x.csb"}]})",
          R"({"animations": [{"name": "in", "start": 2, "end": 9}],
                    "tracks": [{"node": "a", "property": "opacity",
                                "keyframes": [{"frame": 4, "value": 0}, {"frame": 12, "value": 255}]}]})"),
      "defs.csb");
  ASSERT_TRUE(r.ok) << r.error;
  const SceneFileDef& scene = *r.scene;
  ASSERT_EQ(scene.root.children.size(), 2u);
  const NodeDef& a = scene.root.children[0];
  // Given even at the default value: an outer node placing a nested root at (0, 0) must move it.
  EXPECT_TRUE(a.has(NodeDef::kPosition));
  // `given` is a set of bits, one for each member found in the file. Comparing the whole value
  // also shows that no bit is set for a member the file left out.
  EXPECT_EQ(a.given, NodeDef::kName | NodeDef::kPosition);
  // The root has only "children", which sets no bit: `given` is about the members that an outer
  // node can override.
  EXPECT_EQ(scene.root.given, 0u);
  EXPECT_EQ(scene.root.children[1].kind, NodeKind::File);
  ASSERT_TRUE(scene.hasTimeline);
  // The file gives no length, so it is worked out: the animation ends at frame 9 and the last
  // keyframe is at 12, and the larger one counts.
  EXPECT_EQ(scene.timeline.length, 12);  // the last keyframe, past the last animation's end
  ASSERT_EQ(scene.timeline.tracks.size(), 1u);
  EXPECT_EQ(scene.timeline.tracks[0].property, TrackProperty::Opacity);

  SceneFileResult bare = parseSceneFile(sceneText("{}"), "bare.csb");
  ASSERT_TRUE(bare.ok) << bare.error;
  // A file without a timeline is still valid; the flag tells it apart from one whose timeline is
  // there but empty.
  EXPECT_FALSE(bare.scene->hasTimeline);
  EXPECT_EQ(bare.scene->timeline.length, 0);
}

// Bad content: the loader gives null and reports one message naming the file and the member;
// the checker gives the same problem as a string. `parses` marks problems that the text alone
// cannot show (they need other files).
TEST(SceneFile, BadContentIsReportedWithTheFileAndMemberAndBuildsNothing) {
  // A sound tree for the rows about timelines, so that the track is the only thing wrong. Its root
  // is a plain node, which is why a picture track on the path "" is refused.
  const std::string good =
      R"({"children": [{"name": "kidsBtn", "children": [{"kind": "sprite", "name": "btn1"}]}]})";
  // `key` is pasted between the brackets, so it can hold one keyframe, several or none. The rows
  // with a bad node or property pass none, which leaves the path or the property as the only
  // fault.
  auto track = [](const std::string& node, const std::string& property, const std::string& key) {
    return R"({"tracks": [{"node": ")" + node + R"(", "property": ")" + property +
           R"(", "keyframes": [)" + key + "]}]}";
  };
  struct Case {
    const char* label;
    std::map<std::string, std::string> files;  // the first problem lies in "main.csb"
    // Each part has to occur somewhere in the message; their order and the words between them are
    // not checked.
    std::vector<std::string> expected;
    bool parses;
  };
  // Positions in a member path count from 0, so root.children[1] is the second child. Some rows
  // sit right on a limit: opacity 256 is one above the highest, frame 11 is one past a length of
  // 10, and two keyframes at frame 5 fail because frames must strictly increase. The paths "." and
  // "" both mean the root, so two scale tracks using them collide. In a cycle the message lists
  // the files in the order they were entered, ending with the repeated one.
  std::vector<Case> cases = {
      {"malformed JSON",
       {{"main.csb", "{\n  \"format\": \"nursery-scene\",\n  \"version\": 1,\n  \"root\": {,}\n}"}},
       {"scene file 'main.csb'", "line 4"},
       false},
      {"not an object", {{"main.csb", "[1, 2]"}}, {"expected a JSON object"}, false},
      {"missing root",
       {{"main.csb", R"({"format": "nursery-scene", "version": 1})"}},
       {"missing member 'root'"},
       false},
      {"wrong format",
       {{"main.csb", R"({"format": "other-scene", "version": 1, "root": {}})"}},
       {"member 'format'", "nursery-scene"},
       false},
      {"wrong version",
       {{"main.csb", R"({"format": "nursery-scene", "version": 2, "root": {}})"}},
       {"member 'version'"},
       false},
      {"unknown top member",
       {{"main.csb", sceneText("{}").insert(1, R"("extra": 1, )")}},
       {"unknown member 'extra'"},
       false},
      {"wrong type",
       {{"main.csb", sceneText(R"({"children": [{"position": "left"}]})")}},
       {"member 'root.children[0].position'", "expected an array of 2 numbers"},
       false},
      {"scale of three",
       {{"main.csb", sceneText(R"({"scale": [1, 2, 3]})")}},
       {"member 'root.scale'"},
       false},
      {"opacity out of range",
       {{"main.csb", sceneText(R"({"opacity": 256})")}},
       {"member 'root.opacity'", "out of range"},
       false},
      {"fractional z",
       {{"main.csb", sceneText(R"({"z": 1.5})")}},
       {"member 'root.z'", "expected an integer"},
       false},
      {"unknown node member",
       {{"main.csb", sceneText(R"({"postion": [1, 2]})")}},
       {"member 'root'", "unknown member 'postion'"},
       false},
      {"unknown kind",
       {{"main.csb", sceneText(R"({"children": [{"kind": "button"}]})")}},
       {"member 'root.children[0].kind'", "unknown kind \"button\""},
       false},
      {"picture on a plain node",
       {{"main.csb", sceneText(R"({"picture": "pics/ball.png"})")}},
       {"member 'root.picture'", "only sprites"},
       false},
      {"emitter without a file",
       {{"main.csb", sceneText(R"({"kind": "emitter"})")}},
       {"member 'root.file'", "missing"},
       false},
      {"too deep", {{"main.csb", sceneText(nestedNodes(150))}}, {"deeper than 100"}, false},
      {"animation without a name",
       {{"main.csb", sceneText("{}", R"({"animations": [{"start": 0, "end": 5}]})")}},
       {"member 'timeline.animations[0].name'", "missing"},
       false},
      {"animation without an end",
       {{"main.csb", sceneText("{}", R"({"animations": [{"name": "in", "start": 0}]})")}},
       {"member 'timeline.animations[0].end'", "missing"},
       false},
      {"animation backwards",
       {{"main.csb", sceneText("{}", R"({"animations": [{"name": "in", "start": 9, "end": 5}]})")}},
       {"member 'timeline.animations[0].end'", "before it starts"},
       false},
      {"animation twice",
       {{"main.csb", sceneText("{}", R"({"animations": [{"name": "in", "start": 0, "end": 1},
                                                      {"name": "in", "start": 1, "end": 2}]})")}},
       {"member 'timeline.animations[1].name'", "a second animation"},
       false},
      {"keyframe without a frame",
       {{"main.csb", sceneText(good, track("", "rotation", R"({"value": 3})"))}},
       {"member 'timeline.tracks[0].keyframes[0].frame'", "missing"},
       false},
      {"keyframe without a value",
       {{"main.csb", sceneText(good, track("", "rotation", R"({"frame": 3})"))}},
       {"member 'timeline.tracks[0].keyframes[0].value'", "missing"},
       false},
      {"keyframe value of the wrong type",
       {{"main.csb", sceneText(good, track("", "visible", R"({"frame": 0, "value": 1})"))}},
       {"member 'timeline.tracks[0].keyframes[0].value'", "expected true or false"},
       false},
      {"keyframes out of order",
       {{"main.csb",
         sceneText(good, track("", "rotation",
                               R"({"frame": 5, "value": 0}, {"frame": 5, "value": 1})"))}},
       {"member 'timeline.tracks[0].keyframes[1].frame'", "increase"},
       false},
      {"keyframe past the length",
       {{"main.csb", sceneText(good, R"({"length": 10, "tracks": [{"property": "rotation",
                                        "keyframes": [{"frame": 11, "value": 0}]}]})")}},
       {"keyframes[0].frame'", "past the timeline's length 10"},
       false},
      {"unknown property",
       {{"main.csb", sceneText(good, track("", "size", ""))}},
       {"member 'timeline.tracks[0].property'", "unknown property \"size\""},
       false},
      {"another frame rate",
       {{"main.csb", sceneText(good, R"({"frameRate": 24})")}},
       {"member 'timeline.frameRate'", "60 frames per second"},
       false},
      {"track on a missing node",
       {{"main.csb", sceneText(good, track("kidsBtn/btn9", "rotation", ""))}},
       {"member 'timeline.tracks[0].node'", "no node \"kidsBtn/btn9\""},
       false},
      {"track path with an empty part",
       {{"main.csb", sceneText(good, track("kidsBtn/", "rotation", ""))}},
       {"member 'timeline.tracks[0].node'", "empty component"},
       false},
      {"picture track on a plain node",
       {{"main.csb", sceneText(good, track("", "picture", R"({"frame": 0, "value": "a.png"})"))}},
       {"member 'timeline.tracks[0].property'", "need a sprite"},
       false},
      {"two tracks for one property",
       {{"main.csb", sceneText(good, R"({"tracks": [{"node": ".", "property": "scale"},
                                                    {"node": "", "property": "scale"}]})")}},
       {"member 'timeline.tracks[1]'", "a second track"},
       false},
      {"missing nested file",
       {{"main.csb", sceneText(R"({"children": [{"kind": "file", "file": "nope.csb"}]})")}},
       {"scene file 'main.csb'", "member 'root.children[0].file'",
        "scene file 'nope.csb': file not found"},
       true},
      {"bad nested file",
       {{"main.csb", sceneText(R"({"kind": "file", "file": "inner.csb"})")},
        {"inner.csb", sceneText(R"({"rotation": "left"})")}},
       {"scene file 'main.csb'", "scene file 'inner.csb'", "member 'root.rotation'"},
       true},
      {"cycle of nested files",
       {{"main.csb", sceneText(R"({"children": [{"kind": "file", "file": "b.csb"}]})")},
        {"b.csb", sceneText(R"({"children": [{}, {"kind": "file", "file": "main.csb"}]})")}},
       {"member 'root.children[1].file'", "cycle: main.csb -> b.csb -> main.csb"},
       true},
      {"file nesting itself",
       {{"main.csb", sceneText(R"({"kind": "file", "file": "main.csb"})")}},
       {"member 'root.file'", "cycle: main.csb -> main.csb"},
       true},
      {"track on a node missing from a nested file",
       {{"main.csb",
         sceneText(R"({"children": [{"kind": "file", "name": "baby1", "file": "baby.csb"}]})",
                   track("baby1/centerBone_0/hat", "rotation", ""))},
        {"baby.csb", sceneText(R"({"children": [{"name": "centerBone_0"}]})")}},
       {"member 'timeline.tracks[0].node'", "no node \"baby1/centerBone_0/hat\""},
       true},
      {"missing picture",
       {{"main.csb",
         sceneText(R"({"children": [{"kind": "sprite", "picture": "pics/nope.png"}]})")}},
       {"scene file 'main.csb'", "member 'root.children[0].picture'", "pics/nope.png", "not found"},
       true},
      {"picture that is not a PNG",
       {{"main.csb", sceneText(R"({"kind": "sprite", "picture": "pics/fake.png"})")},
        {"pics/fake.png", "GIF89a, honestly"}},
       {"member 'root.picture'", "pics/fake.png", "not a PNG"},
       true},
      {"missing particle file",
       {{"main.csb", sceneText(R"({"kind": "emitter", "file": "particles/nope.plist"})")}},
       {"member 'root.file'", "particles/nope.plist"},
       true},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Every row gets a folder and a stage of its own, because nearly all the rows write a
    // different main.csb and some add further files.
    testing_support::TempDir dir;
    for (const auto& [name, text] : c.files) dir.writeText(name, text);
    dir.writePng("pics/ball.png", 2, 2);
    HeadlessOptions options;
    options.assetRoot = dir.path();
    HeadlessStage stage(std::move(options));
    std::vector<std::string> reported;
    // The handler holds a reference to this row's `reported`, so it is taken off again at the end
    // of the row, before that vector goes away.
    setContentErrorHandler([&](const std::string& m) { reported.push_back(m); });
    // The name main.csb comes back in every row, so a definition left from the row before must not
    // answer for this one.
    clearSceneFileCache();

    EXPECT_EQ(loadSceneFile("main.csb"), nullptr);
    ASSERT_FALSE(reported.empty());
    // The loader's own message comes last (a texture or particle file may report first).
    for (const std::string& part : c.expected) {
      EXPECT_NE(reported.back().find(part), std::string::npos)
          << reported.back() << "\n  lacks: " << part;
    }

    // The checker must find the same fault without building the tree, and a failed result carries
    // no scene. The parts are those expected of the loader, which keeps the two in agreement.
    const SceneFileResult checked = checkSceneFile("main.csb");
    EXPECT_FALSE(checked.ok);
    EXPECT_EQ(checked.scene, nullptr);
    for (const std::string& part : c.expected) {
      EXPECT_NE(checked.error.find(part), std::string::npos)
          << checked.error << "\n  lacks: " << part;
    }

    // Parsing sees only the text of main.csb. It accepts the rows whose fault lies in another
    // file, such as a missing picture or a cycle, and refuses the rest.
    const SceneFileResult parsed = parseSceneFile(c.files.at("main.csb"), "main.csb");
    EXPECT_EQ(parsed.ok, c.parses) << parsed.error;
    if (!parsed.ok) {
      // When the text alone is at fault, the checker passes the parser's message on unchanged, so
      // the two must match exactly and not just in parts.
      EXPECT_EQ(parsed.error, checked.error);
    }
    setContentErrorHandler(nullptr);
  }
}

TEST_F(SceneFileTest, CheckingFindsBadContentThatOnlyTheTimelineUses) {
  write("pics/fake.png", "not a picture");
  // The sprite's own picture and the first keyframe are good; only the picture at frame 8 is not a
  // PNG. Loading the tree alone would not need that file, so the check has to go through the
  // keyframe values as well.
  write("anim.csb", sceneText(R"({"kind": "sprite", "picture": "pics/ball.png"})",
                              R"({"tracks": [{"property": "picture", "keyframes": [
                                  {"frame": 0, "value": "pics/ball.png"},
                                  {"frame": 8, "value": "pics/fake.png"}]}]})"));
  // Reading succeeds because it does not open the pictures that the keyframes name. Checking does,
  // and it points to the exact keyframe, index 1.
  EXPECT_TRUE(readSceneFile("anim.csb").ok);
  const SceneFileResult checked = checkSceneFile("anim.csb");
  EXPECT_FALSE(checked.ok);
  EXPECT_NE(checked.error.find("member 'timeline.tracks[0].keyframes[1].value'"), std::string::npos)
      << checked.error;
  EXPECT_TRUE(errors_.empty());  // the read and check APIs report nothing
}

TEST_F(SceneFileTest, OutsideStrictModeABadFileIsLoggedAndGivesNull) {
  setStrictMode(false);
  // This takes off the handler that SetUp installed, so the default one runs; errors_ stays empty
  // and there is nothing to compare in it.
  setContentErrorHandler(nullptr);  // the default handler would abort in strict mode
  write("broken.csb", "{");
  // A load of a bad file, a timeline from the same file and a load of an absent file must all
  // return null and let the program go on. Reaching the end of the test is part of the proof.
  EXPECT_EQ(loadSceneFile("broken.csb"), nullptr);
  EXPECT_EQ(loadTimeline("broken.csb"), nullptr);
  EXPECT_EQ(loadSceneFile("absent.csb"), nullptr);
}

}  // namespace
