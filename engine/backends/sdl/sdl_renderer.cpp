/*
 * Turns a node tree into SDL draw calls and keeps each picture's upload in its engine texture. A
 * frame clears the output, works out the design-to-pixel scale and walks the draw order; visible
 * sprites and particles become four-vertex quads that are either drawn at once or queued as
 * triangles. Queued triangles wait in vertices_ and indices_ under one texture and blend mode, so
 * whatever draws directly must call flush() first or the layers would swap. Uploads are tagged
 * with the renderer's id_, so one renderer does not draw with an SDL_Texture made by another.
 */
#include "sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "stage/draw_order.h"
#include "stage/engine.h"
#include "stage/image.h"
#include "stage/log.h"
#include "stage/particle_emitter.h"
#include "stage/pixel_placement.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"
#include "stage/sprite.h"
#include "stage/texture_cache.h"

namespace stage::sdl {
namespace {

// What a renderer keeps in Texture::backendHandle(): the upload and which renderer made it
// (an SDL_Texture belongs to one SDL_Renderer). `texture` is null when the upload failed, so
// a broken picture is not retried every frame.
struct Upload : RendererUpload {
  explicit Upload(uint64_t owner) : RendererUpload(owner) {}
  ~Upload() override {
    if (texture) SDL_DestroyTexture(texture);
  }
  SDL_Texture* texture = nullptr;
};

void destroyUpload(void* handle) {
  delete static_cast<RendererUpload*>(handle);
}

SDL_FPoint point(Vec2 p) {
  return {p.x, p.y};
}

SDL_Color vertexColor(Color3B tint, uint8_t alpha) {
  return {tint.r, tint.g, tint.b, alpha};
}

}  // namespace

Renderer::Renderer(SDL_Renderer* target) : target_(target), id_(RendererUpload::newOwnerId()) {
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(target_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  makeDot();
}

Renderer::~Renderer() {
  // Textures whose handle now belongs to another renderer are skipped: clearing it would destroy
  // an upload that renderer may still draw.
  uploaded_.takeAll([this](const std::shared_ptr<Texture>& texture) {
    if (ownsUpload(*texture))
      texture->setBackendHandle(nullptr, nullptr);  // runs destroyUpload while target_ lives
  });
  if (dot_) SDL_DestroyTexture(dot_);
}

bool Renderer::ownsUpload(const Texture& texture) const {
  const void* handle = texture.backendHandle();
  return handle && static_cast<const RendererUpload*>(handle)->owner == id_;
}

void Renderer::makeDot() {
  const Image& dot = particleDot();
  dot_ = SDL_CreateTexture(target_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, dot.width(),
                           dot.height());
  if (!dot_) {
    logf("render", "cannot make the particle dot: %s", SDL_GetError());
    return;
  }
  SDL_UpdateTexture(dot_, nullptr, dot.data(), static_cast<int>(dot.stride()));
  SDL_SetTextureScaleMode(dot_, SDL_ScaleModeLinear);
}

// Returns the cached texture when the handle carries this renderer's id_; otherwise decodes,
// uploads and replaces the handle. An Upload is attached even when its texture stays null
// (decoding or creation failed, or the picture is one colour), so later calls return null at once
// and callers have to handle it.
SDL_Texture* Renderer::textureFor(const std::shared_ptr<Texture>& texture) {
  if (void* handle = texture->backendHandle()) {
    const auto* held = static_cast<const RendererUpload*>(handle);
    if (held->owner == id_) return static_cast<const Upload*>(held)->texture;
    // Uploaded by another renderer (a window and an offscreen one): this one needs its own.
  }
  auto* upload = new Upload(id_);
  const Image* image = texture->pixelsForUpload();  // reports a decoding failure itself
  // A picture of one colour is drawn as a filled rectangle: it needs no upload.
  if (image && !image->empty() && !texture->uniformColor()) {
    upload->texture = SDL_CreateTexture(target_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                        image->width(), image->height());
    if (upload->texture) {
      SDL_UpdateTexture(upload->texture, nullptr, image->data(), static_cast<int>(image->stride()));
      SDL_SetTextureScaleMode(upload->texture, SDL_ScaleModeLinear);
      ++stats_.uploads;
    } else {
      logf("render", "cannot upload '%s' (%d x %d): %s", texture->name().c_str(), image->width(),
           image->height(), SDL_GetError());
    }
  }
  // The upcast before the conversion to void* matters: ownsUpload, destroyUpload and the lookup
  // above cast the handle back to RendererUpload.
  texture->setBackendHandle(static_cast<RendererUpload*>(upload), destroyUpload);
  texture->releaseUploadedPixels();

  uploaded_.add(texture);
  return upload->texture;
}

void Renderer::draw(const SceneRunner& runner) {
  stats_ = FrameStats{};
  prepareAhead();
  drawFrame(runner.sceneToDraw(), runner.designSize(), runner.fadeOpacity());
}

void Renderer::drawTree(Node* root, Size designSize, uint8_t fade) {
  stats_ = FrameStats{};
  drawFrame(root, designSize, fade);
}

// Runs on the drawing thread, where the SDL uploads belong; the decoder hands over finished
// pictures and textureFor stores them, so drawSprite later finds them ready. The counters are
// reset before this call because textureFor adds to stats_.uploads.
void Renderer::prepareAhead() {
  stats_.preparedAhead =
      decoder_.prepare(textures(), kPrepareAheadSeconds,
                       [this](const std::shared_ptr<Texture>& texture,
                              const std::shared_ptr<void>&) { textureFor(texture); });
}

void Renderer::drawFrame(Node* root, Size designSize, uint8_t fade) {
  SDL_SetRenderDrawColor(target_, clear_.r, clear_.g, clear_.b, 255);
  SDL_RenderClear(target_);
  if (SDL_GetRendererOutputSize(target_, &outWidth_, &outHeight_) != 0) return;
  // Written as negated comparisons so that NaN is refused along with zero and negative sizes; the
  // output is already cleared by then.
  if (!(designSize.width > 0.0f) || !(designSize.height > 0.0f)) return;
  // A 480 x 320 design on a 960 x 480 output gives scales 2 and 1.5: the axes stretch separately.
  scaleX_ = static_cast<float>(outWidth_) / designSize.width;
  scaleY_ = static_cast<float>(outHeight_) / designSize.height;

  order_.clear();
  collectDrawOrder(root, order_, true);
  for (Node* node : order_) {
    if (node->displayedOpacity() == 0) continue;
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
      if (!sprite->texture()) continue;
      drawSprite(*sprite, PixelPlacement(node->nodeToWorldTransform(), scaleX_, scaleY_,
                                         static_cast<float>(outHeight_)));
    } else if (auto* emitter = dynamic_cast<ParticleEmitter*>(node)) {
      if (emitter->particleCount() == 0) continue;
      drawEmitter(*emitter, PixelPlacement(node->nodeToWorldTransform(), scaleX_, scaleY_,
                                           static_cast<float>(outHeight_)));
    }
  }
  // The last queued triangles must reach the output before the overlay, or they would lie on top
  // of the fade.
  flush();

  if (fade > 0) {
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(target_, 0, 0, 0, fade);
    SDL_RenderFillRect(target_, nullptr);
  }
}

void Renderer::drawSprite(Sprite& sprite, const PixelPlacement& at) {
  SDL_Texture* texture = textureFor(sprite.texture());  // decodes first, finding a single colour
  const std::optional<Color4B> uniform = sprite.texture()->uniformColor();
  if (!texture && !uniform) return;
  const Size size = sprite.contentSize();
  float u0 = 0.0f, u1 = 1.0f;
  if (sprite.flippedX()) std::swap(u0, u1);
  SDL_Color color = vertexColor(sprite.color(), sprite.displayedOpacity());
  if (uniform) {
    // Channels multiply as fractions of 255, rounded down: a tint of 128 over a picture value of
    // 200 gives 25600 / 255 = 100.
    color = {static_cast<uint8_t>(color.r * uniform->r / 255u),
             static_cast<uint8_t>(color.g * uniform->g / 255u),
             static_cast<uint8_t>(color.b * uniform->b / 255u),
             static_cast<uint8_t>(color.a * uniform->a / 255u)};
    if (color.a == 0) return;
  }
  // Design y grows upwards while texture v grows downwards, so the corners at size.height get v 0.
  const SDL_Vertex quad[4] = {
      {point(at.apply(0, size.height)), color, {u0, 0.0f}},
      {point(at.apply(size.width, size.height)), color, {u1, 0.0f}},
      {point(at.apply(0, 0)), color, {u0, 1.0f}},
      {point(at.apply(size.width, 0)), color, {u1, 1.0f}},
  };
  if (uniform) {
    addFilledQuad(quad);
  } else {
    // An opaque picture drawn fully opaque covers what is below: copying it without blending
    // is the same picture, about twice as fast in the software renderer.
    const bool covers = color.a == 255 && sprite.texture()->opaque();
    addQuad(texture, covers ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND, quad);
  }
}

// Builds one quad per particle, with the emitter's opacity multiplied into the particle's alpha.
// The dot stands in when textureFor returns null, and with no dot either nothing is drawn.
void Renderer::drawEmitter(ParticleEmitter& emitter, const PixelPlacement& at) {
  SDL_Texture* texture = emitter.texture() ? textureFor(emitter.texture()) : dot_;
  if (!texture) texture = dot_;
  if (!texture) return;
  const SDL_BlendMode blend = emitter.definition().blend == ParticleBlend::Additive
                                  ? SDL_BLENDMODE_ADD
                                  : SDL_BLENDMODE_BLEND;
  const unsigned opacity = emitter.displayedOpacity();
  for (const Particle& p : emitter.particles()) {
    Vec2 corner[4];
    if (!particleCorners(p, corner)) continue;
    const SDL_Color color{p.color.r, p.color.g, p.color.b,
                          static_cast<uint8_t>(p.color.a * opacity / 255u)};
    if (color.a == 0) continue;
    const SDL_Vertex quad[4] = {
        {point(at.apply(corner[0].x, corner[0].y)), color, {0.0f, 0.0f}},
        {point(at.apply(corner[1].x, corner[1].y)), color, {1.0f, 0.0f}},
        {point(at.apply(corner[2].x, corner[2].y)), color, {0.0f, 1.0f}},
        {point(at.apply(corner[3].x, corner[3].y)), color, {1.0f, 1.0f}},
    };
    addQuad(texture, blend, quad);
  }
}

// Tests the bounding box, not the shape, so a turned quad near a corner may pass without showing,
// which costs only time. Edges that merely touch count as outside: on a 960-wide output, x from
// -40 to 0 is refused and -40 to 1 passes. bounds is filled either way, and its sides are not
// negative even for mirrored quads.
bool Renderer::onOutput(const SDL_Vertex (&quad)[4], SDL_FRect& bounds) const {
  float x0 = quad[0].position.x, x1 = x0, y0 = quad[0].position.y, y1 = y0;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, quad[i].position.x);
    x1 = std::max(x1, quad[i].position.x);
    y0 = std::min(y0, quad[i].position.y);
    y1 = std::max(y1, quad[i].position.y);
  }
  bounds = {x0, y0, x1 - x0, y1 - y0};
  return !(x1 <= 0.0f || y1 <= 0.0f || x0 >= static_cast<float>(outWidth_) ||
           y0 >= static_cast<float>(outHeight_) || x1 - x0 < 1e-3f || y1 - y0 < 1e-3f);
}

