// The frame builder: the list of quads every renderer draws, and what it decides for them.
#include "stage/backend/frame_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "stage/backend/headless_stage.h"
#include "stage/backend/upload_slot.h"
#include "stage/engine.h"
#include "stage/particle_emitter.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"
#include "stage/sprite.h"
#include "stage/texture_cache.h"
#include "support/test_support.h"

namespace {

using stage::Color4B;
using stage::FrameQuad;
using stage::QuadBlend;
using stage::Vec2;

// A renderer's side of the builder that uploads nothing but notes what it would upload.
class NotingUploads : public stage::FrameBuilder::Uploads {
 public:
  // The first request for a texture stores an Upload in the texture's own slot and notes its name.
  // Later requests find that entry, so a texture shown by two sprites is noted once. Null tells
  // the builder that there is nothing to upload, and that answer is kept in the slot as well.
  const stage::RendererUpload* uploadFor(const std::shared_ptr<stage::Texture>& texture) override {
    stage::UploadSlot& slot = texture->uploadSlot();
    if (auto* mine = slot.of<Upload>(kOwner)) return mine->pixels ? mine : nullptr;
    auto made = std::make_unique<Upload>();
    made->pixels = stage::pixelsToUpload(*texture) != nullptr;
    if (made->pixels) uploaded.push_back(texture->name());
    // Taken before the move, since `made` is empty afterwards and the slot owns the object.
    const Upload* held = made.get();
    slot.hold(std::move(made));
    return held->pixels ? held : nullptr;
  }
  std::vector<std::string> uploaded;

 private:
  // The look-up and the entry's constructor must use the same value, or a stored Upload would not
  // be found again and its name would be noted twice.
  static constexpr uint64_t kOwner = 1u << 30;
  struct Upload : stage::RendererUpload {
    Upload() : RendererUpload(kOwner) {}
    // False marks a texture already asked about that has no pixels to upload.
    bool pixels = false;
  };
};

class FrameBuilderTest : public ::testing::Test {
 protected:
  // Colours are written as red, green, blue, alpha: 0x00000080 is black at alpha 128. writePng
  // gives a picture of one colour, which the tests expect as a Fill, while the speckled ones must
  // stay Pictures. The scene is run here, so sprites added later are on stage at once.
  FrameBuilderTest() {
    assets_.writePng("red.png", 40, 40, 0xff0000ffu);
    assets_.writePng("dim.png", 40, 40, 0x00000080u);
    assets_.writePng("clear.png", 40, 40, 0x00000000u);
    assets_.writePng("backdrop.png", 960, 640, 0x203060ffu);
    assets_.writeSpeckledPng("picture.png", 40, 40, 0x00ff00ffu);
    assets_.writeSpeckledPng("glass.png", 40, 40, 0x00ff0080u);
    stage::HeadlessOptions options;
    options.assetRoot = assets_.path();
    stage_ = std::make_unique<stage::HeadlessStage>(std::move(options));
    scene_ = stage::Scene::create();
    stage_->run(scene_);
  }

  // The scene keeps the sprite alive once the local pointer goes. The returned raw pointer lets a
  // test chain one more setter.
  stage::Sprite* addSprite(const std::string& picture, Vec2 at) {
    auto sprite = stage::Sprite::create(picture);
    sprite->setPosition(at);
    return scene_->add(sprite);
  }
  // The runner's frame on a 480 × 320 output: half the design size each way.
  const stage::Frame& build() { return builder_.build(stage::runner(), 480, 320, uploads_); }

