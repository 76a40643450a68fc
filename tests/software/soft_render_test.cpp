// The software rasterizer drawing small stages offscreen, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "offscreen.h"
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

// Packed as 0xRRGGBBAA, the order in which writePng takes the bytes apart: red from the top byte,
// alpha from the lowest. So 0xff0000ff is 255, 0, 0 at full opacity.
constexpr uint32_t kRed = 0xff0000ffu;
constexpr uint32_t kGreen = 0x00ff00ffu;
constexpr uint32_t kBlue = 0x0000ffffu;
constexpr uint32_t kWhite = 0xffffffffu;

// Holds a headless stage showing an empty scene, over a folder of single-colour pictures. A test
// adds sprites, draws into `frame_` and reads pixels back through at(). Tests that read the
// renderer's counters or need it to remember earlier frames keep an OffscreenRenderer of their
// own, because draw() makes a new one on each call.
class SoftRenderTest : public ::testing::Test {
 protected:
  // The pictures are written before the stage that takes the folder as its asset root. The
  // backdrop-sized ones are exactly 960 × 640, so centred at (480, 320) they fill the design area.
  SoftRenderTest() {
    assets_.writePng("red.png", 40, 40, kRed);
    assets_.writePng("green.png", 40, 40, kGreen);
    assets_.writePng("bar.png", 80, 20, kBlue);
    assets_.writePng("white.png", 40, 40, kWhite);
    assets_.writePng("backdrop.png", 960, 640, kRed);
    assets_.writePng("other.png", 960, 640, kBlue);
    stage::HeadlessOptions options;
    options.assetRoot = assets_.path();
    options.frameInterval = 1.0 / 60.0;
    stage_ = std::make_unique<stage::HeadlessStage>(std::move(options));
    scene_ = stage::Scene::create();
    stage_->run(scene_);
  }

  // Without a parent the sprite goes straight into the scene. The pointer handed back does not own
  // it: use it only while the sprite is still in the tree.
  stage::Sprite* addSprite(const std::string& picture, Vec2 at, stage::Node* parent = nullptr) {
    auto sprite = stage::Sprite::create(picture);
    sprite->setPosition(at);
    return (parent ? parent : scene_.get())->add(sprite);
  }

  // Writes `pixels` (w × h, RGBA) as the picture `name`: for pictures of more than one colour.
  void writePixels(const std::string& name, int w, int h, const std::vector<uint8_t>& pixels) {
    // libpng's simplified API wants the struct zeroed and the version set before anything else.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    // The row stride of 0 tells libpng that the rows are tightly packed. A failed assertion in a
    // helper returns from the helper alone: the test is marked as failed but runs on.
    ASSERT_TRUE(
        png_image_write_to_file(&image, assets_.file(name).c_str(), 0, pixels.data(), 0, nullptr));
  }

  // Draws the stage at width × height and keeps the picture.
  void draw(int width = 960, int height = 640) {
    // The renderer lives for this one frame, so the picture has to be captured before it goes out
    // of scope.
    stage::soft::OffscreenRenderer offscreen(width, height);
    offscreen.draw(stage::runner());
    frame_ = offscreen.capture();
  }

  // The drawn pixel at a design point (960 × 640 output: one pixel per unit, y up).
  Color4B at(float x, float y) const {
    // Rows count downwards from the top, so design y 500 is row 140. Keep y above 0 and at most
    // 640: y 0 would give row 640, one past the last. For any other output size read
    // `frame_.pixel` directly.
    return frame_.pixel(static_cast<int>(x), static_cast<int>(640.0f - y));
  }

  // Declared first and so destroyed last: the folder is still there while the stage and the scene
  // are taken down.
  testing_support::TempDir assets_;
  std::unique_ptr<stage::HeadlessStage> stage_;
  std::shared_ptr<stage::Scene> scene_;
  stage::Image frame_;
};

// What a pixel shows where nothing was drawn, unless a test sets another clear colour.
constexpr Color4B kBlack{0, 0, 0, 255};

using testing_support::near;

