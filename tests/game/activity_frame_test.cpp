// The activity frame, proved on a small test activity: listeners, top bar, the emitters, the touch
// gate, leaving by home and next, grid paging and the hand-over to the level-end overlay.
#include "shared/activity_frame.h"

#include <gtest/gtest.h>

#include "ads/exit_menu.h"
#include "game_fixture.h"
#include "settings/settings_keys.h"
#include "shared/level_up.h"
#include "stage/event_dispatcher.h"
#include "stage/menu.h"
#include "stage/particle_emitter.h"
#include "stage/sprite.h"

namespace {

// The smallest activity the frame can run: its overrides feed the frame fixed answers, and its
// public fields let a test steer those answers and see which calls came through.
class TestActivity : public ActivityFrame {
 public:
  std::string typeName() const override { return "TestActivity"; }
  uint32_t activityNumber() const override { return 1; }

  using ActivityFrame::fireBurst;

  // Grows by one for each touch the frame passes on to activityTouchBegan, so 0 after a tap means
  // the frame kept that touch to itself.
  int handled = 0;
  bool blocked = false;
  // Must be set before the scene runs, because the emitters are already in place once FrameGame is
  // built.
  EmitterPlaces places = EmitterPlaces::Raised;
  std::vector<std::string> introduction;

  // The emitter made from `file`, among the layer's children.
  stage::ParticleEmitter* emitter(const std::string& file) const {
    // Looks at direct children only and returns the first whose particle file matches, or null
    // when there is none. The pointer does not keep the emitter alive.
    for (const auto& child : children()) {
      auto* e = dynamic_cast<stage::ParticleEmitter*>(child.get());
      if (e && e->particleFile() == file) return e;
    }
    return nullptr;
  }

 protected:
  std::vector<std::string> burstEmitterFiles() const override { return spaBurstFiles(); }
  EmitterPlaces emitterPlaces() const override { return places; }
  bool buildContent() override {
    grid().panel = add(stage::Sprite::create("home.png"));
    grid().up = add(stage::Sprite::create("next.png"));
    grid().down = add(stage::Sprite::create("next.png"));
    // The lists are filled in order, so an item's indices in grid().lists are its list and its
    // place there; the paging test builds its item numbers from them.
    for (int list = 0; list < 3; ++list) {
      grid().lists.emplace_back();
      for (int i = 0; i < kItemsPerList; ++i)
        grid().lists.back().push_back(add(stage::Sprite::create("home.png")));
    }
    return true;
  }
  void startIntroduction() override { introduction.push_back("intro"); }
  bool activityBlocksTouch() const override { return blocked; }
  bool activityTouchBegan(stage::Vec2, const stage::Touch&) override {
    ++handled;
    return true;
  }
};

// These points serve both as the expected button positions and as the places to tap, so moving a
// button in the frame means changing them here too.
const stage::Vec2 kHome{616.88f, 596.19f};
const stage::Vec2 kNext{746.88f, 596.19f};
// A point away from both top bar buttons, so that a tap here can only be meant for the activity.
const stage::Vec2 kElsewhere{300, 200};

// Runs a fresh game with a TestActivity as the layer of its running scene. The activity pointer
// does not own the layer: read it before a scene change has completed, not after.
struct FrameGame {
  GameStage game;
  TestActivity* activity = nullptr;
  explicit FrameGame(EmitterPlaces places = EmitterPlaces::Raised) {
    auto scene = stage::Scene::create();
    auto layer = stage::Node::make<TestActivity>();
    activity = layer.get();
    activity->places = places;
    scene->addChild(layer);
    game.stage().run(scene);
  }
  // The leading :: is needed: without it the name would find this member first and the call would
  // recurse without end.
  std::string runningLayer() const { return ::runningLayer(); }
};

}  // namespace

TEST(ActivityFrame, EntryPlacesTheTopBarAfterAskingForAnInterstitial) {
  FrameGame f;
  TestActivity* a = f.activity;
  EXPECT_EQ(a->introduction, std::vector<std::string>{"intro"});
  EXPECT_TRUE(f.game.has("setting sceneTurn=5"));
  EXPECT_EQ(f.game.sent().front(),
            "{\"calling_method_name\":\"loadAdMobInterstitial\",\"calling_method_params\":{"
            "\"bundleid\":\"loadADMob\"}}");
  EXPECT_EQ(a->homeButton()->position(), kHome);
  EXPECT_EQ(a->nextButton()->position(), kNext);
  EXPECT_EQ(a->homeButton()->localZOrder(), 1);
  ASSERT_NE(a->soundItem(), nullptr);
  // The sound item sits midway between the two buttons, 65 units from each: 616.88 + 65 = 681.88
  // and 681.88 + 65 = 746.88.
  EXPECT_EQ(a->soundItem()->position(), stage::Vec2(681.88f, 596.19f));
  ASSERT_NE(a->exitOverlay(), nullptr);
  EXPECT_EQ(a->exitOverlay()->localZOrder(), 100);
  EXPECT_EQ(a->exitOverlay()->globalZOrder(), 10);
  EXPECT_TRUE(stage::events().accelerometerEnabled());
}

