// The sound toggle and the music rules.
#include <gtest/gtest.h>

#include "ads/load_ad.h"
#include "game_fixture.h"
#include "settings/settings_keys.h"
#include "stage/backend/recording_audio_backend.h"
#include "stage/menu.h"

namespace {
// Adds nothing but a type name, so the tests drive the sound button and music calls it inherits.
class Plain : public loadAd {
 public:
  std::string typeName() const override { return "Plain"; }
};
}  // namespace

TEST(Music, ToggleFlipsTheMusicOnlyWhileTheGateIsOpen) {
  struct Case {
    bool gateOpen;
    bool musicOnBefore;
    bool musicOnAfter;
    std::string picture;
  };
  // The picture follows the stored state, so with the gate closed both stay as they were: on keeps
  // soundOn.png, off keeps soundOff.png.
  for (const Case& c :
       {Case{true, true, false, "soundOff.png"}, Case{true, false, true, "soundOn.png"},
        Case{false, true, true, "soundOn.png"}, Case{false, false, false, "soundOff.png"}}) {
    SCOPED_TRACE(std::to_string(c.gateOpen) + std::to_string(c.musicOnBefore));
    GameStage game;
    // Must come before the layer is made, because building the layer already applies the volume
    // from this setting.
    keys::write(stage::settings(), keys::soundState, c.musicOnBefore);
    auto scene = stage::Scene::create();
    auto layer = stage::Node::make<Plain>();
    Plain* p = layer.get();
    scene->addChild(layer);
    p->addSoundButton(681.88f, 596.19f, p);
    game.stage().run(scene);
    if (!c.gateOpen) p->disableSceneTouch();
    // Drops the volume lines logged during setup, so the count below is the tap's alone.
    game.clear();
    game.stage().tap({681.88f, 596.19f});
    EXPECT_EQ(stage::settings().getBool("soundState"), c.musicOnAfter);
    EXPECT_EQ(p->soundItem()->picture(), c.picture);
    EXPECT_EQ(game.lines("music volume").size(), c.gateOpen ? 1u : 0u);
    // The press animation runs either way: 0.8 at 0.2 s, back to 1 at 0.4 s.
    game.stage().advance(0.15);
    // A steady shrink from 1 to 0.8 over 0.2 s would stand at 0.85 here.
    EXPECT_LT(p->soundItem()->scale(), 0.9f);
    // Brings the total to 0.55 s, past the animation's end at 0.4 s.
    game.stage().advance(0.4);
    EXPECT_FLOAT_EQ(p->soundItem()->scale(), 1.0f);
  }
}

TEST(Music, EffectsPlayAtFullGainWithMusicOff) {
  GameStage game;
  keys::write(stage::settings(), keys::soundState, false);
  auto layer = stage::Node::make<Plain>();
  // Both sound states of a scene (its own and the one its animations own) apply the volume.
  EXPECT_EQ(game.lines("music volume"),
            (std::vector<std::string>{"music volume 0", "music volume 0"}));
  layer->playEffect("sounds/selection.mp3");
  // Stops the test here if nothing was recorded, since back() on an empty list is undefined.
  ASSERT_FALSE(game.stage().audio().calls().empty());
  EXPECT_NE(game.stage().audio().calls().back().find("gain=1"), std::string::npos);
  // With music off, the music is neither stopped nor started.
  game.clear();
  layer->stopbackGroundMusic();
  layer->playbackGroundMusic("sounds/bg.mp3");
  EXPECT_TRUE(game.journal().empty());
}

TEST(Music, ShowAndHideDoNothingWithoutAButton) {
  GameStage game;
  auto layer = stage::Node::make<Plain>();
  // No button exists yet, so these two calls pass simply by returning without a crash.
  layer->showSoundBtn();
  layer->hideSoundBtn();
  layer->addSoundButton(10, 10, layer.get());
  layer->hideSoundBtn();
  // Hiding acts on the item's parent, so visibility is read there.
  EXPECT_FALSE(layer->soundItem()->parent()->isVisible());
}
