// Shared scene services that need no content: banner scaling, the interstitial request, the touch
// gate and the geometry helpers.
#include <gtest/gtest.h>

#include "ads/load_ad.h"
#include "ads/load_banner.h"
#include "game_fixture.h"
#include "settings/settings_keys.h"
#include "stage/sprite.h"
#include "support/test_support.h"

namespace {

// The smallest concrete loadAd. Its typeName appears in the journal as "scene Plain", which the
// scene change test searches for.
class Plain : public loadAd {
 public:
  std::string typeName() const override { return "Plain"; }
};

struct BannerCase {
  const char* name;
  bool scaleY, bannerAllowed;
  int adData;
  float windowHeight;
  std::vector<std::string> sent;
  // One minus the banner's share of the window height: 64 of 640 gives 0.9, and so does 128 of
  // 1280.
  float expectedScaleY;
  bool anchorMoved;
};

}  // namespace

TEST(Banner, SetSceneScaleFollowsTheBannerKeys) {
  const std::string showAd = "{\"calling_method_name\":\"showAd\"}";
  const std::string load =
      "{\"calling_method_name\":\"loadAdMobBanner\",\"calling_method_params\":{\"bundleid\":"
      "\"loadADMob\"}}";
  // With scaleY set, the height decides and bannerAllowed makes no difference; without it,
  // bannerAllowed alone decides whether a banner is requested. The limit is a quarter of the
  // window: 160 of 640 is still accepted, 161 is not.
  const std::vector<BannerCase> cases = {
      {"height known", true, false, 64, 640, {showAd}, 0.9f, true},
      {"height known on a taller screen", true, true, 128, 1280, {showAd}, 0.9f, true},
      {"height known, zero banner", true, false, 0, 640, {showAd}, 1.0f, true},
      {"may ask for a banner", false, true, 64, 640, {load}, 1.0f, false},
      {"neither", false, false, 64, 640, {}, 1.0f, false},
      {"a banner of a quarter of the screen", true, false, 160, 640, {showAd}, 0.75f, true},
      // Heights from the Java side that would squeeze the scene away or mirror it: no banner.
      {"a banner taller than a quarter", true, true, 161, 640, {}, 1.0f, false},
      {"a banner as tall as the screen", true, true, 640, 640, {}, 1.0f, false},
      {"a banner taller than the screen", true, false, 1280, 640, {}, 1.0f, false},
      {"a negative banner", true, false, -64, 640, {}, 1.0f, false},
  };
  for (const BannerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new stage for each case, because sent() and the log lines are compared as whole lists and
    // must not carry over.
    GameStage game;
    stage::runner().setWindowSize({960, c.windowHeight});
    stage::SettingsStore& store = stage::settings();
    // The keys have to be stored before setSceneScale runs, since its choice depends on them.
    keys::write(store, keys::scaleY, c.scaleY);
    keys::write(store, keys::bannerAllowed, c.bannerAllowed);
    keys::write(store, keys::adData, c.adData);
    auto layer = stage::Node::make<Plain>();
    layer->setSceneScale(layer.get());
    EXPECT_EQ(game.sent(), c.sent);
    EXPECT_FLOAT_EQ(layer->scaleY(), c.expectedScaleY);
    EXPECT_FLOAT_EQ(layer->scaleX(), 1.0f);
    EXPECT_EQ(layer->anchorPoint() == stage::Vec2(0, 0), c.anchorMoved);
    // The anchor at (0, 0) keeps the bottom edge in place. Scaled by 0.9 about its centre, a layer
    // 640 high would have its bottom edge at 32.
    EXPECT_NEAR(layer->worldBoundingBox().minY(), 0.0f, 1e-3);  // squeezed towards the bottom
    // Refused means that a height was known but nothing was sent. The "neither" case sends nothing
    // too, but has scaleY false and so logs no line.
    const bool refused = c.scaleY && c.sent.empty();
    EXPECT_EQ(game.lines("log banner: ").size(), refused ? 1u : 0u);
    layer->setSceneScale(layer.get());  // the main menu's poll asks again: no second line
    EXPECT_EQ(game.lines("log banner: ").size(), refused ? 1u : 0u);
  }
}

TEST(Interstitial, LoadInterAdSendsOneRequest) {
  GameStage game;
  auto layer = stage::Node::make<Plain>();
  layer->loadInterAd(layer.get(), nullptr);
  EXPECT_EQ(game.sent(),
            (std::vector<std::string>{
                "{\"calling_method_name\":\"loadAdMobInterstitial\",\"calling_method_params\":"
                "{\"bundleid\":\"loadADMob\"}}"}));
}