// The samples sit one unit inside the edges and two units outside them, so a sprite off by a few
// pixels fails while rounding at the very edge does not matter.
TEST_F(SoftRenderTest, SpriteCoversItsRectangleAndNothingElse) {
  addSprite("red.png", {100, 500});  // centred: x 80..120, y 480..520
  draw();
  EXPECT_TRUE(near(at(100, 500), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(81, 481), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(119, 519), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(78, 500), kBlack));
  EXPECT_TRUE(near(at(100, 522), kBlack));
  EXPECT_TRUE(near(at(100, 100), kBlack)) << "design y points up";
  EXPECT_TRUE(near(at(900, 600), kBlack));
}

TEST_F(SoftRenderTest, DesignAreaIsStretchedToTheOutput) {
  addSprite("red.png", {100, 500});
  draw(480, 1280);  // half as wide, twice as tall
  // Each axis has its own factor: x 480 / 960 = 0.5 and y 1280 / 640 = 2. The centre (100, 500)
  // lands at column 50, 1000 above the bottom edge.
  EXPECT_TRUE(near(frame_.pixel(50, 1280 - 1000), {255, 0, 0, 255}));
  EXPECT_TRUE(near(frame_.pixel(50 + 12, 1280 - 1000), kBlack)) << "x 80..120 → 40..60";
  // Height 1038 is just inside the stretched top edge at 1040, and 1042 in the last check is just
  // outside it.
  EXPECT_TRUE(near(frame_.pixel(50, 1280 - 1000 - 38), {255, 0, 0, 255}))
      << "y 480..520 → 960..1040";
  EXPECT_TRUE(near(frame_.pixel(50, 1280 - 1000 - 42), kBlack));
}

TEST_F(SoftRenderTest, RotationTurnsClockwiseAndNegativeScaleMirrors) {
  // An 80 × 20 bar hanging to the right of its pivot.
  stage::Sprite* bar = addSprite("bar.png", {480, 320});
  // The pivot is the middle of the left edge, so the bar spans x 480..560 and y 310..330 and any
  // turn swings it around (480, 320).
  bar->setAnchorPoint({0.0f, 0.5f});
  draw();
  EXPECT_TRUE(near(at(540, 320), {0, 0, 255, 255}));
  EXPECT_TRUE(near(at(480, 260), kBlack));

  // The bar now spans x 470..490 and y 240..320. The check at (480, 380) is the one that would
  // light up if the turn went the other way.
  bar->setRotation(90);  // clockwise on screen: the bar now hangs down
  draw();
  EXPECT_TRUE(near(at(540, 320), kBlack));
  EXPECT_TRUE(near(at(480, 260), {0, 0, 255, 255}));
  EXPECT_TRUE(near(at(480, 380), kBlack));

  bar->setRotation(0);
  // Mirrored about the pivot, the bar spans x 400..480 and y 300..340. The sample at y 338 is
  // covered only because the thickness doubled from 20 to 40.
  bar->setScale(-1.0f, 2.0f);  // to the left, twice as thick
  draw();
  EXPECT_TRUE(near(at(420, 320), {0, 0, 255, 255}));
  EXPECT_TRUE(near(at(420, 338), {0, 0, 255, 255}));
  EXPECT_TRUE(near(at(540, 320), kBlack));
}

// A large rotated and scaled picture must fill the canvas without holes, and its two colours may
// only mix along the line where they meet. Every pixel is looked at, since a few stray ones would
// slip past spot checks.
TEST_F(SoftRenderTest, BigTurnedPictureKeepsItsHalvesApart) {
  // 960 × 640: left half red, right half blue.
  std::vector<uint8_t> pixels(size_t{960} * 640 * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    // `i / 4` is the pixel's index and its remainder by 960 the column. Green is never written and
    // stays 0, which the classification below relies on.
    const bool right = (i / 4) % 960 >= 480;
    pixels[i] = right ? 0 : 255;
    pixels[i + 2] = right ? 255 : 0;
    pixels[i + 3] = 255;
  }
  writePixels("halves.png", 960, 640, pixels);
  stage::Sprite* halves = addSprite("halves.png", {480, 320});
  halves->setRotation(170);  // nearly upside down: blue on the left
  halves->setScale(1.5f);    // and covering the whole output
  draw();
  // The seam passes through the centre of the canvas, so each x is checked together with its
  // mirror image 960 - x. The closest pair, 460 and 500, stays 20 pixels clear of it.
  for (float x : {100.0f, 280.0f, 460.0f}) {
    EXPECT_TRUE(near(at(x, 320), {0, 0, 255, 255})) << "x " << x;
    EXPECT_TRUE(near(at(960 - x, 320), {255, 0, 0, 255})) << "x " << 960 - x;
  }
  int other = 0;  // stray colours: black gaps, pixels read from outside the picture
  int mixed = 0;  // red and blue blended where the halves meet
  for (int y = 0; y < 640; ++y) {
    for (int x = 0; x < 960; ++x) {
      const Color4B p = frame_.pixel(x, y);
      const bool pure = p.g == 0 && ((p.r == 255 && p.b == 0) || (p.r == 0 && p.b == 255));
      // A mix of the two colours keeps red + blue at 255, for example 100 + 155, give or take 2
      // for rounding. Black or any greenish pixel fails this and counts as `other`.
      const bool blend = p.g == 0 && std::abs(p.r + p.b - 255) <= 2;
      if (!pure) ++(blend ? mixed : other);
    }
  }
  EXPECT_EQ(other, 0);
  // Ten degrees from upright, the seam crosses all 640 rows, so the limit allows about three mixed
  // pixels a row.
  EXPECT_LE(mixed, 3 * 640) << "a seam a few pixels wide at most";
}

