#include "soft_renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "soft_picture.h"
#include "stage/engine.h"
#include "stage/image.h"
#include "stage/particle_emitter.h"
#include "stage/scene_runner.h"
#include "stage/texture_cache.h"

namespace stage::soft {

// What this renderer keeps in a texture's slot. `picture` is null for a picture that could not
// be decoded (not retried every frame) and for one of a single colour (filled).
struct Renderer::Upload : RendererUpload {
  explicit Upload(uint64_t owner) : RendererUpload(owner) {}
  std::shared_ptr<Picture> picture;
};

namespace {

Blend blendOf(QuadBlend blend) {
  switch (blend) {
    case QuadBlend::Copy:
      return Blend::Copy;
    case QuadBlend::Add:
      return Blend::Add;
    case QuadBlend::Normal:
      break;
  }
  return Blend::Normal;
}

}  // namespace

// Corners in canvas pixels (top-left, top-right, bottom-left, bottom-right of the picture) and
// the picture's horizontal texture coordinate at the left and right corners, vertical at the
// top and bottom ones (0..1; swapped for a flip).
struct Renderer::Quad {
  Vec2 p[4];
  float u0 = 0.0f, u1 = 1.0f, v0 = 0.0f, v1 = 1.0f;
};

// A quad of a frame: where, from what and how it is drawn, and the pixels it may touch (on the
// canvas). `serial` is the picture's (0 for a fill), so that the last frame's list compares with
// this one's without its pictures being alive.
struct Renderer::Drawn {
  Quad quad;
  Picture* picture = nullptr;  // this frame only
  uint64_t serial = 0;
  uint32_t color = 0;
  Blend blend = Blend::Normal;
  Modulate m;
  PixelRect bounds;
  bool upright = true;
  bool counted = true;   // a sprite or particle (not the clear colour or the fade's overlay)
  unsigned outcome = 0;  // what drawing it did this frame

