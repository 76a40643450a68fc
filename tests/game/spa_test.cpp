// The spa's rub counters and thresholds. The scenarios play the rubbing through the scene; these
// check the table itself, case by case.
#include <gtest/gtest.h>

#include <string>

#include "scenes/activities/spa/spa_rub.h"

namespace {

using spa::RubTool;

// Counts moves from the counters the chain before the task leaves until the task is done.
int movesToFinish(RubTool tool, int32_t rubLevel, int32_t foamLevel) {
  const spa::RubRule& rule = spa::rubRule(tool);
  for (int moves = 1; moves <= 1000; ++moves) {
    if (spa::countRubMove(rule, rubLevel, foamLevel)) return moves;
  }
  return -1;
}

struct Case {
  const char* name;
  RubTool tool;
  int32_t rubLevel, foamLevel;  // at the start of the task
  int moves;
  int32_t rubAtDone, foamAtDone;
  const char* sound;
};

// The tissue starts from the scene's first values (and from the powder chain for later babies);
// the sponge from the tissue's chain, the shower from the sponge's end and chain, the towel from
// the shower's end.
const Case kCases[] = {
    {"tissue", RubTool::Tissue, 255, 0, 156, 0, 255, "1st scene/rubbing_soap.mp3"},
    {"sponge", RubTool::Sponge, 255, 0, 201, 255, 255, "soaprub.mp3"},
    {"shower", RubTool::Shower, 0, 255, 156, 255, 0, "shower.mp3"},
    {"towel", RubTool::Towel, 255, 0, 156, 0, 0, "towel.mp3"},
};

}  // namespace

TEST(SpaRub, EachTaskIsDoneAfterItsCountOfMoves) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(movesToFinish(c.tool, c.rubLevel, c.foamLevel), c.moves);
    EXPECT_EQ(std::string(spa::rubRule(c.tool).sound), c.sound);
  }
}

TEST(SpaRub, TheEndSetsTheCountersToTheirFinalValues) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int32_t rub = c.rubLevel;
    int32_t foam = c.foamLevel;
    const spa::RubRule& rule = spa::rubRule(c.tool);
    int moves = 1;
    while (!spa::countRubMove(rule, rub, foam)) ASSERT_LE(++moves, 1000) << "the task never ends";
    spa::finishRub(rule, rub, foam);
    EXPECT_EQ(rub, c.rubAtDone);
    EXPECT_EQ(foam, c.foamAtDone);
  }
}

TEST(SpaRub, ACountInterruptedGoesOnWhereItStopped) {
  int32_t rub = 255;
  int32_t foam = 0;
  const spa::RubRule& tissue = spa::rubRule(RubTool::Tissue);
  for (int i = 0; i < 120; ++i) ASSERT_FALSE(spa::countRubMove(tissue, rub, foam));
  EXPECT_EQ(rub, 135);
  EXPECT_EQ(foam, 120);
  EXPECT_EQ(movesToFinish(RubTool::Tissue, rub, foam), 36);
}

TEST(SpaRub, TheRewardsAtTheEnd) {
  EXPECT_TRUE(spa::rubRule(RubTool::Tissue).completionSound);
  EXPECT_FALSE(spa::rubRule(RubTool::Tissue).expressionLine);
  EXPECT_TRUE(spa::rubRule(RubTool::Sponge).completionSound);
  EXPECT_TRUE(spa::rubRule(RubTool::Sponge).expressionLine);
  for (RubTool tool : {RubTool::Shower, RubTool::Towel}) {
    EXPECT_FALSE(spa::rubRule(tool).completionSound);
    EXPECT_TRUE(spa::rubRule(tool).expressionLine);
  }
}

TEST(SpaRub, ACounterShowsItsLowEightBitsAsAnOpacity) {
  EXPECT_EQ(spa::counterOpacity(0), 0);
  EXPECT_EQ(spa::counterOpacity(99), 99);
  EXPECT_EQ(spa::counterOpacity(255), 255);
  EXPECT_EQ(spa::counterOpacity(256), 0);
  EXPECT_EQ(spa::counterOpacity(-1), 255);
}
