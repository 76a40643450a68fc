/*
 * Turns a node tree into a flat list of quads in output pixels, in drawing order, for a renderer.
 * build collects the visible nodes, asks lastCover for the topmost sprite that hides all below it,
 * and starts from there; addSprite and addEmitter make the quads, and add drops those that would
 * not show. The frame and the node list are members reused by each build, so a returned frame
 * holds only until the next one. Textures go through uploadFor before their colours are asked
 * about.
 */
#include "stage/backend/frame_builder.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "pixel_placement.h"
#include "stage/backend/draw_order.h"
#include "stage/particle_emitter.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"
#include "stage/sprite.h"
#include "stage/texture_cache.h"

namespace stage {
namespace {

// Corners run top-left, top-right, bottom-left, bottom-right. Node space has y upwards and the
// output has it downwards, so the top corners take the full height. A flip swaps only the
// texture's u ends; the corners stay.
FrameQuad spriteQuad(const Sprite& sprite, const PixelPlacement& at) {
  const Size size = sprite.contentSize();
  FrameQuad quad;
  quad.corners[0] = at.apply(0, size.height);
  quad.corners[1] = at.apply(size.width, size.height);
  quad.corners[2] = at.apply(0, 0);
  quad.corners[3] = at.apply(size.width, 0);
  if (sprite.flippedX()) std::swap(quad.u0, quad.u1);
  return quad;
}

// A thousandth of a pixel is let pass as rounding. A quad turned by a quarter fails, since its top
// edge then runs along y.
bool upright(const FrameQuad& quad) {
  const float slack = 1e-3f;
  return std::fabs(quad.corners[1].y - quad.corners[0].y) < slack &&
         std::fabs(quad.corners[2].x - quad.corners[0].x) < slack;
}

// Whether an upright quad covers every pixel of a width × height output, both where its edges
// round to the nearest pixel (the software rasterizer) and by pixel centres (a GPU).
bool covers(const FrameQuad& quad, int width, int height) {
  const Vec2 &tl = quad.corners[0], &tr = quad.corners[1], &bl = quad.corners[2];
  // min and max let a mirrored quad count. For a width of 100, the sides must lie left of 0.5 and
  // right of 99.5.
  return std::min(tl.x, tr.x) < 0.5f && std::min(tl.y, bl.y) < 0.5f &&
         std::max(tl.x, tr.x) > static_cast<float>(width) - 0.5f &&
         std::max(tl.y, bl.y) > static_cast<float>(height) - 0.5f;
}

}  // namespace

const Frame& FrameBuilder::build(const SceneRunner& runner, int width, int height,
                                 Uploads& uploads) {
  return build(runner.sceneToDraw(), runner.designSize(), runner.fadeOpacity(), width, height,
               uploads);
}

const Frame& FrameBuilder::build(Node* root, Size designSize, uint8_t fade, int width, int height,
                                 Uploads& uploads) {
  frame_.width = std::max(width, 0);
  frame_.height = std::max(height, 0);
  frame_.quads.clear();
  frame_.clearShows = true;
  // The negated comparisons also catch a design size that is not a number.
  if (frame_.width == 0 || frame_.height == 0 || !(designSize.width > 0.0f) ||
      !(designSize.height > 0.0f)) {
    return frame_;
  }
  scaleX_ = static_cast<float>(frame_.width) / designSize.width;
  // The axes scale apart: a 960 × 640 design on 1920 × 960 pixels gives 2 and 1.5.
  scaleY_ = static_cast<float>(frame_.height) / designSize.height;

  order_.clear();
  collectDrawOrder(root, order_, true);
  size_t first = lastCover(uploads);
  if (first == order_.size()) {
    first = 0;
  } else {
    // The covering sprite hides whatever the output was cleared to.
    frame_.clearShows = false;
  }
  for (size_t i = first; i < order_.size(); ++i) {
    Node* node = order_[i];
    // Skips this node alone; its children have entries of their own in order_.
    if (node->displayedOpacity() == 0) continue;
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
      if (sprite->texture()) addSprite(*sprite, placementOf(*node), uploads);
    } else if (auto* emitter = dynamic_cast<ParticleEmitter*>(node)) {
      if (emitter->particleCount() > 0) addEmitter(*emitter, placementOf(*node), uploads);
    }
  }
  // Added last, so the black lies over everything; `fade` is its alpha.
  if (fade > 0) {
    const auto w = static_cast<float>(frame_.width), h = static_cast<float>(frame_.height);
    FrameQuad overlay;
    overlay.corners[0] = {0, 0};
    overlay.corners[1] = {w, 0};
    overlay.corners[2] = {0, h};
    overlay.corners[3] = {w, h};
    overlay.kind = FrameQuad::Kind::Fade;
    overlay.fill = {0, 0, 0, fade};
    add(overlay);
  }
  return frame_;
}