TEST_F(SoftRenderTest, OpacityCascadesAndTintMultiplies) {
  auto parent = stage::Node::create();
  // The sprite's own opacity is untouched; the dimming has to come down from its parent. Red at
  // 128 / 255 over black gives 128.
  parent->setOpacity(128);
  stage::Node* group = scene_->add(parent);
  addSprite("red.png", {100, 100}, group);
  stage::Sprite* tinted = addSprite("white.png", {300, 100});
  // The tint multiplies channel by channel: white's 255 × 200 / 255 is 200 in green, and 0 in the
  // other two.
  tinted->setColor({0, 200, 0});
  draw();
  EXPECT_TRUE(near(at(100, 100), {128, 0, 0, 255})) << "half red over black";
  EXPECT_TRUE(near(at(300, 100), {0, 200, 0, 255}));
}

// Two ways to be hidden: by the sprite's own flag, and by the flag of a parent whose child was
// never hidden itself.
TEST_F(SoftRenderTest, HiddenNodesAndTheirChildrenAreNotDrawn) {
  stage::Sprite* hidden = addSprite("red.png", {100, 100});
  hidden->setVisible(false);
  auto parent = stage::Node::create();
  parent->setVisible(false);
  stage::Node* group = scene_->add(parent);
  addSprite("green.png", {300, 100}, group);
  draw();
  EXPECT_TRUE(near(at(100, 100), kBlack));
  EXPECT_TRUE(near(at(300, 100), kBlack));
}

TEST_F(SoftRenderTest, GlobalZOrderDrawsOnTopOfTreeOrder) {
  stage::Sprite* green = addSprite("green.png", {100, 100});
  addSprite("red.png", {100, 100});  // later in the tree: on top
  draw();
  EXPECT_TRUE(near(at(100, 100), {255, 0, 0, 255}));

  // Green was added first and lies under red in tree order. Raising its global order alone,
  // without moving it in the tree, must bring it to the front.
  green->setGlobalZOrder(1);
  draw();
  EXPECT_TRUE(near(at(100, 100), {0, 255, 0, 255}));
}