  // Whether the two draw the same pixels the same way.
  bool sameAs(const Drawn& o) const;
};

Renderer::Renderer(Canvas canvas)
    : canvas_(canvas),
      id_(RendererUpload::newOwnerId()),
      row_(static_cast<size_t>(std::max(canvas.width, 0))),
      dot_(std::make_unique<Picture>(particleDot())),
      decoder_([](const Image& pixels) { return std::make_shared<Picture>(pixels); }) {}

Renderer::~Renderer() {
  uploaded_.takeAll([this](const std::shared_ptr<Texture>& texture) {
    if (texture->uploadSlot().of<Upload>(id_)) texture->uploadSlot().hold(nullptr);
  });
}

const RendererUpload* Renderer::uploadFor(const std::shared_ptr<Texture>& texture) {
  const Upload* held = upload(texture, nullptr);
  return held->picture ? held : nullptr;
}

const Renderer::Upload* Renderer::upload(const std::shared_ptr<Texture>& texture,
                                         std::shared_ptr<Picture> converted) {
  UploadSlot& slot = texture->uploadSlot();
  // One of another renderer's (a window's) is replaced: this one needs its own.
  if (const Upload* mine = slot.of<Upload>(id_)) return mine;
  auto made = std::make_unique<Upload>(id_);
  if (converted) {
    made->picture = std::move(converted);  // premultiplied on the decoding thread
    ++stats_.uploads;
  } else if (const Image* image = pixelsToUpload(*texture)) {
    made->picture = std::make_shared<Picture>(*image);
    ++stats_.uploads;
  }
  const Upload* held = made.get();
  slot.hold(std::move(made));
  texture->releaseUploadedPixels();
  uploaded_.add(texture);
  return held;
}

void Renderer::draw(const SceneRunner& runner) {
  stats_ = FrameStats{};
  prepareAhead();
  drawFrame(builder_.build(runner, canvas_.width, canvas_.height, *this));
}

void Renderer::drawTree(Node* root, Size designSize, uint8_t fade) {
  stats_ = FrameStats{};
  drawFrame(builder_.build(root, designSize, fade, canvas_.width, canvas_.height, *this));
}

void Renderer::prepareAhead() {
  stats_.preparedAhead = decoder_.prepare(
      textures(), kPrepareAheadSeconds,
      [this](const std::shared_ptr<Texture>& texture, const std::shared_ptr<void>& converted) {
        upload(texture, std::static_pointer_cast<Picture>(converted));
      });
}

uint32_t Renderer::clearPixel() const {
  return 0xFF000000u | (uint32_t{clear_.r} << 16) | (uint32_t{clear_.g} << 8) | uint32_t{clear_.b};
}

void Renderer::drawFrame(const Frame& frame) {
  ++frame_;
  if (!canvas_.pixels || canvas_.width <= 0 || canvas_.height <= 0) return;
  collect(frame);
  findDamage();
  stats_.redrawn = damage_.pixels();
  for (const PixelRect& rect : damage_.rects()) {
    for (Drawn& d : drawn_) {
      const PixelRect clip = d.bounds.intersection(rect);
      if (!clip.empty()) d.outcome |= drawQuad(d, clip);
    }
  }
  for (const Drawn& d : drawn_) {
    if (!d.counted) continue;
    if (d.outcome & kDrew) ++stats_.quads;
    if (d.outcome & kSampled) ++stats_.sampled;
  }
  std::swap(drawn_, lastDrawn_);
  lastKnown_ = true;
}

void Renderer::collect(const Frame& frame) {
  drawn_.clear();
  if (frame.clearShows) {
    const auto w = static_cast<float>(canvas_.width), h = static_cast<float>(canvas_.height);
    add(Quad{{{0, 0}, {w, 0}, {0, h}, {w, h}}}, nullptr, clearPixel(), Blend::Copy, Modulate{},
        false);
  }
  for (const FrameQuad& q : frame.quads) {
    const Quad quad{
        {q.corners[0], q.corners[1], q.corners[2], q.corners[3]}, q.u0, q.u1, q.v0, q.v1};
    const Modulate m = Modulate::of(q.color.r, q.color.g, q.color.b, q.color.a);
    const bool counted = q.kind != FrameQuad::Kind::Fade;
    switch (q.source) {
      case FrameQuad::Source::Fill: {
        const uint32_t color = modulate(premultiply(q.fill.r, q.fill.g, q.fill.b, q.fill.a), m);
        if ((color >> 24) != 0) add(quad, nullptr, color, blendOf(q.blend), Modulate{}, counted);
        break;
      }
      case FrameQuad::Source::Picture:
        add(quad, static_cast<const Upload*>(q.picture)->picture.get(), 0, blendOf(q.blend), m,
            counted);
        break;
      case FrameQuad::Source::Dot:
        add(quad, dot_.get(), 0, blendOf(q.blend), m, counted);
        break;
    }
  }
}

bool Renderer::upright(const Quad& quad) {
  const float slack = 1e-3f;
  return std::fabs(quad.p[1].y - quad.p[0].y) < slack &&
         std::fabs(quad.p[2].x - quad.p[0].x) < slack;
}

Renderer::Edges Renderer::uprightEdges(const Quad& quad) {
  const Vec2 &tl = quad.p[0], &tr = quad.p[1], &bl = quad.p[2];
  return {std::lround(std::min(tl.x, tr.x)), std::lround(std::min(tl.y, bl.y)),
          std::lround(std::max(tl.x, tr.x)), std::lround(std::max(tl.y, bl.y))};
}

void Renderer::add(const Quad& quad, Picture* picture, uint32_t color, Blend blend,
                   const Modulate& m, bool counted) {
  Drawn d;
  d.quad = quad;
  d.picture = picture;
  d.serial = picture ? picture->serial() : 0;
  d.color = color;
  d.blend = blend;
  d.m = m;
  d.upright = upright(quad);
  if (d.upright) {
    const Edges e = uprightEdges(quad);
    auto pixel = [](long v) { return static_cast<int>(std::clamp(v, -1L, 1L << 30)); };
    d.bounds = {pixel(e.x0), pixel(e.y0), pixel(e.x1), pixel(e.y1)};
  } else {
    // Every pixel whose centre may lie inside.
    float left = quad.p[0].x, right = left, top = quad.p[0].y, bottom = top;
    for (const Vec2& p : quad.p) {
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
    auto pixel = [](float v) {  // NaN (a degenerate transform) gives -1: off the canvas
      return v > -1.0f ? (v < 1e9f ? static_cast<int>(v) : 1000000000) : -1;
    };
    d.bounds = {pixel(std::floor(left)), pixel(std::floor(top)), pixel(std::ceil(right)),
                pixel(std::ceil(bottom))};
  }
  d.bounds = d.bounds.intersection({0, 0, canvas_.width, canvas_.height});
  if (d.bounds.empty()) return;
  d.counted = counted;
  drawn_.push_back(d);
}

bool Renderer::Drawn::sameAs(const Drawn& o) const {
  for (int i = 0; i < 4; ++i) {
    if (!(quad.p[i].x == o.quad.p[i].x) || !(quad.p[i].y == o.quad.p[i].y)) return false;
  }
  return quad.u0 == o.quad.u0 && quad.u1 == o.quad.u1 && quad.v0 == o.quad.v0 &&
         quad.v1 == o.quad.v1 && serial == o.serial && color == o.color && blend == o.blend &&
         m.r == o.m.r && m.g == o.m.g && m.b == o.m.b && m.a == o.m.a;
}

void Renderer::findDamage() {
  damage_.reset(canvas_.width, canvas_.height);
  if (!lastKnown_) {
    damage_.addAll();
    damage_.settle();
    return;
  }
  unpairedLast_.clear();
  unpairedNow_.clear();
  pairInOrder(
      lastDrawn_.size(), drawn_.size(),
      [this](size_t i, size_t j) { return lastDrawn_[i].sameAs(drawn_[j]); }, unpairedLast_,
      unpairedNow_);
  for (size_t i : unpairedLast_) damage_.add(lastDrawn_[i].bounds);
  for (size_t j : unpairedNow_) damage_.add(drawn_[j].bounds);
  damage_.settle();
}

unsigned Renderer::drawQuad(const Drawn& d, const PixelRect& clip) {
  return d.upright ? drawUpright(d, clip) : drawTurned(d, clip);
}

unsigned Renderer::drawUpright(const Drawn& d, const PixelRect& clip) {
  const Quad& quad = d.quad;
  const Vec2& tl = quad.p[0];
  const Vec2& tr = quad.p[1];
  const Vec2& bl = quad.p[2];
  // Whole pixels (the bounds, before the canvas clipped them), of which the clip's are drawn.
  const Edges e = uprightEdges(quad);
  const long x0 = e.x0, x1 = e.x1, y0 = e.y0, y1 = e.y1;
  const long cx0 = clip.x0, cx1 = clip.x1, cy0 = clip.y0, cy1 = clip.y1;
  if (cx1 <= cx0 || cy1 <= cy0) return 0;
  const int n = static_cast<int>(cx1 - cx0);
  if (!d.picture) {
    for (long y = cy0; y < cy1; ++y)
      fillRow(canvas_.row(static_cast<int>(y)) + cx0, n, d.color, d.blend);
    return kDrew;
  }
  const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
  const bool mirrorX = (tr.x < tl.x) != (quad.u1 < quad.u0);
  const bool mirrorY = (bl.y < tl.y) != (quad.v1 < quad.v0);
  // A copy at the drawn size only for quads of at most twice the canvas: a picture blown up far
  // beyond the screen is sampled. None is made in a frame that redraws under half of the quad:
  // sampling that part costs less.
  const long size = static_cast<long>(w) * h;
  const bool mayCopy = 2L * (cx1 - cx0) * (cy1 - cy0) >= size;
  const uint32_t* source = size <= 2L * canvas_.width * canvas_.height
                               ? d.picture->uprightAt(w, h, mirrorX, mirrorY, frame_, mayCopy)
                               : nullptr;
  const int c = static_cast<int>(cx0 - x0);
  if (source) {
    for (long y = cy0; y < cy1; ++y) {
      const int r = static_cast<int>(y - y0);
      compositeRow(canvas_.row(static_cast<int>(y)) + cx0, source + static_cast<size_t>(r) * w + c,
                   n, d.blend, d.m);
    }
    return kDrew;
  }
  Picture::UprightRows rows(*d.picture, w, h, mirrorX, mirrorY, c, n);
  for (long y = cy0; y < cy1; ++y) {
    rows.row(static_cast<int>(y - y0), row_.data());
    compositeRow(canvas_.row(static_cast<int>(y)) + cx0, row_.data(), n, d.blend, d.m);
  }
  return kDrew | kSampled;
}

unsigned Renderer::drawTurned(const Drawn& d, const PixelRect& clip) {
  const Quad& quad = d.quad;
  Picture* picture = d.picture;
  const Vec2& tl = quad.p[0];
  const double e1x = quad.p[1].x - tl.x, e1y = quad.p[1].y - tl.y;  // along the top edge
  const double e2x = quad.p[2].x - tl.x, e2y = quad.p[2].y - tl.y;  // down the left edge
  const double det = e1x * e2y - e1y * e2x;
  if (std::fabs(det) < 1e-6) return 0;  // flat: a scale of 0
  // The bounds are the rows and columns the quad may touch: only the clip's are visited.
  const long ry0 = clip.y0, ry1 = clip.y1;
  // Where along the quad a canvas point lies: s across (0..1 from the left edge), t down.
  const double sx = e2y / det, tx = -e1y / det;  // per pixel to the right
  const double du = quad.u1 - quad.u0, dv = quad.v1 - quad.v0;
  const double pw = picture ? picture->width() : 1, ph = picture ? picture->height() : 1;
  unsigned outcome = 0;
  for (long y = ry0; y < ry1; ++y) {
    const double py = static_cast<double>(y) + 0.5 - tl.y;
    const double s0 = (-e2x * py) / det - sx * tl.x;  // s at canvas x = 0
    const double t0 = (e1x * py) / det - tx * tl.x;
    // The canvas x range where 0 <= s <= 1 and 0 <= t <= 1.
    double lo = -1e30, hi = 1e30;
    auto within = [&](double slope, double at0) {
      if (std::fabs(slope) < 1e-12) {
        if (at0 < 0.0 || at0 > 1.0) hi = lo;
        return;
      }
      const double a = -at0 / slope, b = (1.0 - at0) / slope;
      lo = std::max(lo, std::min(a, b));
      hi = std::min(hi, std::max(a, b));
    };
    within(sx, s0);
    within(tx, t0);
    if (!(hi > lo)) continue;
    // Pixels whose centre lies in [lo, hi), on the canvas: the row's run. Its part inside the
    // clip is drawn, sampled as that part of the whole run.
    const long xa = std::max(0L, static_cast<long>(std::ceil(lo - 0.5)));
    const long xb =
        std::min(static_cast<long>(canvas_.width), static_cast<long>(std::ceil(hi - 0.5)));
    const long ca = std::max(xa, static_cast<long>(clip.x0));
    const long cb = std::min(xb, static_cast<long>(clip.x1));
    if (cb <= ca) continue;
    outcome = kDrew;
    const int n = static_cast<int>(cb - ca);
    uint32_t* dst = canvas_.row(static_cast<int>(y)) + ca;
    if (!picture) {
      fillRow(dst, n, d.color, d.blend);
      continue;
    }
    const double cx = static_cast<double>(xa) + 0.5;
    const double s = s0 + sx * cx, t = t0 + tx * cx;
    picture->sampleRow((quad.u0 + s * du) * pw - 0.5, (quad.v0 + t * dv) * ph - 0.5, sx * du * pw,
                       tx * dv * ph, static_cast<int>(ca - xa), n, row_.data());
    compositeRow(dst, row_.data(), n, d.blend, d.m);
  }
  if (outcome && picture) outcome |= kSampled;
  return outcome;
}

}  // namespace stage::soft
