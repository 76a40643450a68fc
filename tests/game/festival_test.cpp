// What the festival needs of its content beyond names, which no trace shows directly: the frames
// its timelines are paused on must show the pieces still, and the dress-up panel, whose buttons
// and grid are hit-tested in its own space, must rest at the layer's origin while it is used.
#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"
#include "scenes/activities/festival/festival_layout.h"
#include "stage/scene_file.h"
#include "stage/timeline.h"

namespace {

struct LoadedFile {
  std::shared_ptr<stage::Node> root;
  stage::Timeline* timeline = nullptr;
  explicit LoadedFile(const std::string& file) : root(stage::loadSceneFile(file)) {
    if (root) timeline = stage::runTimeline(root.get(), stage::loadTimeline(file));
  }
  stage::Node* node(const std::string& path) const { return root->findPath(path); }
};

// The frame an animation of `file` starts or ends on.
int frameOf(const stage::Timeline& timeline, const std::string& animation, bool end) {
  const stage::AnimationDef* a = timeline.definition().findAnimation(animation);
  EXPECT_NE(a, nullptr) << animation;
  return a ? (end ? a->end : a->start) : 0;
}

}  // namespace

TEST(FestivalContent, APickedStickRestsStillAndUpright) {
  GameStage game;
  LoadedFile festival("festival.csb");
  ASSERT_TRUE(festival.root && festival.timeline);
  for (int i = 0; i < festival::kSticks; ++i) {
    SCOPED_TRACE(i);
    festival.timeline->gotoFrameAndPause(festival::stickRestFrame(i));
    const stage::Node* stick = festival.node(numbered("stick", i));
    ASSERT_NE(stick, nullptr);
    EXPECT_FLOAT_EQ(stick->rotation(), 0);
    EXPECT_FLOAT_EQ(stick->scale(), 1);
    // The rest frame lies in the stick's own wobble, which has stopped there.
    EXPECT_EQ(frameOf(*festival.timeline, numbered("stickAnim", i), false),
              festival::stickRestFrame(i));
  }
}

TEST(FestivalContent, APickedFlagLeavesTheOthersAtRest) {
  GameStage game;
  LoadedFile festival("festival.csb");
  ASSERT_TRUE(festival.root && festival.timeline);
  festival.timeline->gotoFrameAndPause(festival::kFlagsRestFrame);
  for (int k = 0; k < festival::kFlags; ++k) {
    const stage::Node* flag = festival.node(numbered("gridF", k));
    ASSERT_NE(flag, nullptr);
    EXPECT_FLOAT_EQ(flag->scale(), 1) << k;
    EXPECT_EQ(flag->position(), festival::kGridFlagHome[static_cast<size_t>(k)]) << k;
  }
}

TEST(FestivalContent, TheCategoryButtonsRestOnFrameTen) {
  GameStage game;
  LoadedFile dressUp("festivalDressup.csb");
  ASSERT_TRUE(dressUp.root && dressUp.timeline);
  dressUp.timeline->gotoFrameAndPause(festival::kButtonsRestFrame);
  for (int c = 0; c < festival::kCategories; ++c) {
    const stage::Node* button = dressUp.node(numbered("btn", c));
    ASSERT_NE(button, nullptr);
    EXPECT_FLOAT_EQ(button->scale(), 1) << c;
  }
}

TEST(FestivalContent, TheDressUpPanelRestsAtTheOriginWhileItIsUsed) {
  GameStage game;
  LoadedFile festival("festival.csb");
  ASSERT_TRUE(festival.root && festival.timeline);
  const stage::Timeline& t = *festival.timeline;
  // From the panel's arrival (the dress-up starts 2 s after "dressUpComes" begins) to the babies'
  // last line-up, whichever animation the root shows.
  const int from = frameOf(t, "dressUpComes", true);
  const int to = frameOf(t, "kidsComeBack", false);
  for (int frame = from; frame <= to; frame += 10) {
    festival.timeline->gotoFrameAndPause(frame);
    EXPECT_EQ(festival.node("dressUp")->position(), stage::Vec2(0, 0)) << frame;
  }
}