TEST_F(SoftRenderTest, FadeGoesThroughBlackToTheNewScene) {
  addSprite("backdrop.png", {480, 320});
  draw();
  EXPECT_TRUE(near(at(480, 320), {255, 0, 0, 255}));

  auto next = stage::Scene::create();
  auto other = stage::Sprite::create("other.png");
  other->setPosition({480, 320});
  next->addChild(other);
  // Running a scene while another is showing starts the fade, so the old scene is still the one
  // drawn until the midpoint.
  stage_->run(next);  // a 0.5 s fade: 30 frames of 1/60 s
  stage_->step();
  const auto step = [this] { stage_->step(); };
  // The 1e-9 allows for progress summed from steps of 1/60 falling a hair short of the mark. The
  // limit of 60 steps is twice the length of the fade, so a stuck transition fails instead of
  // looping.
  ASSERT_TRUE(testing_support::stepUntil(
      step, [] { return stage::runner().transitionProgress() >= 0.25 - 1e-9; }, 60));
  // A quarter of the way through, the black cover is halfway to opaque, about 128. The bounds
  // leave room for the step on which the mark is passed, and the exact value is then used to
  // predict the pixel.
  const uint8_t dark = stage::runner().fadeOpacity();
  ASSERT_GT(dark, 100);
  ASSERT_LT(dark, 160);
  draw();
  // Black at opacity `dark` over full red leaves 255 - dark.
  EXPECT_TRUE(near(at(480, 320), {static_cast<uint8_t>(255 - dark), 0, 0, 255}))
      << "old scene, half dark";
  ASSERT_TRUE(testing_support::stepUntil(
      step, [] { return stage::runner().transitionProgress() >= 0.5 - 1e-9; }, 60));
  draw();
  EXPECT_TRUE(near(at(480, 320), kBlack, 2)) << "midpoint";
  EXPECT_TRUE(near(at(10, 630), kBlack, 2));
  // Only about a quarter of a second is left at the midpoint, so half a second surely ends the
  // fade.
  stage_->advance(0.5);
  ASSERT_FALSE(stage::runner().inTransition());
  draw();
  EXPECT_TRUE(near(at(480, 320), {0, 0, 255, 255}));
}

TEST_F(SoftRenderTest, ParticlesAreDrawnWhereTheEmitterIs) {
  // With speed 0 the particles stay where they are born, and a life of 5 seconds outlasts the
  // test's five frames, so the size of the spot depends on scale alone.
  assets_.writeText("dots.plist", R"({"format": "nursery-particles", "version": 1,
    "maxParticles": 20, "rate": 100, "life": 5, "speed": 0, "startSize": 30,
    "startColor": [255, 255, 255, 255], "endColor": [255, 255, 255, 255],
    "blend": "additive"})");
  auto emitter = stage::ParticleEmitter::create("dots.plist");
  ASSERT_NE(emitter, nullptr);
  emitter->setPosition({700, 200});
  auto* holder = scene_->add(stage::Node::create());
  holder->setScale(2.0f);  // particles scale with their emitter: 60 units across
  // The holder doubles the emitter's position too, and its offset undoes that: 2 × 700 - 700 = 700
  // and 2 × 200 - 200 = 200.
  holder->setPosition({-700, -200});
  holder->add(emitter);
  stage_->step(5);
  ASSERT_GT(emitter->particleCount(), 0u);
  draw();
  const Color4B centre = at(700, 200);
  EXPECT_GT(centre.r, 200);
  EXPECT_EQ(centre.r, centre.b) << "white";
  // Unscaled, a particle of size 30 reaches 15 units from its centre; doubled it reaches 30. So 20
  // must be lit, and 40 must not.
  EXPECT_GT(at(700 + 20, 200).r, 0) << "inside the doubled size";
  EXPECT_TRUE(near(at(700 + 40, 200), kBlack));
}

TEST_F(SoftRenderTest, TwoRenderersShareTexturesAndEitherMayGoFirst) {
  // Red with one black corner pixel: a picture of more than one colour is uploaded.
  std::vector<uint8_t> pixels(size_t{40} * 40 * 4, 0);
  // The loop stops one pixel early, leaving the last one zero; the next line makes it opaque,
  // hence a black corner.
  for (size_t i = 0; i + 4 < pixels.size(); i += 4) pixels[i] = pixels[i + 3] = 255;
  pixels[pixels.size() - 1] = 255;
  writePixels("mostlyRed.png", 40, 40, pixels);
  addSprite("mostlyRed.png", {100, 100});
  // Held by pointer so that it can be destroyed halfway through while the other renderer goes on.
  auto window = std::make_unique<stage::soft::OffscreenRenderer>(960, 640);
  stage::soft::OffscreenRenderer shots(960, 640);
  window->draw(stage::runner());
  shots.draw(stage::runner());  // takes over the texture's handle
  window->draw(stage::runner());
  // The other renderer took the handle in between, so this one had to upload the picture again to
  // draw it.
  EXPECT_EQ(window->renderer().lastFrame().uploads, 1);
  window.reset();
  shots.draw(stage::runner());
  EXPECT_TRUE(near(shots.capture().pixel(100, 540), {255, 0, 0, 255}));
  // The texture cache drops pictures between scenes; the renderer keeps working.
  stage::textures().removeAll();
  // The sprites go as well as the cache entries, so the next frame is drawn from a freshly loaded
  // picture after the old texture was dropped.
  scene_->removeAllChildren();
  addSprite("green.png", {100, 100});
  shots.draw(stage::runner());
  EXPECT_TRUE(near(shots.capture().pixel(100, 540), {0, 255, 0, 255}));
}

