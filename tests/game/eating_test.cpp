// Eating where a script can't look: the scene files hold every node the game finds where it
// looks for it, the animations it plays, and timelines whose held frames agree with what the
// tasks did by hand; the build makes the spa's hidden capture frame; and a piece let go glides
// home before it waits again.
#include "scenes/activities/eating/eating.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "game_fixture.h"
#include "scenes/activities/eating/eating_layout.h"
#include "scenes/activities/spa/spa.h"
#include "shared/glide_home.h"
#include "shared/scene_table.h"
#include "stage/scene_file.h"
#include "stage/timeline.h"

namespace {

// The value of the main-timeline-style track for (node, property) at `frame`.
std::array<float, 3> valueAt(const stage::TimelineDef& def, const std::string& node,
                             stage::TrackProperty property, int frame) {
  // The first track that matches both node and property decides the result, and later ones are not
  // looked at. How the three floats are used depends on the property: the checks below read x from
  // [0] and y from [1] for a position, and only [0] for visibility or opacity.
  for (const stage::TrackDef& track : def.tracks) {
    if (track.node != node || track.property != property) continue;
    std::array<float, 3> value{};
    std::string picture;
    // A failed sample is reported with the node's name but does not stop the test; the caller then
    // compares whatever is in the value, which starts as zeros.
    EXPECT_TRUE(stage::sampleTrack(track, frame, value, picture)) << node;
    return value;
  }
  // ADD_FAILURE records the failure and carries on, so a missing track makes the test fail even if
  // the zeros returned here happen to satisfy the caller's comparison.
  ADD_FAILURE() << "no track for " << node;
  return {};
}

// Picks the track as valueAt does, but for pictures, and reports nothing itself. No picture track,
// or a sample that yields no picture, gives an empty string, so it is the caller's comparison with
// a real path that fails.
std::string pictureAt(const stage::TimelineDef& def, const std::string& node, int frame) {
  for (const stage::TrackDef& track : def.tracks) {
    if (track.node != node || track.property != stage::TrackProperty::Picture) continue;
    std::array<float, 3> value{};
    std::string picture;
    stage::sampleTrack(track, frame, value, picture);
    return picture;
  }
  return "";
}

}  // namespace

TEST(EatingContent, EveryNodeIsADirectChildOfWhereTheGameLooks) {
  // Declared before the scene root, so it is destroyed after it: locals go in reverse order.
  GameStage game;
  auto root = stage::loadSceneFile("eating.csb");
  ASSERT_NE(root, nullptr);
  std::vector<std::string> paths = {"chair1/baby1/centerBone_0/belt",
                                    "chair2/baby2/centerBone_0/belt",
                                    "seatBelt/leftPart",
                                    "seatBelt/rightPart",
                                    "seatBelt/cross",
                                    "hand",
                                    "popup1",
                                    "popup2",
                                    "milkShake/machineBase/lid",
                                    "milkShake/img1",
                                    "milkShake/img2",
                                    "milkShake/dMachine",
                                    "glass1",
                                    "glass2",
                                    "glass1Back/shake1",
                                    "glass2Back/shake2",
                                    "plate1",
                                    "plate2",
                                    "bottle",
                                    "bowl",
                                    "tissueBox",
                                    "feeder1/milk1",
                                    "feeder1/lid1",
                                    "feeder2/milk2",
                                    "lid2",
                                    "spoon1/sugar",
                                    "spoon2/1",
                                    "spoon2/2",
                                    "spoon3/1",
                                    "spoon3/2",
                                    "potato/potato",
                                    "potato/tool1",
                                    "potato/tool2",
                                    "potato/tool3",
                                    "potato2",
                                    "chips",
                                    "cookie0",
                                    "cookie1",
                                    "d1",
                                    "d2",
                                    "glassD"};
  // The six fruits each need two nodes, "milkShake/f0" to "f5" and "milkShake/machineBase/fruit0"
  // to "fruit5".
  for (int k = 0; k < 6; ++k) {
    paths.push_back(numbered("milkShake/f", k));
    paths.push_back(numbered("milkShake/machineBase/fruit", k));
  }
  // EXPECT rather than ASSERT, so one run names each missing path instead of stopping at the
  // first.
  for (const std::string& path : paths) EXPECT_NE(root->findPath(path), nullptr) << path;
  // The fruits wait where the game sends them back, and the tools too.
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(root->findPath(numbered("milkShake/f", k))->position(), eating::kFruitHomes[k]);
  }
  // The nodes count from 1 and the table from 0: t = 0 compares "potato/tool1" with kToolHomes[0],
  // t = 2 compares "potato/tool3" with kToolHomes[2].
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(root->findPath(numbered("potato/tool", t + 1))->position(), eating::kToolHomes[t]);
  }
}