PixelPlacement FrameBuilder::placementOf(const Node& node) const {
  return PixelPlacement(node.nodeToWorldTransform(), scaleX_, scaleY_,
                        static_cast<float>(frame_.height));
}

// Walks from the top of the drawing down, so the first match is the topmost cover; order_.size()
// means there is none.
size_t FrameBuilder::lastCover(Uploads& uploads) const {
  for (size_t i = order_.size(); i-- > 0;) {
    auto* sprite = dynamic_cast<Sprite*>(order_[i]);
    if (!sprite || !sprite->texture() || sprite->displayedOpacity() != 255) continue;
    // Opacity first (the sprite is drawn anyway, so this is its upload): most sprites stop here,
    // before their world transform is worked out.
    const Texture& texture = *sprite->texture();
    const RendererUpload* upload = uploads.uploadFor(sprite->texture());
    const std::optional<Color4B> uniform = texture.uniformColor();
    // A texture of one colour needs only full alpha. A picture must be opaque and have an upload,
    // as addSprite draws nothing without one.
    if (uniform ? uniform->a != 255 : !(upload && texture.opaque())) continue;
    const FrameQuad quad = spriteQuad(*sprite, placementOf(*sprite));
    if (upright(quad) && covers(quad, frame_.width, frame_.height)) return i;
  }
  return order_.size();
}

void FrameBuilder::addSprite(Sprite& sprite, const PixelPlacement& at, Uploads& uploads) {
  const RendererUpload* upload = uploads.uploadFor(sprite.texture());  // decodes first
  const Texture& texture = *sprite.texture();
  const std::optional<Color4B> uniform = texture.uniformColor();
  // Without an upload, a texture can still be drawn if it is one plain colour.
  if (!upload && !uniform) return;
  FrameQuad quad = spriteQuad(sprite, at);
  const Color3B tint = sprite.color();
  quad.color = {tint.r, tint.g, tint.b, sprite.displayedOpacity()};
  bool opaque = false;
  if (uniform) {
    if (uniform->a == 0) return;
    quad.fill = *uniform;
    opaque = uniform->a == 255;
  } else {
    quad.source = FrameQuad::Source::Picture;
    quad.picture = upload;
    opaque = texture.opaque();
  }
  // An opaque picture drawn fully opaque covers what is below: a copy, not a blend.
  quad.blend = opaque && quad.color.a == 255 ? QuadBlend::Copy : QuadBlend::Normal;
  add(quad);
}

void FrameBuilder::addEmitter(ParticleEmitter& emitter, const PixelPlacement& at,
                              Uploads& uploads) {
  FrameQuad quad;
  quad.kind = FrameQuad::Kind::Particle;
  // The dot stays for an emitter without a texture, or with one that gives neither a colour nor an
  // upload.
  quad.source = FrameQuad::Source::Dot;
  if (const std::shared_ptr<Texture>& texture = emitter.texture()) {
    const RendererUpload* upload = uploads.uploadFor(texture);
    if (const std::optional<Color4B> uniform = texture->uniformColor()) {
      if (uniform->a == 0) return;
      quad.source = FrameQuad::Source::Fill;
      quad.fill = *uniform;
    } else if (upload) {
      quad.source = FrameQuad::Source::Picture;
      quad.picture = upload;
    }
  }
  quad.blend =
      emitter.definition().blend == ParticleBlend::Additive ? QuadBlend::Add : QuadBlend::Normal;
  const unsigned opacity = emitter.displayedOpacity();
  for (const Particle& p : emitter.particles()) {
    Vec2 corner[4];
    if (!particleCorners(p, corner)) continue;
    // Integer division rounds down: 200 at opacity 128 gives 100, and 1 at 128 gives 0, which is
    // skipped.
    const auto alpha = static_cast<uint8_t>(p.color.a * opacity / 255u);
    if (alpha == 0) continue;
    for (int i = 0; i < 4; ++i) quad.corners[i] = at.apply(corner[i].x, corner[i].y);
    quad.color = {p.color.r, p.color.g, p.color.b, alpha};
    add(quad);
  }
}

void FrameBuilder::add(const FrameQuad& quad) {
  float x0 = quad.corners[0].x, x1 = x0, y0 = quad.corners[0].y, y1 = y0;
  for (const Vec2& p : quad.corners) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;  // a degenerate transform
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  // Judged by the bounding box; merely touching the output's edge does not count as being on it.
  const bool onOutput = x1 > 0.0f && y1 > 0.0f && x0 < static_cast<float>(frame_.width) &&
                        y0 < static_cast<float>(frame_.height);
  const bool flat = !(x1 > x0) || !(y1 > y0);
  if (onOutput && !flat) frame_.quads.push_back(quad);
}

}  // namespace stage