TEST_F(SoftRenderTest, PicturesOfOneColourAreFilledNotUploaded) {
  // Alpha 0x80 is 128, so the red beneath keeps about 255 - 128 = 127, within the tolerance of the
  // 128 expected below.
  assets_.writePng("dim.png", 960, 640, 0x00000080u);  // black at half opacity
  addSprite("backdrop.png", {480, 320});
  addSprite("dim.png", {480, 320});
  stage::Sprite* turned = addSprite("white.png", {700, 200});
  turned->setRotation(45);
  turned->setColor({0, 255, 0});
  turned->setOpacity(255);
  stage::soft::OffscreenRenderer offscreen(960, 640);
  offscreen.draw(stage::runner());
  frame_ = offscreen.capture();
  EXPECT_EQ(offscreen.renderer().lastFrame().uploads, 0);
  EXPECT_TRUE(near(at(100, 100), {128, 0, 0, 255})) << "red under the dimmer";
  EXPECT_TRUE(near(at(700, 200), {0, 255, 0, 255})) << "a turned, tinted fill, drawn on top";
  // Turned by 45°, a square of 40 reaches 20 × √2 ≈ 28.3 units along the axes, so 24 is inside
  // although an upright square would end at 20.
  EXPECT_TRUE(near(at(700 + 24, 200), {0, 255, 0, 255})) << "a corner of the turned square";
  // An upright square would cover this point, but in the turned one 17 + 17 = 34 lies beyond 28.3,
  // so the dimmed backdrop shows.
  EXPECT_TRUE(near(at(700 + 17, 200 + 17), {128, 0, 0, 255})) << "where an upright square would be";
}

TEST_F(SoftRenderTest, NewPicturesAreUploadedAheadOfTheirFirstFrame) {
  stage::soft::OffscreenRenderer offscreen(960, 640);
  offscreen.draw(stage::runner());
  std::vector<uint8_t> pixels(size_t{8} * 8 * 4, 255);
  // One differing pixel keeps the picture from counting as a single colour, which would be filled
  // and never uploaded.
  pixels[0] = 0;
  writePixels("twoTone.png", 8, 8, pixels);
  // Kept out of the scene for now: an upload counted before it is added cannot come from drawing
  // it.
  auto ahead = stage::Sprite::create("twoTone.png");
  offscreen.draw(stage::runner());  // hands it to the decoding thread (it may be back already)
  // The decoding thread may deliver in time for this frame or only for the next, so the counts of
  // both frames are added up; the sum is 1 either way.
  int ahead1 = offscreen.renderer().lastFrame().preparedAhead;
  int uploads = offscreen.renderer().lastFrame().uploads;
  // After this the picture is decoded, which makes the next frame's outcome independent of thread
  // timing.
  offscreen.renderer().finishDecoding();
  EXPECT_TRUE(ahead->texture()->decoded()) << "by the decoding thread";
  offscreen.draw(stage::runner());
  ahead1 += offscreen.renderer().lastFrame().preparedAhead;
  uploads += offscreen.renderer().lastFrame().uploads;
  EXPECT_EQ(ahead1, 1);
  EXPECT_EQ(uploads, 1) << "uploaded ahead";
  ahead->setPosition({480, 320});
  scene_->add(ahead);
  offscreen.draw(stage::runner());
  EXPECT_EQ(offscreen.renderer().lastFrame().uploads, 0) << "uploaded the frame before";
  EXPECT_EQ(offscreen.renderer().lastFrame().preparedAhead, 0);
}

