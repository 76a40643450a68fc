// The GLES2 renderer on Mesa's software GL through an EGL pbuffer: small stages checked pixel by
// pixel, against the software rasterizer's picture of the same frame, and across a lost context.
#include "gles2_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "egl_offscreen.h"
#include "offscreen.h"
#include "picture_compare.h"
#include "stage/backend/headless_stage.h"
#include "stage/engine.h"
#include "stage/particle_emitter.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"
#include "stage/sprite.h"
#include "stage/texture_cache.h"
#include "support/color_near.h"
#include "support/test_support.h"

namespace {

using stage::Color4B;
using stage::Vec2;

constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};

using testing_support::near;

// Each test gets its own temporary assets, headless stage, pbuffer and renderer. Members are
// destroyed in reverse order of declaration, so gles_ goes while egl_ still holds the context, and
// assets_ goes last. Keep that order when adding members.
class GlesRenderTest : public ::testing::Test {
 protected:
  // The pictures are written before the stage is made with their directory as its asset root.
  // Colours are packed as red, green, blue, alpha from the high byte down: 0x203060ff is checked
  // below as {0x20, 0x30, 0x60, 255}.
  GlesRenderTest() {
    assets_.writePng("red.png", 40, 40, 0xff0000ffu);
    assets_.writePng("green.png", 40, 40, 0x00ff00ffu);
    assets_.writePng("bar.png", 80, 20, 0x0000ffffu);
    assets_.writePng("white.png", 40, 40, 0xffffffffu);
    assets_.writePng("backdrop.png", 960, 640, 0x203060ffu);
    assets_.writePng("other.png", 960, 640, 0x0000ffffu);
    // Pictures of more than one colour, which are uploaded (one of a single colour is a fill).
    assets_.writeSpeckledPng("redPicture.png", 40, 40, 0xff0000ffu);
    assets_.writeSpeckledPng("greenPicture.png", 40, 40, 0x00ff00ffu);
    assets_.writeSpeckledPng("barPicture.png", 80, 20, 0x0000ffffu);
    assets_.writeSpeckledPng("whitePicture.png", 40, 40, 0xffffffffu);
    // With speed 0 the dots pile up on one spot, and additive blending makes that spot bright.
    assets_.writeText("dots.plist", R"({"format": "nursery-particles", "version": 1,
      "maxParticles": 20, "rate": 100, "life": 5, "speed": 0, "startSize": 30,
      "startColor": [255, 255, 255, 255], "endColor": [255, 255, 255, 255],
      "blend": "additive"})");
    assets_.writeText("soft.plist", R"({"format": "nursery-particles", "version": 1,
      "maxParticles": 30, "rate": 60, "life": 5, "speed": 40, "startSize": 24,
      "startColor": [255, 200, 0, 160], "endColor": [255, 200, 0, 160], "blend": "normal"})");
    stage::HeadlessOptions options;
    options.assetRoot = assets_.path();
    options.frameInterval = 1.0 / 60.0;
    stage_ = std::make_unique<stage::HeadlessStage>(std::move(options));
    scene_ = stage::Scene::create();
    stage_->run(scene_);
    egl_ = std::make_unique<stage::gles2::EglOffscreen>(960, 640);
  }

  // GoogleTest's ASSERT macros can't be used in a constructor, so the surface made there is
  // checked here. A failure here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(egl_->ok()) << "no EGL pbuffer context (Mesa's libegl-mesa0 and libgl1-mesa-dri)";
    ASSERT_TRUE(gles_.contextCreated());
    gles_.setViewport(960, 640);
  }

  // Without a parent the sprite goes straight into the scene. The returned pointer is for further
  // setup, such as rotation or global z.
  stage::Sprite* addSprite(const std::string& picture, Vec2 at, stage::Node* parent = nullptr) {
    auto sprite = stage::Sprite::create(picture);
    sprite->setPosition(at);
    return (parent ? parent : scene_.get())->add(sprite);
  }

  // Keeps the captured picture in frame_, which at() reads, so call this before at().
  stage::Image draw() {
    gles_.draw(stage::runner());
    frame_ = egl_->capture();
    return frame_;
  }
  // Draws the runner's current state without stepping the stage, so the picture shows the same
  // frame as a neighbouring draw(). It leaves frame_ alone: at() still reads the GLES picture
  // afterwards.
  stage::Image drawWithSoftware() {
    stage::soft::OffscreenRenderer software(960, 640);
    software.draw(stage::runner());
    return software.capture();
  }
  // Design y points up while picture rows run down: y 500 is row 140. y must be above 0, since 0
  // would give row 640, one past the last.
  Color4B at(float x, float y) const {
    return frame_.pixel(static_cast<int>(x), static_cast<int>(640.0f - y));
  }

  // Everything the renderer does at once: a backdrop, a cascaded opacity, a tint, a turned and a
  // mirrored picture, global z, a hidden subtree, additive and normal particles; fills and
  // pictures.
  void buildBusyStage() {
    // Returns void because ASSERT_NE needs it; if that check fails, only this helper is left and
    // the calling test goes on.
    addSprite("backdrop.png", {480, 320});
    auto parent = stage::Node::create();
    parent->setOpacity(128);
    addSprite("redPicture.png", {100, 100}, scene_->add(parent));
    addSprite("whitePicture.png", {300, 100})->setColor({0, 200, 0});
    addSprite("white.png", {300, 200})->setColor({0, 200, 0});
    stage::Sprite* bar = addSprite("barPicture.png", {480, 320});
    bar->setAnchorPoint({0.0f, 0.5f});
    bar->setRotation(30);
    stage::Sprite* mirrored = addSprite("barPicture.png", {600, 500});
    // Covers a negative scale and a flip on the same sprite; the 80 × 20 bar becomes 120 × 40.
    mirrored->setScale(-1.5f, 2.0f);
    mirrored->setFlippedX(true);
    // Added before the red sprite at the same place, so tree order alone would hide it; global z 1
    // has to lift it on top.
    addSprite("greenPicture.png", {700, 120})->setGlobalZOrder(1);
    addSprite("red.png", {700, 120});
    auto hidden = stage::Node::create();
    hidden->setVisible(false);
    addSprite("green.png", {200, 500}, scene_->add(hidden));
    for (const char* file : {"dots.plist", "soft.plist"}) {
      auto emitter = stage::ParticleEmitter::create(file);
      ASSERT_NE(emitter, nullptr);
      // The first letter of the file name picks the place: dots at x 820, soft at x 380.
      emitter->setPosition({file[0] == 'd' ? 820.0f : 380.0f, 420.0f});
      scene_->add(emitter);
    }
    // At 1/60 s a step this is a third of a second, enough at 100 a second for the dots to reach
    // their limit of 20.
    stage_->step(20);
  }

  testing_support::TempDir assets_;
  std::unique_ptr<stage::HeadlessStage> stage_;
  std::shared_ptr<stage::Scene> scene_;
  std::unique_ptr<stage::gles2::EglOffscreen> egl_;
  stage::gles2::Renderer gles_;
  stage::Image frame_;
};

