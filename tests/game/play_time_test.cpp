// Play time round after round: the loop is played once for every letter, so the quiz's pictures
// are checked for all 26 (and for what each round leaves to the next), and the loop shows it can
// go on without end. The scenarios look at single rounds in detail.
#include "scenes/activities/play_time/play_time.h"

#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"
#include "shared/scene_table.h"
#include "stage/particle_emitter.h"
#include "stage/sprite.h"

namespace {

class PlayTimeGame {
 public:
  PlayTimeGame() {
    game.stage().run(createActivityScene(5));
    game.stage().advance(1.0);
    layer = dynamic_cast<GamePlayScenePlayTime*>(game.stage().scene()->children().front().get());
  }

  stage::Vec2 centreOf(const std::string& path) {
    stage::Node* node = game.stage().find(path);
    EXPECT_NE(node, nullptr) << path;
    return node ? node->worldBoundingBox().center() : stage::Vec2{};
  }
  void tap(const std::string& path) { game.stage().tap(centreOf(path)); }
  std::string picture(const std::string& path) {
    auto* sprite = dynamic_cast<stage::Sprite*>(game.stage().find(path));
    return sprite ? sprite->picture() : "";
  }

  void playPuzzle(int p) {
    tap("puzzleBox");
    game.stage().advance(1.1);
    tap("puzzleSelect/" + std::to_string(p));
    game.stage().advance(2.4);
    const char* targets[] = {"placed", "placed1_", "placed2_"};
    for (int r = 0; r < 3; ++r) {
      for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        game.stage().touchDown(centreOf("puzzleMaking/piece" + std::to_string(r + 1) + "_" + n));
        game.stage().touchMove(centreOf("puzzleMaking/" + std::string(targets[r]) + n));
        game.stage().touchUp(centreOf("puzzleMaking/" + std::string(targets[r]) + n));
        game.stage().advance(0.7);
      }
    }
    game.stage().advance(1.6);
  }

  void chooseLetter(int k) {
    tap("abcBox");
    game.stage().advance(1.1);
    tap("abc/" + std::to_string(k + 1));
    game.stage().advance(2.4);
  }

  void finishQuizAndColour() {
    tap("imgSelect/1");
    game.stage().advance(3.4);
    tap("imgSelect/crossBtn");
    game.stage().advance(2.3);
    tap("coloring/btn0");
    tap("coloring/btn0");  // the grid is open: the brush is not handed out yet
    game.stage().tap(centreOf("coloring/grid") + stage::Vec2{-141, 0});  // the first slot
    game.stage().advance(0.5);
    game.stage().touchDown(centreOf("coloring/btn0"));
    for (int i = 0; i < 201; ++i)
      game.stage().touchMove(centreOf("coloring/sketch") + stage::Vec2{float(i % 2), 0});
    game.stage().touchUp(centreOf("coloring/sketch"));
    game.stage().advance(0.5);
    tap("coloring/btn1");
    game.stage().tap(centreOf("coloring/grid") + stage::Vec2{-141, 0});
    game.stage().advance(0.5);
    tap("coloring/btn2");
    game.stage().tap(centreOf("coloring/grid") + stage::Vec2{-141, 0});
    game.stage().advance(1.5);
    tap("coloring/cross");
    game.stage().advance(1.1);
  }

  GameStage game;
  GamePlayScenePlayTime* layer = nullptr;
};

}  // namespace

TEST(PlayTime, EveryLetterRoundAfterRound) {
  PlayTimeGame g;
  ASSERT_NE(g.layer, nullptr);
  for (int k = 0; k < 26; ++k) {
    SCOPED_TRACE("letter " + std::to_string(k + 1));
    ASSERT_TRUE(g.layer->isPuzzleBoxReady());
    g.playPuzzle(k % 4);
    for (int r = 0; r < 3; ++r) {
      for (int i = 0; i < 4; ++i) ASSERT_TRUE(g.layer->isPieceDone(r, i));
    }
    ASSERT_TRUE(g.layer->isAbcBoxReady());
    g.chooseLetter(k);
    EXPECT_EQ(g.layer->letter(), k);
    // Picture 1 is the letter's; pictures 2 to 9 show the letters B to I, but the chosen one's
    // gives its place to the zebra; every other keeps its own, whatever earlier rounds chose.
    EXPECT_EQ(g.picture("imgSelect/1"), "playTime/Abc/2/" + std::to_string(k + 1) + ".png");
    for (int j = 1; j <= 8; ++j) {
      const int shown = j == k ? 26 : j + 1;
      EXPECT_EQ(g.picture("imgSelect/" + std::to_string(j + 1)),
                "playTime/Abc/2/" + std::to_string(shown) + ".png")
          << "picture " << j + 1;
    }
    EXPECT_EQ(g.picture("coloring/sketch"),
              "playTime/Abc/3/ClipArt/" + std::to_string(k + 1) + ".png");
    // The quiz panel says which letter it asks for: its pictures show only their words.
    EXPECT_EQ(g.picture("imgSelect/letter"), "playTime/Abc/1/" + std::to_string(k + 1) + ".png");
    g.game.clear();
    g.finishQuizAndColour();
    EXPECT_TRUE(g.game.has("sound 5th scene/" + std::to_string(k + 1) + ".mp3"));
    EXPECT_TRUE(g.game.has("sound expression/amazing.mp3"));
    // Reset: nothing of the round stays but the pictures.
    EXPECT_EQ(g.layer->colourCount(), 0);
    EXPECT_FALSE(g.layer->isAbcBoxReady());
    for (int r = 0; r < 3; ++r) {
      for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(g.layer->isPieceDone(r, i));
        EXPECT_FALSE(g.layer->isPieceReady(r, i));
      }
    }
  }
}

// A tap that starts a step but picks nothing up still ends for the scene, so the finger's
// sparkle stops when the finger lifts.
TEST(PlayTime, TheSparkleStopsWhenATapEnds) {
  PlayTimeGame g;
  stage::ParticleEmitter* sparkle = nullptr;
  for (const auto& child : g.layer->children()) {
    auto* emitter = dynamic_cast<stage::ParticleEmitter*>(child.get());
    if (emitter && emitter->particleFile() == "particles/click.plist") sparkle = emitter;
  }
  ASSERT_NE(sparkle, nullptr);
  g.game.stage().touchDown(g.centreOf("puzzleBox"));
  EXPECT_TRUE(sparkle->isActive());
  g.game.stage().touchUp(g.centreOf("puzzleBox"));
  EXPECT_FALSE(sparkle->isActive());
  EXPECT_FALSE(g.layer->isPuzzleBoxReady());
  // A tap where nothing answers, too.
  g.game.stage().tap({900, 300});
  EXPECT_FALSE(sparkle->isActive());
}