TEST_F(SoftRenderTest, AStillScaledSpriteIsSampledOnceAndAPulsingOneEveryFrame) {
  // Pictures of one colour are filled, not sampled: these have one black corner pixel.
  for (const char* name : {"redWithCorner.png", "greenWithCorner.png"}) {
    std::vector<uint8_t> pixels(size_t{40} * 40 * 4, 0);
    const bool red = name[0] == 'r';
    // Starting at 4 skips the first pixel, which stays black. Red goes into channel 0 and green
    // into channel 1.
    for (size_t i = 4; i < pixels.size(); i += 4) pixels[i + (red ? 0 : 1)] = pixels[i + 3] = 255;
    pixels[3] = 255;
    writePixels(name, 40, 40, pixels);
  }
  stage::Sprite* still = addSprite("redWithCorner.png", {100, 100});
  still->setScale(0.5f);
  stage::Sprite* pulsing = addSprite("greenWithCorner.png", {300, 100});
  stage::soft::OffscreenRenderer offscreen(960, 640);
  std::vector<int> sampled;
  for (int frame = 0; frame < 4; ++frame) {
    // Scales of 1.1, 1.2, 1.3 and 1.4: a new size on each frame, so no earlier sampling of this
    // sprite can be reused.
    pulsing->setScale(1.1f + 0.1f * static_cast<float>(frame));
    offscreen.draw(stage::runner());
    sampled.push_back(offscreen.renderer().lastFrame().sampled);
  }
  // The first frame samples both sprites, and the later ones only the pulsing one.
  EXPECT_EQ(sampled, (std::vector<int>{2, 1, 1, 1}))
      << "from the second frame the still one is a copy";
  frame_ = offscreen.capture();
  EXPECT_TRUE(near(at(100, 100), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(100 + 11, 100), kBlack)) << "half of 40 wide";
  EXPECT_TRUE(near(at(300 + 27, 100), {0, 255, 0, 255})) << "1.4 × 40 wide";
}