namespace {

// Checks that the top edge is level and the left edge vertical; in a parallelogram the other two
// follow. Mirrored quads pass, but a quarter turn does not, because its top edge runs vertically,
// so it is drawn as triangles.
bool upright(const SDL_Vertex (&quad)[4]) {
  const float slack = 1e-3f;
  return std::fabs(quad[1].position.y - quad[0].position.y) < slack &&
         std::fabs(quad[2].position.x - quad[0].position.x) < slack;
}

}  // namespace

void Renderer::addFilledQuad(const SDL_Vertex (&quad)[4]) {
  SDL_FRect rect;
  if (!onOutput(quad, rect)) return;
  ++stats_.quads;
  // The fill is drawn immediately, so triangles queued earlier have to go out first to stay
  // beneath it.
  flush();
  const SDL_Color& c = quad[0].color;
  if (upright(quad)) {
    // An opaque fill needs no blending, and is many times faster without.
    SDL_SetRenderDrawBlendMode(target_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(target_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(target_, &rect);
  } else {
    const int corners[6] = {0, 1, 2, 2, 1, 3};
    SDL_RenderGeometry(target_, nullptr, quad, 4, corners, 6);
  }
  ++stats_.batches;
}

// Drops quads that cannot show, copies upright ones at once and queues the rest as triangles, cut
// into pieces where the software renderer needs it. The texture must stay alive until the next
// flush(), since a batch holds only its pointer.
void Renderer::addQuad(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex (&quad)[4]) {
  // Quads wholly outside the output cost the software renderer time for nothing.
  SDL_FRect bounds;
  if (!onOutput(quad, bounds)) return;  // off the output, or flat (a scale of 0)
  ++stats_.quads;

  // Upright rectangles (the common case: no rotation) are texture copies, flipped as needed:
  // SDL 2.26's software renderer reads outside big textures when it fills them as triangles
  // (see piecesFor), and its copy path is several times faster.
  const float across = quad[1].position.x - quad[0].position.x;
  const float down = quad[2].position.y - quad[0].position.y;
  if (upright(quad)) {
    flush();
    int flip = SDL_FLIP_NONE;
    // bounds has lost the direction of the edges, so a mirror shows as position and texture
    // running opposite ways. A flipped sprite 40 wide has u going from 1 to 0: 40 * -1 is negative
    // and flips. If a negative scale mirrors it as well, -40 * -1 is positive and the two cancel.
    if (across * (quad[1].tex_coord.x - quad[0].tex_coord.x) < 0.0f) flip |= SDL_FLIP_HORIZONTAL;
    if (down * (quad[2].tex_coord.y - quad[0].tex_coord.y) < 0.0f) flip |= SDL_FLIP_VERTICAL;
    const SDL_FRect& rect = bounds;
    const SDL_Color& c = quad[0].color;
    // These settings stay on the texture after the copy, which is why flush() resets them before
    // drawing triangles.
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    SDL_SetTextureBlendMode(texture, blend);
    SDL_RenderCopyExF(target_, texture, nullptr, &rect, 0.0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
    ++stats_.batches;
    return;
  }

  // flush() has to run before the new values are stored, as it draws the waiting vertices with the
  // old ones. It also leaves batchTexture_ null, so the next turned quad comes through here again.
  if (texture != batchTexture_ || blend != batchBlend_) {
    flush();
    batchTexture_ = texture;
    batchBlend_ = blend;
  }
  const int corners[6] = {0, 1, 2, 2, 1, 3};
  const int pieces = software_ ? piecesFor(texture, quad) : 1;
  if (pieces == 1) {
    // Indices count from the batch's first vertex: the second quad has base 4 and adds 4, 5, 6, 6,
    // 5, 7.
    const int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), quad, quad + 4);
    for (int c : corners) indices_.push_back(base + c);
    return;
  }
  // A pieces × pieces grid over the quad, interpolated bilinearly (exact for a parallelogram).
  auto corner = [&](int i, int j) {
    const float s = static_cast<float>(i) / static_cast<float>(pieces);
    const float t = static_cast<float>(j) / static_cast<float>(pieces);
    auto mix = [&](float tl, float tr, float bl, float br) {
      return (tl * (1 - s) + tr * s) * (1 - t) + (bl * (1 - s) + br * s) * t;
    };
    SDL_Vertex v = quad[0];
    v.position = {
        mix(quad[0].position.x, quad[1].position.x, quad[2].position.x, quad[3].position.x),
        mix(quad[0].position.y, quad[1].position.y, quad[2].position.y, quad[3].position.y)};
    v.tex_coord = {
        mix(quad[0].tex_coord.x, quad[1].tex_coord.x, quad[2].tex_coord.x, quad[3].tex_coord.x),
        mix(quad[0].tex_coord.y, quad[1].tex_coord.y, quad[2].tex_coord.y, quad[3].tex_coord.y)};
    return v;
  };
  for (int j = 0; j < pieces; ++j) {
    for (int i = 0; i < pieces; ++i) {
      // Each cell gets its own four vertices, so 4 pieces each way make 16 cells and 64 vertices,
      // while stats_.quads counts a single quad.
      const int base = static_cast<int>(vertices_.size());
      vertices_.push_back(corner(i, j));
      vertices_.push_back(corner(i + 1, j));
      vertices_.push_back(corner(i, j + 1));
      vertices_.push_back(corner(i + 1, j + 1));
      for (int c : corners) indices_.push_back(base + c);
    }
  }
}

int Renderer::piecesFor(SDL_Texture* texture, const SDL_Vertex (&quad)[4]) {
  // SDL 2.26's software triangle filler overflows its integer arithmetic, and then samples
  // outside the texture, once (triangle area in pixels) × (texture side) gets near 2^30. Big
  // turned pictures are therefore drawn in smaller pieces, well below that.
  constexpr double kLimit = 2.0e8;
  int w = 0, h = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  const double ax = quad[1].position.x - quad[0].position.x,
               ay = quad[1].position.y - quad[0].position.y;
  const double bx = quad[2].position.x - quad[0].position.x,
               by = quad[2].position.y - quad[0].position.y;
  // The cross product is the quad's area, twice that of one triangle. A turned 1000 x 1000 quad
  // with a 2048-pixel texture side gives 2.048e9; divided by kLimit that is 10.24, whose root 3.2
  // rounds up to 4. Each of the 16 pieces then carries 1.28e8, under the limit. The cap of 32
  // bounds the grid at 1024 cells.
  const double load = std::fabs(ax * by - ay * bx) * std::max(w, h);
  if (load <= kLimit) return 1;
  return std::min(32, static_cast<int>(std::ceil(std::sqrt(load / kLimit))));
}

// With nothing queued this draws nothing and counts no batch, so callers need not check first.
void Renderer::flush() {
  if (!vertices_.empty() && batchTexture_) {
    SDL_SetTextureColorMod(batchTexture_, 255, 255, 255);  // the vertices carry the colour
    SDL_SetTextureAlphaMod(batchTexture_, 255);
    SDL_SetTextureBlendMode(batchTexture_, batchBlend_);
    SDL_RenderGeometry(target_, batchTexture_, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    ++stats_.batches;
  }
  vertices_.clear();
  indices_.clear();
  batchTexture_ = nullptr;
}

}  // namespace stage::sdl