// Depth and stencil may exceed the numbers here, because EGL treats requested sizes as minimums.
TEST_F(GlesRenderTest, TheContextHasTheLaunchsSurfaceBits) {
  const stage::gles2::SurfaceBits bits = egl_->chosen();
  EXPECT_EQ(bits.red, 8);
  EXPECT_EQ(bits.green, 8);
  EXPECT_EQ(bits.blue, 8);
  EXPECT_EQ(bits.alpha, 8);
  EXPECT_GE(bits.depth, 24);
  EXPECT_GE(bits.stencil, 8);
}

TEST_F(GlesRenderTest, SpritesLandWhereTheSoftwareRasterizerPutsThem) {
  addSprite("red.png", {100, 500});  // x 80..120, y 480..520
  stage::Sprite* bar = addSprite("bar.png", {480, 320});
  bar->setAnchorPoint({0.0f, 0.5f});
  // Turned about its left end, the 80 × 20 bar covers x 470..490 and y 240..320. The checks at
  // (540, 320) and (480, 380) would find blue if it were unturned or turned the other way.
  bar->setRotation(90);  // clockwise on screen: the bar hangs down
  draw();
  EXPECT_TRUE(near(at(100, 500), kRed));
  EXPECT_TRUE(near(at(81, 481), kRed));
  EXPECT_TRUE(near(at(78, 500), kBlack));
  EXPECT_TRUE(near(at(100, 100), kBlack)) << "design y points up";
  EXPECT_TRUE(near(at(480, 260), kBlue));
  EXPECT_TRUE(near(at(540, 320), kBlack));
  EXPECT_TRUE(near(at(480, 380), kBlack));
}