TEST_F(SoftRenderTest, NothingUnderAnOpaqueBackdropCoveringTheCanvasIsDrawn) {
  // An opaque picture that is not of one colour, blown up over the whole canvas.
  std::vector<uint8_t> pixels(size_t{40} * 40 * 4, 255);
  pixels[0] = 0;
  writePixels("wall.png", 40, 40, pixels);
  addSprite("green.png", {100, 100});
  stage::Sprite* backdrop = addSprite("backdrop.png", {480, 320});
  stage::Sprite* bar = addSprite("bar.png", {480, 600});
  stage::soft::OffscreenRenderer offscreen(960, 640);
  // Blue, unlike the red backdrop, so a pixel the backdrop fails to cover can be told from one it
  // covers.
  offscreen.renderer().setClearColor({0, 0, 255});
  struct Case {
    const char* what;
    Vec2 at;
    uint8_t opacity;
    int quads;
    Color4B corner;  // the top-left pixel
    Color4B under;   // where the green square is
  };
  // A covering backdrop leaves two quads, itself and the bar above it. Moved one unit right it
  // spans x 1..961 and column 0 shows the clear colour, so the green square is drawn again. At
  // opacity 254 something shines through, and all three are needed too.
  const Case cases[] = {
      {"covering", {480, 320}, 255, 2, {255, 0, 0, 255}, {255, 0, 0, 255}},
      {"a pixel short", {481, 320}, 255, 3, {0, 0, 255, 255}, {255, 0, 0, 255}},
      {"see-through", {480, 320}, 254, 3, {254, 0, 1, 255}, {254, 1, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    backdrop->setPosition(c.at);
    backdrop->setOpacity(c.opacity);
    offscreen.draw(stage::runner());
    frame_ = offscreen.capture();
    EXPECT_EQ(offscreen.renderer().lastFrame().quads, c.quads);
    EXPECT_TRUE(near(frame_.pixel(0, 0), c.corner, 1));
    EXPECT_TRUE(near(at(100, 100), c.under, 1));
    EXPECT_TRUE(near(at(480, 600), {0, 0, 255, 255})) << "what is above is drawn";
  }
  // A picture (not a fill) covering the canvas once scaled.
  backdrop->setPicture("wall.png");
  backdrop->setPosition({480, 320});
  backdrop->setOpacity(255);
  // 40 × 30 = 1200 units each way, enough to cover 960 × 640 from the centre. With the bar hidden,
  // the backdrop is the only quad left.
  backdrop->setScale(30.0f);
  bar->setVisible(false);
  offscreen.draw(stage::runner());
  frame_ = offscreen.capture();
  EXPECT_EQ(offscreen.renderer().lastFrame().quads, 1);
  EXPECT_TRUE(near(at(100, 100), {255, 255, 255, 255}));
}

TEST_F(SoftRenderTest, AFrameDrawnWhereItChangedIsTheFrameDrawnWhole) {
  // Pictures of many colours, some see-through, so that every pixel tells where it was sampled.
  auto gradient = [&](const char* name, int w, int h, bool seeThrough) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Red rises with x and green with y, while blue wraps around at 256, so neighbouring
        // pixels differ and sampling from a slightly wrong place shows.
        uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = static_cast<uint8_t>(x * 255 / w);
        p[1] = static_cast<uint8_t>(y * 255 / h);
        p[2] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
        // Alpha falls along the diagonal: for the 37 × 23 picture from 255 in the first pixel to
        // 255 - 58 × 200 / 60 = 62 in the last.
        p[3] = seeThrough ? static_cast<uint8_t>(255 - (x + y) * 200 / (w + h)) : 255;
      }
    }
    writePixels(name, w, h, pixels);
  };
  gradient("wall.png", 64, 48, false);
  gradient("glass.png", 37, 23, true);
  gradient("tile.png", 50, 50, false);
  assets_.writeText("dots.plist", R"({"format": "nursery-particles", "version": 1,
    "maxParticles": 30, "rate": 40, "life": 0.5, "speed": 120, "speedVariance": 60,
    "angleVariance": 180, "startSize": 14, "endSize": 4,
    "startColor": [255, 200, 100, 255], "endColor": [100, 200, 255, 60]})");

  stage::Sprite* wall = addSprite("wall.png", {480, 320});
  // 64 × 48 times 15 is 960 × 720, which covers the canvas. Case 7 below shifts it by 40 and
  // uncovers a strip at the left.
  wall->setScale(15.0f);
  std::vector<stage::Sprite*> pieces;
  for (int i = 0; i < 8; ++i) {
    pieces.push_back(addSprite(i % 2 ? "glass.png" : "tile.png", {60.0f + 110.0f * i, 300}));
  }
  addSprite("green.png", {5, 630});  // one of one colour, half off the canvas
  auto emitter = stage::ParticleEmitter::create("dots.plist");
  ASSERT_NE(emitter, nullptr);
  emitter->setPosition({300, 200});
  scene_->add(emitter);

  // Each frame drawn where it changed, then drawn whole by the same renderer (a second one would
  // take the textures' slots and upload every picture anew each frame).
  stage::soft::OffscreenRenderer changed(501, 333);
  // The fixed seed, with the plain remainder in `pick`, gives the same run of changes each time,
  // so a failing frame number can be reproduced.
  std::mt19937 random(20261224);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  uint8_t fade = 0;
  int partly = 0;  // frames that redrew under half the canvas
  for (int frame = 0; frame < 300; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const int changes = frame % 10 == 9 ? 0 : 1 + pick(3);  // every tenth frame, nothing
    for (int c = 0; c < changes; ++c) {
      stage::Sprite* piece = pieces[static_cast<size_t>(pick(static_cast<int>(pieces.size())))];
      switch (pick(9)) {
        case 0:  // crowded (each partly over others), and off the left and top edges too
          piece->setPosition({static_cast<float>(pick(500) - 20), static_cast<float>(pick(700))});
          break;
        case 1:
          piece->setRotation(static_cast<float>(pick(360)));
          break;
        case 2:
          piece->setScale(0.3f + 0.1f * static_cast<float>(pick(40)));
          break;
        case 3:
          piece->setFlippedX(!piece->flippedX());
          break;
        case 4:
          piece->setOpacity(static_cast<uint8_t>(pick(256)));
          piece->setColor({255, static_cast<uint8_t>(pick(256)), 255});
          break;
        case 5:
          piece->setLocalZOrder(pick(5) - 2);  // above or below the others
          break;
        case 6:
          piece->setVisible(!piece->isVisible());
          break;
        case 7:  // the backdrop covers the canvas, or leaves a strip of the clear colour
          wall->setPosition({480.0f + static_cast<float>(pick(2) * 40), 320});
          break;
        default:
          fade = static_cast<uint8_t>(pick(3) == 0 ? pick(256) : 0);
          break;
      }
    }
    stage_->step(1);  // the particles move
    changed.renderer().drawTree(scene_.get(), {960, 640}, fade);
    // Read now, because the second drawing replaces the counters of the last frame.
    const long redrawn = changed.renderer().lastFrame().redrawn;
    const stage::Image a = changed.capture();
    // Forgets what is on the canvas, so the next drawing is a whole one. It also becomes the
    // picture that the following frame's partial drawing builds on.
    changed.renderer().invalidate();
    changed.renderer().drawTree(scene_.get(), {960, 640}, fade);
    const stage::Image b = changed.capture();
    const size_t bytes = a.stride() * static_cast<size_t>(a.height());
    ASSERT_EQ(bytes, b.stride() * static_cast<size_t>(b.height()));
    // Compared byte for byte, with no tolerance: a partial redraw must not differ by even one
    // rounding step.
    ASSERT_EQ(std::memcmp(a.data(), b.data(), bytes), 0);
    if (redrawn < 501L * 333L / 2) ++partly;
  }
  // Guards the comparison itself: if nearly every frame were redrawn whole, the equality above
  // would prove little. 75 is a quarter of the 300 frames.
  EXPECT_GT(partly, 75) << "many frames redraw a part";

  // A frame that changes nothing (the particles gone) redraws nothing.
  emitter->removeFromParent();
  changed.renderer().drawTree(scene_.get(), {960, 640}, fade);
  // The drawing before this one still had the particles to wipe away; only this second one finds
  // nothing changed.
  changed.renderer().drawTree(scene_.get(), {960, 640}, fade);
  EXPECT_EQ(changed.renderer().lastFrame().redrawn, 0);
  EXPECT_EQ(changed.renderer().lastFrame().quads, 0);
}