TEST(TouchGate, OpenOnAFreshInstallAndReopenedByEveryNewScene) {
  GameStage game;
  EXPECT_TRUE(keys::read(stage::settings(), keys::touchState));  // nothing stored yet
  auto a = stage::Node::make<Plain>();
  a->disableSceneTouch();
  EXPECT_FALSE(a->isSceneTouchEnable());
  // The gate is shared by the scenes rather than held in each layer: making b changes what a
  // reports.
  auto b = stage::Node::make<Plain>();  // constructing any scene opens the gate again
  EXPECT_TRUE(a->isSceneTouchEnable());
}

TEST(TouchGate, ASceneChangeLeavesTheExitPanelsFlagsBehind) {
  GameStage game;
  stage::SettingsStore& store = stage::settings();
  // Both flags start as true, so the false values read at the end must come from a write made
  // since.
  keys::write(store, keys::touchStateParentScene, true);
  keys::write(store, keys::statusExit, true);
  auto scene = stage::Scene::create();
  scene->addChild(stage::Node::make<Plain>());
  game.stage().run(scene);
  game.clear();
  auto next = stage::Scene::create();
  next->addChild(stage::Node::make<Plain>());
  // The cast relies on the Plain added above being the scene's first child. The change is started
  // from the layer that is being left.
  static_cast<Plain*>(scene->children().front().get())->runScene(next);
  game.stage().advance(0.1);
  const std::vector<std::string>& journal = game.journal();
  const auto entered = std::find(journal.begin(), journal.end(), "scene Plain");
  ASSERT_NE(entered, journal.end());
  // The search ends at the new scene's entry, so a reset written after it does not count.
  // std::find returns `entered` when it finds nothing.
  EXPECT_NE(std::find(journal.begin(), entered, "setting touchStateParentScene=false"), entered);
  EXPECT_NE(std::find(journal.begin(), entered, "setting statusExit=false"), entered);
  EXPECT_FALSE(keys::read(store, keys::touchStateParentScene));
  EXPECT_FALSE(keys::read(store, keys::statusExit));
}

TEST(Geometry, QuadrantsAndAngles) {
  GameStage game;
  auto layer = stage::Node::make<Plain>();
  struct Q {
    stage::Vec2 a, b;
    int q;
  };
  // The number tells where a lies as seen from b: 1 below left, 2 below right, 3 above right, 4
  // above left. Sharing an x or a y gives 0.
  for (const Q& c : {Q{{0, 0}, {1, 1}, 1}, Q{{2, 0}, {1, 1}, 2}, Q{{2, 2}, {1, 1}, 3},
                     Q{{0, 2}, {1, 1}, 4}, Q{{1, 1}, {1, 5}, 0}, Q{{3, 5}, {1, 5}, 0}}) {
    EXPECT_EQ(layer->getQuardent(c.a, c.b), c.q);
  }
  struct A {
    stage::Vec2 p;
    float angle;
  };
  // The points lie around (480, 320), the middle of the design area. Angles are not brought into
  // one turn: up and left by 100 gives 405, down and right by 100 gives -135. A point straight
  // below or straight to the left gives 0.
  for (const A& c : {A{{580, 420}, 315}, A{{380, 420}, 405}, A{{380, 220}, 135},
                     A{{580, 220}, -135}, A{{480, 100}, 0}, A{{100, 320}, 0}}) {
    EXPECT_NEAR(layer->getAngle(c.p), c.angle, 1e-3) << c.p.x << "," << c.p.y;
  }
}

TEST(RandomPoint, FindsOpaquePixelsAndGivesUpOnAClearPicture) {
  testing_support::TempDir dir;
  // Colours are written as red, green, blue, alpha from the high byte down, so this picture is
  // fully transparent and the next is opaque red.
  dir.writePng("clear.png", 40, 40, 0x00000000u);
  dir.writePng("solid.png", 40, 40, 0xff0000ffu);
  GameStage game(dir.path());
  auto layer = stage::Node::make<Plain>();
  auto clear = stage::Sprite::create("clear.png");
  clear->setPosition(100, 100);
  auto solid = stage::Sprite::create("solid.png");
  solid->setPosition(300, 300);
  const stage::Vec2 p = layer->randomPoint(solid.get());
  // The point is random, so its properties are checked rather than its place: inside the box
  // 280..320 on both axes, and on an opaque pixel.
  EXPECT_TRUE(solid->boundingBox().containsPoint(p));
  EXPECT_FALSE(layer->isPixelTransparentAtLocation(p, solid.get()));
  // No opaque pixel at all: after the retry limit, the centre of the box.
  EXPECT_EQ(layer->randomPoint(clear.get()), stage::Vec2(100, 100));
}