TEST_F(GlesRenderTest, ABusyStageMatchesTheSoftwarePicture) {
  buildBusyStage();
  const stage::Image software = drawWithSoftware();
  const stage::Image gles = draw();
  const gles2_test::Difference d = gles2_test::compare(gles, software, 24);
  // Up to 3071 pixels, just under half a percent, may differ by more than 24, which leaves room
  // for turned edges and particles.
  EXPECT_LT(d.pixels, 960 * 640 / 200)
      << "largest difference " << d.largest << " first at " << d.firstX << "," << d.firstY;
  EXPECT_TRUE(
      near(at(100, 100), {static_cast<uint8_t>((255 + 0x20) / 2), 0x30 / 2, 0x60 / 2, 255}, 4))
      << "half red over the backdrop";
  EXPECT_TRUE(near(at(300, 100), {0, 200, 0, 255}));
  EXPECT_TRUE(near(at(300, 200), {0, 200, 0, 255})) << "a tinted fill";
  EXPECT_TRUE(near(at(700, 120), {0, 255, 0, 255})) << "global z on top of tree order";
  EXPECT_TRUE(near(at(200, 500), {0x20, 0x30, 0x60, 255})) << "hidden subtree";
  EXPECT_GT(at(820, 420).r, 200) << "additive dots";
}

TEST_F(GlesRenderTest, TheFadeDarkensTheOldSceneThenShowsTheNewOne) {
  addSprite("backdrop.png", {480, 320});
  auto next = stage::Scene::create();
  auto other = stage::Sprite::create("other.png");
  other->setPosition({480, 320});
  next->addChild(other);
  stage_->run(next);
  stage_->step();
  // Stops a quarter of the way through, while the old scene is still the one under the fade. The
  // 1e-9 absorbs rounding in the summed frame times.
  ASSERT_TRUE(testing_support::stepUntil(
      [this] { stage_->step(); },
      [] { return stage::runner().transitionProgress() >= 0.25 - 1e-9; }, 60));
  const uint8_t dark = stage::runner().fadeOpacity();
  ASSERT_GT(dark, 100);
  draw();
  // A black overlay of opacity `dark` leaves (255 - dark) / 255 of each channel: at 128, 0x60 (96)
  // becomes 47.
  const auto darkened = [dark](int channel) {
    return static_cast<uint8_t>(channel * (255 - dark) / 255);
  };
  EXPECT_TRUE(near(at(480, 320), {darkened(0x20), darkened(0x30), darkened(0x60), 255}));
  // Flat full-screen colours have no edges to resample, so not a single pixel may be off by more
  // than 3.
  gles2_test::Difference d = gles2_test::compare(frame_, drawWithSoftware(), 3);
  EXPECT_EQ(d.pixels, 0) << "largest " << d.largest;
  stage_->advance(0.5);
  ASSERT_FALSE(stage::runner().inTransition());
  draw();
  EXPECT_TRUE(near(at(480, 320), kBlue));
}

TEST_F(GlesRenderTest, QuadsSharingATextureAreOneDrawCallAndPicturesAreUploadedOnce) {
  for (int i = 0; i < 50; ++i) addSprite("redPicture.png", {20.0f + 18.0f * i, 300});
  draw();
  EXPECT_EQ(gles_.lastFrame().quads, 50);
  EXPECT_EQ(gles_.lastFrame().batches, 1);
  EXPECT_EQ(gles_.lastFrame().uploads, 1);
  draw();
  EXPECT_EQ(gles_.lastFrame().uploads, 0) << "kept in the texture's slot";

  // Interleaved pictures break the batch each time: the draw order is kept.
  scene_->removeAllChildren();
  // Even places are green and odd ones red, so neighbours never share a texture and each quad
  // needs its own batch.
  for (int i = 0; i < 10; ++i) {
    addSprite(i % 2 ? "redPicture.png" : "greenPicture.png", {40.0f + 80.0f * i, 300});
  }
  addSprite("redPicture.png", {40, 500})->setScale(0.0f);  // flat: not sent
  addSprite("redPicture.png", {-100, 500});                // off the output: not sent
  draw();
  EXPECT_EQ(gles_.lastFrame().quads, 10);
  EXPECT_EQ(gles_.lastFrame().batches, 10);
  // Only the green picture is new; the red one is still in its slot from the first part.
  EXPECT_EQ(gles_.lastFrame().uploads, 1);
  EXPECT_TRUE(near(at(40, 300), {0, 255, 0, 255}));
  EXPECT_TRUE(near(at(120, 300), kRed));

  // Pictures of one colour are fills, all of one texture: one call, nothing uploaded.
  scene_->removeAllChildren();
  for (int i = 0; i < 10; ++i) addSprite(i % 2 ? "red.png" : "green.png", {40.0f + 80.0f * i, 300});
  draw();
  EXPECT_EQ(gles_.lastFrame().quads, 10);
  EXPECT_EQ(gles_.lastFrame().batches, 1);
  EXPECT_EQ(gles_.lastFrame().uploads, 0);
  EXPECT_TRUE(near(at(40, 300), {0, 255, 0, 255}));
  EXPECT_TRUE(near(at(120, 300), kRed));
}