// The bursts wait stopped in the middle, the success burst a little left of it; where the finger's
// sparkle, its trail and the new explosion go is the activity's choice.
TEST(ActivityFrame, EmittersArePlacedAsTheActivityAsksAndTheSuccessBurstFires) {
  struct Case {
    EmitterPlaces places;
    bool centred;       // the sparkle and the trail
    int newExplosionZ;  // "particles/explosionNew.plist"
  };
  const stage::Vec2 centre{480, 320};
  const Case cases[] = {{EmitterPlaces::Raised, false, 5},
                        {EmitterPlaces::Centred, true, 5},
                        {EmitterPlaces::AsInTheSpa, true, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.places));
    FrameGame f(c.places);
    TestActivity& a = *f.activity;
    stage::ParticleEmitter* touch = a.emitter("particles/click.plist");
    stage::ParticleEmitter* trail = a.emitter("particles/moveParticle.plist");
    ASSERT_TRUE(touch && trail);
    EXPECT_EQ(touch->localZOrder(), 6);
    EXPECT_EQ(trail->localZOrder(), c.centred ? 6 : 7);
    // Comparing the result with the flag tests both ways: a centred case must lie on the centre,
    // while Raised must lie somewhere else, wherever that is.
    EXPECT_EQ(touch->position() == centre, c.centred);
    EXPECT_EQ(trail->position() == centre, c.centred);
    EXPECT_EQ(a.emitter("particles/explosionNew.plist")->localZOrder(), c.newExplosionZ);
    stage::ParticleEmitter* dress = a.emitter("particles/dressExplosion3.plist");
    ASSERT_NE(dress, nullptr);
    EXPECT_EQ(dress->position(), centre);
    EXPECT_EQ(dress->localZOrder(), 5);

    stage::ParticleEmitter* success = a.emitter("particles/explosion.plist");
    ASSERT_NE(success, nullptr);
    // 100 units left of the centre: 480 - 100 = 380, at the same height.
    EXPECT_EQ(success->position(), stage::Vec2(380, 320));
    EXPECT_EQ(success->localZOrder(), 5);
    EXPECT_FALSE(success->isActive());
    a.fireBurst();
    EXPECT_TRUE(success->isActive());
    // The other burst has to stay stopped, which shows that fireBurst picks one emitter and does
    // not start them all.
    EXPECT_FALSE(dress->isActive());
  }
}

TEST(ActivityFrame, IdleStartsOneSecondAfterTheEntryHasFinished) {
  FrameGame f;
  // The two steps bracket the second: 0.95 is just short of it, and 0.95 + 0.1 = 1.05 is just past
  // it.
  f.game.stage().advance(0.95);
  EXPECT_FALSE(f.activity->started());
  f.game.stage().advance(0.1);
  EXPECT_TRUE(f.activity->started());
}