  // Members are destroyed in reverse order, so the stage goes before the folder it reads its
  // assets from.
  testing_support::TempDir assets_;
  std::unique_ptr<stage::HeadlessStage> stage_;
  std::shared_ptr<stage::Scene> scene_;
  stage::FrameBuilder builder_;
  NotingUploads uploads_;
};

TEST_F(FrameBuilderTest, QuadsInOutputPixelsFillsCopiesBlendsAndTheFadeLast) {
  addSprite("red.png", {100, 100});                            // design 80..120 each way
  addSprite("dim.png", {300, 100});                            // one colour, see-through
  addSprite("picture.png", {500, 100})->setFlippedX(true);     // opaque picture
  addSprite("picture.png", {700, 100})->setOpacity(128);       // the same, half opaque
  addSprite("glass.png", {900, 100})->setColor({10, 20, 30});  // a see-through picture, tinted
  addSprite("red.png", {100, 300})->setVisible(false);
  addSprite("red.png", {300, 300})->setOpacity(0);
  addSprite("clear.png", {500, 300});
  addSprite("red.png", {-100, 300});
  addSprite("red.png", {700, 300})->setScale(0.0f);
  // Running a second scene starts the fade, and a few frames are needed before its opacity rises
  // above 0. At 0 there would be no fade quad to look for, hence the assertion below.
  stage_->run(stage::Scene::create());  // a fade: the old scene still shows
  stage_->step(3);
  const uint8_t fade = stage::runner().fadeOpacity();
  ASSERT_GT(fade, 0);

  const stage::Frame& frame = build();
  EXPECT_TRUE(frame.clearShows);
  // Ten sprites were added and five of them show nothing, which leaves five quads and the fade.
  // The one at x = -100 spans -120..-80, wholly left of the output.
  ASSERT_EQ(frame.quads.size(), 6u) << "hidden, transparent, off the output and flat: left out";
  const FrameQuad& red = frame.quads[0];
  // Order: upper left, upper right, lower left, lower right. Design x 80..120 halves to 40..60.
  // Design y points up, so the top edge at 120 becomes 320 - 60 = 260 and the bottom edge at 80
  // becomes 320 - 40 = 280.
  const Vec2 corners[4] = {{40, 260}, {60, 260}, {40, 280}, {60, 280}};  // y runs down
  for (int i = 0; i < 4; ++i) EXPECT_EQ(red.corners[i], corners[i]) << "corner " << i;
  struct Expected {
    FrameQuad::Source source;
    QuadBlend blend;
    Color4B fill;
    Color4B color;
    float u0;
  };
  // Copy is expected only where both the picture's pixels and the sprite's opacity are full. A
  // Fill carries the picture's own colour in `fill`, while `color` holds the sprite's tint and
  // opacity, so the half opaque picture has 128 there.
  const Expected expected[] = {
      {FrameQuad::Source::Fill, QuadBlend::Copy, {255, 0, 0, 255}, {255, 255, 255, 255}, 0},
      {FrameQuad::Source::Fill, QuadBlend::Normal, {0, 0, 0, 128}, {255, 255, 255, 255}, 0},
      {FrameQuad::Source::Picture, QuadBlend::Copy, {0, 0, 0, 0}, {255, 255, 255, 255}, 1},
      {FrameQuad::Source::Picture, QuadBlend::Normal, {0, 0, 0, 0}, {255, 255, 255, 128}, 0},
      {FrameQuad::Source::Picture, QuadBlend::Normal, {0, 0, 0, 0}, {10, 20, 30, 255}, 0},
      {FrameQuad::Source::Fill, QuadBlend::Normal, {0, 0, 0, fade}, {255, 255, 255, 255}, 0},
  };
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE("quad " + std::to_string(i));
    const FrameQuad& q = frame.quads[i];
    EXPECT_EQ(q.source, expected[i].source);
    EXPECT_EQ(q.blend, expected[i].blend);
    // The fill means something only for Fill quads, so the zeros in the picture rows are not
    // compared.
    if (q.source == FrameQuad::Source::Fill) {
      EXPECT_EQ(q.fill, expected[i].fill);
    }
    EXPECT_EQ(q.picture != nullptr, q.source == FrameQuad::Source::Picture);
    EXPECT_EQ(q.color, expected[i].color);
    EXPECT_EQ(q.u0, expected[i].u0) << "flipped";
    // A flipped quad swaps its ends: u0 = 1 and u1 = 0.
    EXPECT_EQ(q.u1, 1 - expected[i].u0);
  }
  EXPECT_EQ(frame.quads.back().kind, FrameQuad::Kind::Fade);
  EXPECT_EQ(frame.quads.back().corners[3], Vec2(480, 320)) << "the whole output";
  // Sorted so that the check does not depend on the order of uploads. "picture.png" appears once
  // although two sprites show it.
  std::sort(uploads_.uploaded.begin(), uploads_.uploaded.end());
  EXPECT_EQ(uploads_.uploaded, (std::vector<std::string>{"glass.png", "picture.png"}))
      << "pictures of one colour are never uploaded";
}