TEST_F(GlesRenderTest, ALostContextIsRebuiltAndDrawsTheSamePicture) {
  buildBusyStage();
  const stage::Image before = draw();
  const int uploads = gles_.uploadsInContext();
  // The four speckled pictures on the busy stage each need an upload.
  ASSERT_GT(uploads, 3);

  // The surface goes away with its context; the renderer must not touch the dead names.
  gles_.contextLost();
  EXPECT_FALSE(gles_.hasContext());
  egl_.reset();
  gles_.draw(stage::runner());  // no context: nothing happens
  EXPECT_EQ(gles_.lastFrame().quads, 0);

  egl_ = std::make_unique<stage::gles2::EglOffscreen>(960, 640);
  ASSERT_TRUE(egl_->ok());
  // The viewport isn't set again: the renderer has to keep it across contexts for the pictures to
  // match.
  ASSERT_TRUE(gles_.contextCreated());
  const stage::Image after = draw();
  EXPECT_EQ(gles_.uploadsInContext(), uploads) << "every picture uploaded again, once";
  // Tolerance 0 works because the stage wasn't stepped in between and the same renderer drew both
  // pictures.
  const gles2_test::Difference d = gles2_test::compare(before, after, 0);
  EXPECT_EQ(d.pixels, 0) << "first difference at " << d.firstX << "," << d.firstY;

  // Pictures dropped by the cache between scenes free their GL textures in the live context.
  stage::textures().removeAll();
  scene_->removeAllChildren();
  addSprite("green.png", {100, 100});
  draw();
  EXPECT_TRUE(near(at(100, 100), {0, 255, 0, 255}));
}

TEST_F(GlesRenderTest, TheSoftwareRasterizerAndTheGlesRendererTakeTurnsWithATexture) {
  addSprite("redPicture.png", {100, 100});
  draw();
  drawWithSoftware();  // replaces the upload, deleting the GL texture while the context is current
  draw();
  // Without the software draw in between this would be 0, as for any picture kept in its slot.
  EXPECT_EQ(gles_.lastFrame().uploads, 1);
  EXPECT_TRUE(near(at(100, 100), kRed));
}

TEST_F(GlesRenderTest, TheViewportStretchesTheDesignArea) {
  // Half the design width and twice its height, so x is scaled by 0.5 and y by 2.
  egl_ = std::make_unique<stage::gles2::EglOffscreen>(480, 1280);
  ASSERT_TRUE(egl_->ok());
  // The renderer's GL names belong to the replaced context, so it has to drop them and start again
  // in the new one.
  gles_.contextLost();
  ASSERT_TRUE(gles_.contextCreated());
  gles_.setViewport(480, 1280);
  addSprite("red.png", {100, 500});
  gles_.draw(stage::runner());
  frame_ = egl_->capture();
  // at() assumes a height of 640, so the row is worked out here: design y 500 is 1000 from the
  // bottom, row 280.
  EXPECT_TRUE(near(frame_.pixel(50, 1280 - 1000), kRed));
  EXPECT_TRUE(near(frame_.pixel(50 + 12, 1280 - 1000), kBlack)) << "x 80..120 → 40..60";
  // The last two checks straddle the top edge at 1040: 1038 is inside, 1042 outside.
  EXPECT_TRUE(near(frame_.pixel(50, 1280 - 1000 - 38), kRed)) << "y 480..520 → 960..1040";
  EXPECT_TRUE(near(frame_.pixel(50, 1280 - 1000 - 42), kBlack));
}

}  // namespace
