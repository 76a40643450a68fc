// Timed beats: each wait counts from the beat before, a step's leftover time passes on to the next
// beat, so a long chain keeps to its beats whether it is stepped frame by frame or all at once.
#include "shared/beats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "stage/actions.h"
#include "stage/backend/headless_stage.h"
#include "stage/engine.h"
#include "stage/node.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"

namespace {

struct Staged {
  stage::HeadlessStage stage;
  stage::Node* node = nullptr;
  Staged() {
    auto scene = stage::Scene::create();
    node = scene->add(stage::Node::create());
    stage.run(scene);
  }
};

}  // namespace

TEST(Beats, EachWaitCountsFromTheBeatBefore) {
  Staged s;
  std::vector<std::string> log;
  s.node->runAction(beats({{0.3, [&] { log.push_back("a"); }},
                           {4.33, [&] { log.push_back("b"); }},
                           {0.83, [&] { log.push_back("c"); }}}));
  stage::runner().step(0.299);
  EXPECT_TRUE(log.empty());
  stage::runner().step(0.002);
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  stage::runner().step(4.328);  // 4.629 s in: b is due at 4.63
  EXPECT_EQ(log.size(), 1u);
  stage::runner().step(0.002);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  stage::runner().step(0.827);  // 5.458 s in: c is due at 5.46
  EXPECT_EQ(log.size(), 2u);
  stage::runner().step(10.0);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(s.node->runningActionCount(), 0u);
}

// Forty beats 0.2755 s apart: beat n is due 8.265·n frames in, and comes in the frame that
// reaches it. A chain that dropped the rest of each step would come a frame later each beat.
TEST(Beats, FrameStepsAndOneLongStepKeepToTheSameBeats) {
  constexpr int kBeats = 40;
  constexpr double kWait = 0.2755;
  const auto chain = [&](std::vector<int>& firedAt, const int& frame) {
    std::vector<Beat> list;
    for (int n = 0; n < kBeats; ++n)
      list.push_back({kWait, [&firedAt, &frame] { firedAt.push_back(frame); }});
    return beats(list);
  };

  Staged framed;
  std::vector<int> firedAt;
  int frame = 0;
  framed.node->runAction(chain(firedAt, frame));
  while (frame < 400) {
    ++frame;
    stage::runner().step(1.0 / 30);
  }
  ASSERT_EQ(firedAt.size(), static_cast<size_t>(kBeats));
  for (int n = 1; n <= kBeats; ++n) {
    EXPECT_EQ(firedAt[n - 1], static_cast<int>(std::ceil(kWait * 30 * n))) << "beat " << n;
  }

  Staged once;
  std::vector<int> allAt;
  const int oneStep = 1;
  once.node->runAction(chain(allAt, oneStep));
  stage::runner().step(kWait * kBeats + 0.01);
  EXPECT_EQ(allAt, std::vector<int>(kBeats, 1));
}

// A lead action runs first; a wait of 0 runs its cue in the same moment as the beat before.
TEST(Beats, ALeadRunsFirstAndAZeroWaitFollowsAtOnce) {
  Staged s;
  std::vector<std::string> log;
  s.node->runAction(
      beats(stage::moveTo(1.0, {100, 0}),
            {{0, [&] { log.push_back("a@" + std::to_string(int(s.node->positionX()))); }},
             {0, [&] { log.push_back("b"); }},
             {0.5, [&] { log.push_back("c"); }}}));
  stage::runner().step(0.999);
  EXPECT_TRUE(log.empty());
  EXPECT_LT(s.node->positionX(), 100.0f);
  stage::runner().step(0.002);
  EXPECT_EQ(log, (std::vector<std::string>{"a@100", "b"}));
  stage::runner().step(0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"a@100", "b", "c"}));
}