// Three sprites are stacked in the order they are added: a picture below, the backdrop, and a
// picture above. Each case changes only the backdrop, and the top one must be listed whatever
// happens beneath it.
TEST_F(FrameBuilderTest, NothingUnderABackdropCoveringTheOutputIsListed) {
  addSprite("picture.png", {100, 100});
  stage::Sprite* backdrop = addSprite("backdrop.png", {480, 320});
  addSprite("glass.png", {480, 600});
  struct Case {
    const char* what;
    const char* picture;
    Vec2 at;
    float scale;
    uint8_t opacity;
    bool covers;
  };
  // Edges are judged in output pixels. At x = 480.8 the left edge lies at design 0.8, or 0.4 of a
  // pixel, and still counts as covering; at 482 it lies at 2, a whole pixel in, and does not. A 40
  // pixel picture at scale 30 is 1200 units each way, enough for 960 × 640.
  const Case cases[] = {
      {"an opaque fill over the whole output", "backdrop.png", {480, 320}, 1, 255, true},
      {"a fraction of a pixel short", "backdrop.png", {480.8f, 320}, 1, 255, true},
      {"a pixel short", "backdrop.png", {482, 320}, 1, 255, false},
      {"see-through", "backdrop.png", {480, 320}, 1, 254, false},
      {"an opaque picture blown up", "picture.png", {480, 320}, 30, 255, true},
      {"a see-through picture blown up", "glass.png", {480, 320}, 30, 255, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    backdrop->setPicture(c.picture);
    backdrop->setPosition(c.at);
    backdrop->setScale(c.scale);
    backdrop->setOpacity(c.opacity);
    const stage::Frame& frame = build();
    EXPECT_EQ(frame.clearShows, !c.covers);
    // Two quads are the backdrop and the picture above it. The assertion also guards the index
    // below, where the backdrop moves from 0 to 1 when the lower picture is listed.
    ASSERT_EQ(frame.quads.size(), c.covers ? 2u : 3u) << "the picture under it is left out";
    const FrameQuad& drawn = frame.quads[c.covers ? 0 : 1];
    // The content size follows the picture set above. Blown up, it gives 480 - 40 * 30 / 2 = -120,
    // so the quad starts at -60: corners are not clipped to the output.
    const float left = c.at.x - backdrop->contentSize().width * c.scale / 2;
    EXPECT_NEAR(drawn.corners[0].x, left / 2, 1e-3f) << "the backdrop";
    // The 'g' picks out "glass.png", the one picture here with see-through pixels.
    EXPECT_EQ(drawn.blend,
              c.opacity == 255 && c.picture[0] != 'g' ? QuadBlend::Copy : QuadBlend::Normal);
  }
}

TEST_F(FrameBuilderTest, ParticlesAreQuadsOfTheirPictureOrTheDot) {
  // Equal start and end colours and no speed keep the expected values independent of a particle's
  // age. The low cap and the long life give exactly five living particles per emitter.
  assets_.writeText("dots.plist", R"({"format": "nursery-particles", "version": 1,
    "maxParticles": 5, "rate": 100, "life": 5, "speed": 0, "startSize": 20,
    "startColor": [255, 200, 100, 255], "endColor": [255, 200, 100, 255], "blend": "additive"})");
  assets_.writeText("red.plist", R"({"format": "nursery-particles", "version": 1,
    "maxParticles": 5, "rate": 100, "life": 5, "speed": 0, "startSize": 20, "picture": "red.png",
    "startColor": [255, 255, 255, 255], "endColor": [255, 255, 255, 255], "blend": "normal"})");
  for (const char* file : {"dots.plist", "red.plist"}) {
    auto emitter = stage::ParticleEmitter::create(file);
    ASSERT_NE(emitter, nullptr);
    emitter->setPosition({480, 320});
    emitter->setOpacity(128);
    scene_->add(emitter);
  }
  stage_->step(10);
  const stage::Frame& frame = build();
  ASSERT_EQ(frame.quads.size(), 10u);
  for (size_t i = 0; i < frame.quads.size(); ++i) {
    SCOPED_TRACE("quad " + std::to_string(i));
    const FrameQuad& q = frame.quads[i];
    // The emitter of dots was added first, so its five quads come before those of the red picture.
    const bool dot = i < 5;
    EXPECT_EQ(q.kind, FrameQuad::Kind::Particle);
    // "red.png" has a single colour, so its particles become fills just as a sprite's quad would.
    EXPECT_EQ(q.source, dot ? FrameQuad::Source::Dot : FrameQuad::Source::Fill);
    EXPECT_EQ(q.blend, dot ? QuadBlend::Add : QuadBlend::Normal);
    EXPECT_EQ(q.color, dot ? Color4B(255, 200, 100, 128) : Color4B(255, 255, 255, 128))
        << "the particle's colour, its alpha times the emitter's opacity";
    EXPECT_NEAR(q.corners[3].x - q.corners[0].x, 10.0f, 1e-3f) << "20 design units across";
  }
}

}  // namespace