TEST(EatingContent, EachTimelineHasTheAnimationsTheGamePlays) {
  GameStage game;
  struct Case {
    const char* file;
    std::vector<std::string> animations;
    // The timeline must be at least this long, so that a frame the tests sample by number lies
    // within it; 0 asks nothing of the length.
    int minLength;
  };
  const Case cases[] = {
      {"eating.csb",
       {"ani0", "seatBeltCmes", "seatBeltGoes", "tableComes", "glassesCome", "milkShakeComes",
        "milkShakeGoes", "itemsCome", "potatocomes", "spoon1Blinks", "spoonPoursSooger",
        "bottleBlinks", "milkInFieder", "spoon2Blinks", "spoontakesChips", "spoon2Ready"},
       eating::kChipsSpoonRestFrame},
      {"eatingBaby1.csb", {"weeping", "eating", "laughing"}, 0},
      {"eatingBaby2.csb", {"weeping", "eating", "laughing"}, 0},
      {"hand.csb", {"handAnim"}, 0},
      {"popup1.csb", {"anim1", "itemAnim", "anim2"}, 0},
      {"popup2.csb", {"anim1", "itemAnim", "anim2"}, 0},
      {"milkShake.csb",
       {"shake0", "shake1", "glassComes0", "glassComes1", "pourShake0", "pourShake1"},
       0},
      {"potato.csb", {"tool1Working", "tool2Working", "tool3Working"}, eating::kPotatoDoneFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto timeline = stage::loadTimeline(c.file);
    // ASSERT leaves the whole test, so the cases after a file that fails to load are not checked;
    // a missing animation, by contrast, lets the loop go on.
    ASSERT_NE(timeline, nullptr);
    for (const std::string& name : c.animations) EXPECT_TRUE(timeline->hasAnimation(name)) << name;
    EXPECT_GE(timeline->length(), c.minLength);
  }
}

// The main timeline keeps running (looping blinks) while the game moves, shows and shrinks the
// feeding items by hand, so it must leave those alone; and the frames the game pauses it at must
// show the kitchen as the tasks before have left it.
TEST(EatingContent, TheMainTimelineAgreesWithWhatTheTasksDid) {
  GameStage game;
  auto timeline = stage::loadTimeline("eating.csb");
  ASSERT_NE(timeline, nullptr);
  const stage::TimelineDef& def = timeline->definition();
  using P = stage::TrackProperty;
  // Each entry bars one property of one node, not the whole node. The timeline may not move spoon2
  // but may scale it, and may not move feeder1 but may fade it; both of those tracks are sampled
  // further down. A property newly driven by hand in the game belongs in this set.
  const std::set<std::pair<std::string, P>> handled = {{"spoon2", P::Position},
                                                       {"feeder1", P::Position},
                                                       {"feeder2", P::Position},
                                                       {"cookie0", P::Position},
                                                       {"cookie0", P::Scale},
                                                       {"cookie1", P::Position},
                                                       {"cookie1", P::Scale},
                                                       {"glass1Back", P::Position},
                                                       {"glass2Back", P::Position},
                                                       {"glass1Back", P::Visible},
                                                       {"glass2Back", P::Visible},
                                                       {"glass1Back/shake1", P::Scale},
                                                       {"glass2Back/shake2", P::Scale},
                                                       {"spoon2/1", P::Scale},
                                                       {"spoon2/2", P::Scale},
                                                       {"hand", P::Position},
                                                       {"hand", P::Rotation},
                                                       {"chips", P::Visible},
                                                       {"potato2", P::Visible},
                                                       {"glass1", P::Visible},
                                                       {"glass2", P::Visible},
                                                       {"seatBelt/leftPart", P::Picture},
                                                       {"seatBelt/rightPart", P::Picture}};
  for (const stage::TrackDef& track : def.tracks) {
    EXPECT_EQ(handled.count({track.node, track.property}), 0u) << track.node;
    // With a start position of 0, rfind can match only at the beginning, so a result of 0 means
    // the name starts with "milkShake/". The node "milkShake" itself has no slash and passes,
    // which lets this timeline slide the whole blender, as the position check below needs.
    EXPECT_NE(track.node.rfind("milkShake/", 0), 0u) << track.node;  // the blender's own file
  }
  // Sugar: the potato board has gone down.
  EXPECT_EQ(valueAt(def, "potato", P::Position, eating::kSugarRestFrame)[1], eating::kPotatoGone.y);
  // The chips spoon picked up: both bottles drunk, chips on the spoon, everything else away.
  const int spoon = eating::kChipsSpoonRestFrame;
  // Drunk milk is a node squashed to a hundredth of its height, not a hidden one, so the y scale
  // is what is compared.
  EXPECT_FLOAT_EQ(valueAt(def, "feeder1/milk1", P::Scale, spoon)[1], 0.01f);
  EXPECT_FLOAT_EQ(valueAt(def, "feeder2/milk2", P::Scale, spoon)[1], 0.01f);
  EXPECT_EQ(valueAt(def, "spoon2/1", P::Visible, spoon)[0], 1.0f);
  EXPECT_EQ(valueAt(def, "spoon2/2", P::Visible, spoon)[0], 1.0f);
  EXPECT_FLOAT_EQ(valueAt(def, "spoon2", P::Scale, spoon)[0], 1.0f);
  EXPECT_EQ(valueAt(def, "potato", P::Position, spoon)[1], eating::kPotatoGone.y);
  // The stage is 960 by 640, so an x of 960 or more puts the blender's position at or past the
  // right edge, and a y of 640 or more puts the seat belt's at or past the top. Any place beyond
  // will do, hence the inequalities.
  EXPECT_GE(valueAt(def, "milkShake", P::Position, spoon)[0], 960.0f);
  EXPECT_GE(valueAt(def, "seatBelt", P::Position, spoon)[1], 640.0f);
  EXPECT_FLOAT_EQ(valueAt(def, "feeder1", P::Opacity, spoon)[0], 255.0f);
}

// Each tool's animation starts where the tool was carried to, and the tools rest at home
// otherwise; the frame the potato stops on shows the chips.
TEST(EatingContent, ThePotatoToolsWorkWhereTheyAreCarried) {
  GameStage game;
  auto timeline = stage::loadTimeline("potato.csb");
  ASSERT_NE(timeline, nullptr);
  const stage::TimelineDef& def = timeline->definition();
  for (int t = 0; t < 3; ++t) {
    SCOPED_TRACE(t);
    const std::string tool = numbered("tool", t + 1);
    // The working animation's name is built from the node's, so "tool1" goes with "tool1Working";
    // its start frame is needed below, hence the ASSERT.
    const stage::AnimationDef* work = def.findAnimation(tool + "Working");
    ASSERT_NE(work, nullptr);
    // Samples this tool's position track and drops the third float, leaving a point that can be
    // compared with the layout tables.
    const auto at = [&](int frame) {
      const auto v = valueAt(def, tool, stage::TrackProperty::Position, frame);
      return stage::Vec2{v[0], v[1]};
    };
    EXPECT_EQ(at(0), eating::kToolHomes[t]);
    // The game carries the tool to its work point and the animation then takes over. If the first
    // frame held any other point, the tool would jump at the handover.
    EXPECT_EQ(at(work->start), eating::kToolWorkPoints[t]);
    EXPECT_EQ(at(eating::kPotatoDoneFrame), eating::kToolHomes[t]);
  }
  EXPECT_EQ(pictureAt(def, "potato", eating::kPotatoDoneFrame), "eating/potato/chips.png");
}

// Eating's build takes the capture frame over from the spa's: the same hidden picture over the
// middle of the scene file's tree, one layer above the tree's own z-order 0.
TEST(EatingBuild, MakesTheHiddenCaptureFrameAsTheSpaDoes) {
  struct Case {
    const char* activity;
    std::shared_ptr<stage::Scene> (*create)();
  };
  const Case cases[] = {{"eating", createSceneWithLayer<GamePlaySceneEating>},
                        {"spa", createSceneWithLayer<GamePlaySceneSpa>}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.activity);
    GameStage game;
    auto scene = c.create();
    game.stage().run(scene);
    game.stage().advance(2.0);  // entered and settled: nothing shows it
    auto* layer = static_cast<ActivityFrame*>(scene->children().front().get());
    const stage::Node* frame = layer->captureFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->picture(), "captureFrame.png");
    EXPECT_EQ(frame->position(), stage::Vec2(480, 320));
    EXPECT_EQ(frame->localZOrder(), 5);
    EXPECT_FALSE(frame->isVisible());
    // A child of the scene file's root, which is the layer's child at z-order 0.
    ASSERT_NE(frame->parent(), nullptr);
    EXPECT_EQ(frame->parent()->parent(), layer);
    EXPECT_EQ(frame->parent()->localZOrder(), 0);
  }
}

TEST(GlideHome, APieceFliesHomeThenWaitsAgain) {
  GameStage game;
  auto scene = stage::Scene::create();
  // The scene owns the piece and the raw pointer only borrows it, so the local scene pointer must
  // live as long as the piece is used.
  stage::Node* piece = scene->add(stage::Node::create());
  piece->setPosition(100, 100);
  game.stage().run(scene);
  // A counter rather than a flag, so that the final check for 1 also catches a callback that runs
  // twice.
  int arrived = 0;
  glideHome(piece, {400, 100}, 0.3, [&] { ++arrived; });
  game.stage().advance(0.2);
  EXPECT_EQ(arrived, 0);
  // After 0.2 s of a 0.3 s glide the piece must be strictly between 100 and 400. The bounds are
  // loose on purpose: an even speed would give 300, but the test does not depend on the easing.
  EXPECT_GT(piece->position().x, 100.0f);
  EXPECT_LT(piece->position().x, 400.0f);
  // This makes 0.4 s in all, 0.1 s past the end of the glide, so the piece must have stopped
  // exactly at home without overshooting, and the callback must have run.
  game.stage().advance(0.2);
  EXPECT_EQ(arrived, 1);
  EXPECT_EQ(piece->position(), stage::Vec2(400, 100));
}