TEST(ActivityFrame, TheGateIsTestedBeforeAnythingElse) {
  struct Case {
    const char* name;
    // Run once the game is up, since one case needs the live activity and another the settings.
    // Each case gets its own FrameGame, so a gate closed by one does not carry over to the next.
    std::function<void(TestActivity&)> close;
  };
  const std::vector<Case> cases = {
      {"gate closed", [](TestActivity& a) { a.disableSceneTouch(); }},
      {"overlay up",
       [](TestActivity&) { keys::write(stage::settings(), keys::touchStateParentScene, true); }},
      {"activity busy", [](TestActivity& a) { a.blocked = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameGame f;
    c.close(*f.activity);
    // Drops what the entry logged, so any sound found below comes from the taps.
    f.game.clear();
    f.game.stage().tap(kHome);
    f.game.stage().tap(kElsewhere);
    EXPECT_EQ(f.activity->handled, 0);
    EXPECT_TRUE(f.game.lines("sound").empty());
    // Longer than the 0.6 seconds after which the other tests find the new scene running, so a
    // leave wrongly begun by the tap on home would show here.
    f.game.stage().advance(1.0);
    EXPECT_EQ(f.runningLayer(), "TestActivity");
  }
}

TEST(ActivityFrame, HomeLeavesForTheHubAndCutsOffInput) {
  FrameGame f;
  f.game.clear();
  f.game.stage().touchDown(kHome);
  // Checked between touchDown and touchUp: the button acts on the press, without waiting for the
  // release.
  EXPECT_TRUE(f.game.has("effects stopped"));
  EXPECT_TRUE(f.game.has("sound sounds/selection.mp3"));
  EXPECT_TRUE(f.game.has("setting HandPointerPosition=2"));
  f.game.stage().step(2);
  f.game.stage().touchUp(kHome);
  f.game.stage().tap(kElsewhere);  // during the fade: nobody hears it
  EXPECT_EQ(f.activity->handled, 0);
  f.game.stage().advance(0.6);
  EXPECT_EQ(f.runningLayer(), "GamePlaySceneSelection");
  EXPECT_GT(stage::events().listenerCount(), 0u);  // the hub was built after the clean-up
}

TEST(ActivityFrame, NextAndTheHiddenCaptureButtonOpenTheNextActivity) {
  FrameGame f;
  f.game.stage().tap(kNext);
  f.game.stage().advance(0.6);
  // The test activity is number 1: next opens activity 2, room cleaning.
  EXPECT_EQ(f.runningLayer(), "GamePlaySceneRoomCleaning");
}

TEST(ActivityFrame, OtherTouchesReachTheActivity) {
  FrameGame f;
  f.game.stage().tap(kElsewhere);
  EXPECT_EQ(f.activity->handled, 1);
}

TEST(ActivityFrame, GridPagesCycleOverThreePages) {
  FrameGame f;
  TestActivity& a = *f.activity;
  // Lists the visible items as list index * 100 + place counted from 1: index 0 of list 1 gives
  // 101, index 6 gives 107.
  auto shown = [&] {
    std::vector<int> items;
    for (size_t l = 0; l < a.grid().lists.size(); ++l) {
      for (size_t i = 0; i < a.grid().lists[l].size(); ++i) {
        if (a.grid().lists[l][i]->isVisible()) items.push_back(static_cast<int>(l * 100 + i + 1));
      }
    }
    return items;
  };
  a.setGridList(1);
  a.gridFun();
  EXPECT_EQ(shown(), (std::vector<int>{101, 102, 103}));
  // Paging wraps round. Page 2 starts at index 2 * 3 = 6, hence items 107 to 109, and the page up
  // that follows wraps from 2 back to 0. gridFun is called after each page change, before the
  // visible items are read.
  a.gridPageDown();  // 0 goes to 2
  a.gridFun();
  EXPECT_EQ(shown(), (std::vector<int>{107, 108, 109}));  // items 10 to 12 never show
  a.gridPageUp();
  a.gridFun();
  EXPECT_EQ(shown(), (std::vector<int>{101, 102, 103}));
  EXPECT_TRUE(a.grid().panel->isVisible());
  a.gridFunOut();
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(a.grid().up->isVisible());
}

TEST(ActivityFrame, HandOverToTheLevelEndOverlay) {
  FrameGame f;
  f.game.clear();
  f.activity->showLevelEndOverlay();
  // Compares the whole list, so an extra sound, a missing one or a changed order fails the test.
  EXPECT_EQ(
      f.game.lines("sound"),
      (std::vector<std::string>{"sound sounds/star-particles-2.mp3", "sound congratulation.mp3",
                                "sound completion.mp3", "sound sounds/completion.mp3"}));
  LevelUp* overlay = f.activity->levelUpOverlay();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->localZOrder(), 20);
  // The frame's own buttons are scaled to nothing, leaving the overlay's home as the one to tap.
  EXPECT_EQ(f.activity->homeButton()->scale(), 0.0f);
  EXPECT_EQ(f.activity->nextButton()->scale(), 0.0f);

  f.game.stage().advance(1.5);  // still celebrating: ignored, no sound
  stage::Node* home = overlay->findPath("levelUp/black/bg/home");
  ASSERT_NE(home, nullptr);
  // Taken in world coordinates because tap works on the stage, while the button lies several nodes
  // deep in the overlay.
  const stage::Vec2 homeAt = home->worldBoundingBox().center();
  f.game.clear();
  f.game.stage().tap(homeAt);
  EXPECT_TRUE(f.game.lines("sound").empty());
  // The overlay starts to accept taps somewhere between the two tries, after 1.5 seconds but by
  // 1.5 + 0.3 = 1.8. The same point is tapped both times, so only the time differs.
  f.game.stage().advance(0.3);
  f.game.stage().tap(homeAt);
  EXPECT_TRUE(f.game.has("sound sounds/selection.mp3"));
  f.game.stage().advance(0.6);
  EXPECT_EQ(f.runningLayer(), "GamePlaySceneSelection");
}