TEST_F(SoftRenderTest, ScreenshotIsAPngOfTheStage) {
  addSprite("red.png", {100, 100});
  const std::string path = assets_.file("shot.png");
  // At half size the sprite's centre (100, 100) lands at column 50, row 320 - 50 = 270, where the
  // loaded picture is checked.
  ASSERT_TRUE(stage::soft::writeScreenshot(path, 480, 320));
  stage::Image png;
  std::string error;
  ASSERT_TRUE(stage::Image::loadPng(path, png, error)) << error;
  EXPECT_EQ(png.width(), 480);
  EXPECT_EQ(png.height(), 320);
  EXPECT_TRUE(near(png.pixel(50, 270), {255, 0, 0, 255}));
  EXPECT_TRUE(near(png.pixel(400, 50), kBlack));
}

}  // namespace

TEST_F(SoftRenderTest, TheBlackBandMasksWhatIsAboveTheDesignAreaOfASqueezedScene) {
  assets_.writePng("band.png", 100, 64, 0x000000ffu);
  auto layer = stage::Layer::create();
  stage::Layer* squeezed = scene_->add(layer);
  addSprite("backdrop.png", {480, 320}, squeezed);
  stage::Sprite* band = addSprite("band.png", {0, 640}, squeezed);
  band->setAnchorPoint({0, 0});
  // 980 × 640 units, starting at the layer's y 640: the band lies wholly above the design area and
  // is a little wider than it.
  band->setScale(9.8f, 10.0f);
  band->setLocalZOrder(20);
  // A banner of 64 pixels: the scene is squeezed to 90 % towards the bottom edge.
  squeezed->setAnchorPoint({0, 0});
  // The design area's top edge drops to 640 × 0.9 = 576. The samples at 570 and 590 lie on either
  // side of it, the second inside the band.
  squeezed->setScaleY(0.9f);
  stage::soft::OffscreenRenderer offscreen(960, 640);
  // White, so that a strip left bare above the squeezed scene cannot pass for the black band.
  offscreen.renderer().setClearColor({255, 255, 255});
  offscreen.draw(stage::runner());
  frame_ = offscreen.capture();
  EXPECT_TRUE(near(at(480, 300), {255, 0, 0, 255}));  // the scene, squeezed
  EXPECT_TRUE(near(at(480, 570), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(480, 590), kBlack)) << "above the squeezed design area: the band";
  EXPECT_TRUE(near(at(20, 635), kBlack));
  EXPECT_TRUE(near(at(950, 635), kBlack));
}
