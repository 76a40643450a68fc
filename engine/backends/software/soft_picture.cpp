#include "soft_picture.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "canvas_spans.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stage::soft {
namespace {

// Pictures are made on the decoding thread too.
uint64_t nextSerial() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Sizes remembered for "asked for on two frames running": enough for a picture drawn a few ways.
constexpr size_t kMaxAsks = 4;

// p + (q - p) · f / 256, per channel, two channels at a time.
inline uint32_t lerp(uint32_t p, uint32_t q, uint32_t f) {
  const uint32_t g = 256 - f;
  const uint32_t rb = (((p & 0x00FF00FFu) * g + (q & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
  const uint32_t ag = (((p >> 8) & 0x00FF00FFu) * g + ((q >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
  return rb | ag;
}

// The bilinear mix of a pixel, its right neighbour and the two below them (wx, wy: 0..255
// towards the right and the lower ones): down first, then across.
inline uint32_t bilinear(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t wx,
                         uint32_t wy) {
  return lerp(lerp(tl, bl, wy), lerp(tr, br, wy), wx);
}

// The same for a pixel and its right neighbour side by side at `top`, and the two at `bottom`.
inline uint32_t bilinearAt(const uint32_t* top, const uint32_t* bottom, uint32_t wx, uint32_t wy) {
#if defined(__SSE2__)
  // Both pixels of a row in one register, channels in 16-bit lanes; the same arithmetic.
  const __m128i zero = _mm_setzero_si128();
  const __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)), zero);
  const __m128i b =
      _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom)), zero);
  const auto down = static_cast<short>(wy), across = static_cast<short>(wx);
  const __m128i v = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(t, _mm_set1_epi16(static_cast<short>(256 - down))),
                    _mm_mullo_epi16(b, _mm_set1_epi16(down))),
      8);
  __m128i h = _mm_mullo_epi16(
      v,
      _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(256 - across)), _mm_set1_epi16(across)));
  h = _mm_srli_epi16(_mm_add_epi16(h, _mm_srli_si128(h, 8)), 8);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(h, zero)));
#else
  return bilinear(top[0], top[1], bottom[0], bottom[1], wx, wy);
#endif
}

}  // namespace

Picture::Picture(const Image& image)
    : width_(image.width()), height_(image.height()), serial_(nextSerial()) {
  const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  pixels_.resize(count);
  const uint8_t* in = image.data();
  uint32_t* out = pixels_.data();
  size_t i = 0;
  uint32_t alphaAll = 0xFF;
#if defined(__SSE2__)
  // Four pixels at a time: RGBA bytes to 16-bit lanes, times alpha / 255, reordered to B, G, R, A.
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaLane = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
  const __m128i alphaOne = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
  __m128i alphaAnd = _mm_set1_epi8(-1);
  auto convert = [&](__m128i rgba) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(rgba, 0xFF), 0xFF);
    // Colour lanes times alpha; the alpha lane times 255 (so it stays itself).
    const __m128i factor = _mm_or_si128(_mm_andnot_si128(alphaLane, alpha), alphaOne);
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(rgba, factor), _mm_set1_epi16(128));
    t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, _MM_SHUFFLE(3, 0, 1, 2)),
                               _MM_SHUFFLE(3, 0, 1, 2));
  };
  for (; i + 4 <= count; i += 4) {
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 4));
    alphaAnd = _mm_and_si128(alphaAnd, px);
    const __m128i lo = convert(_mm_unpacklo_epi8(px, zero));
    const __m128i hi = convert(_mm_unpackhi_epi8(px, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  alignas(16) uint8_t lanes[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), alphaAnd);
  alphaAll = lanes[3] & lanes[7] & lanes[11] & lanes[15];
#endif
  for (; i < count; ++i) {
    const uint8_t* p = in + i * 4;
    out[i] = premultiply(p[0], p[1], p[2], p[3]);
    alphaAll &= p[3];
  }
  opaque_ = alphaAll == 0xFF;
}

const uint32_t* Picture::uprightAt(int w, int h, bool mirrorX, bool mirrorY, uint64_t frame,
                                   bool mayCopy) {
  if (w == width_ && h == height_ && !mirrorX && !mirrorY) return pixels_.data();
  const Key key{w, h, mirrorX, mirrorY};
  for (Copy& copy : copies_) {
    if (copy.key == key) {
      copy.lastDrawn = frame;
      return copy.pixels.data();
    }
  }
  auto ask = std::find_if(asks_.begin(), asks_.end(), [&](const Ask& a) { return a.key == key; });
  if (ask == asks_.end()) {
    if (asks_.size() < kMaxAsks) {
      asks_.push_back({key, frame});
    } else {
      *std::min_element(asks_.begin(), asks_.end(), [](const Ask& a, const Ask& b) {
        return a.frame < b.frame;
      }) = {key, frame};
    }
    return nullptr;
  }
  const bool twoRunning = ask->frame + 1 == frame;
  if (ask->frame != frame) ask->frame = frame;
  if (!twoRunning || !mayCopy) return nullptr;

  asks_.erase(ask);
  if (copies_.size() >= static_cast<size_t>(kMaxCopies)) {
    copies_.erase(
        std::min_element(copies_.begin(), copies_.end(),
                         [](const Copy& a, const Copy& b) { return a.lastDrawn < b.lastDrawn; }));
  }
  Copy copy{key, frame, std::vector<uint32_t>(static_cast<size_t>(w) * static_cast<size_t>(h))};
  sampleUpright(w, h, mirrorX, mirrorY, copy.pixels.data());
  copies_.push_back(std::move(copy));
  return copies_.back().pixels.data();
}

namespace {

constexpr double kOne = 65536.0;  // 16.16 fixed point

// A run's start in 16.16, clamped to just around the picture (limit: its last pixel's position)
// so that nothing overflows.
int32_t fixedStart(double v, int32_t limit) {
  return static_cast<int32_t>(std::floor(std::clamp(v * kOne, -kOne, limit + kOne)));
}

// A run's step in 16.16, clamped to the largest picture's size.
int32_t fixedStep(double d) {
  return static_cast<int32_t>(std::lround(std::clamp(d, -16384.0, 16384.0) * kOne));
}

// Narrows [lo, hi) to the steps i at which f + i·step stays in [0, limit).
void keepInside(int64_t f, int64_t step, int64_t limit, int& lo, int& hi) {
  if (step == 0) {
    if (f < 0 || f >= limit) hi = lo;
    return;
  }
  // Smallest i with f + i·step >= 0 (step > 0), largest with f + i·step < limit, and mirrored.
  auto ceilDiv = [](int64_t a, int64_t b) {
    return a / b + ((a % b != 0) && ((a < 0) == (b < 0)));
  };
  auto floorDiv = [](int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
  };
  int64_t first, last;
  if (step > 0) {
    first = ceilDiv(-f, step);
    last = floorDiv(limit - 1 - f, step);
  } else {
    first = ceilDiv(limit - 1 - f, step);
    last = floorDiv(-f, step);
  }
  lo = static_cast<int>(std::clamp<int64_t>(std::max<int64_t>(lo, first), lo, hi));
  hi = static_cast<int>(std::clamp<int64_t>(std::min<int64_t>(hi, last + 1), lo, hi));
}

// The vertical half of a bilinear sample for `n` neighbouring pixels: `top` and `bottom` mixed
// at wy / 256 towards `bottom`, each channel rounded down as in bilinearAt.
void mixDown(const uint32_t* top, const uint32_t* bottom, uint32_t wy, int n, uint32_t* out) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i down = _mm_set1_epi16(static_cast<short>(wy));
  const __m128i up = _mm_set1_epi16(static_cast<short>(256 - wy));
  auto mix = [&](__m128i t, __m128i b) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, up), _mm_mullo_epi16(b, down)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
    const __m128i lo = mix(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero));
    const __m128i hi = mix(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) out[i] = lerp(top[i], bottom[i], wy);
}

}  // namespace

void Picture::sampleInside(int32_t fx, int32_t sx, int32_t fy, int32_t sy, int n,
                           uint32_t* out) const {
  int i = 0;
#if defined(__SSE2__)
  // Two pixels a round, with bilinearAt's arithmetic: each one's two pairs of neighbours side by
  // side in one register, mixed down by its own weight, then across.
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(256);
  auto pairs = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool below) {
    const uint32_t* a = row((y0 >> 16) + (below ? 1 : 0)) + (x0 >> 16);
    const uint32_t* b = row((y1 >> 16) + (below ? 1 : 0)) + (x1 >> 16);
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
  };
  auto down = [&](__m128i t, __m128i b, int32_t y) {
    const __m128i w = _mm_set1_epi16(static_cast<short>((y >> 8) & 0xFF));
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(t, _mm_sub_epi16(full, w)), _mm_mullo_epi16(b, w)), 8);
  };
  auto across = [&](__m128i v, int32_t x) {
    const __m128i w = _mm_set1_epi16(static_cast<short>((x >> 8) & 0xFF));
    return _mm_mullo_epi16(v, _mm_unpacklo_epi64(_mm_sub_epi16(full, w), w));
  };
  for (; i + 2 <= n; i += 2) {
    const int32_t x0 = fx, y0 = fy, x1 = fx + sx, y1 = fy + sy;
    fx += 2 * sx;
    fy += 2 * sy;
    const __m128i t = pairs(x0, y0, x1, y1, false), b = pairs(x0, y0, x1, y1, true);
    const __m128i a = across(down(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero), y0), x0);
    const __m128i c = across(down(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero), y1), x1);
    const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(a, c), _mm_unpackhi_epi64(a, c));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i),
                     _mm_packus_epi16(_mm_srli_epi16(sum, 8), zero));
  }
#endif
  for (; i < n; ++i, fx += sx, fy += sy) {
    const uint32_t* top = row(fy >> 16) + (fx >> 16);
    const uint32_t* bottom = top + width_;
    const uint32_t wx = static_cast<uint32_t>(fx >> 8) & 0xFF;
    const uint32_t wy = static_cast<uint32_t>(fy >> 8) & 0xFF;
    out[i] = bilinearAt(top, bottom, wx, wy);
  }
}

uint32_t Picture::clampedAt(int64_t fx, int64_t fy) const {
  const int32_t maxX = (width_ - 1) << 16, maxY = (height_ - 1) << 16;
  const auto cx = static_cast<int32_t>(std::clamp<int64_t>(fx, 0, maxX));
  const auto cy = static_cast<int32_t>(std::clamp<int64_t>(fy, 0, maxY));
  const int x0 = cx >> 16, y0 = cy >> 16;
  const int x1 = std::min(x0 + 1, width_ - 1), y1 = std::min(y0 + 1, height_ - 1);
  const uint32_t wx = static_cast<uint32_t>(cx >> 8) & 0xFF;
  const uint32_t wy = static_cast<uint32_t>(cy >> 8) & 0xFF;
  const uint32_t* top = row(y0);
  const uint32_t* bottom = row(y1);
  return bilinear(top[x0], top[x1], bottom[x0], bottom[x1], wx, wy);
}

void Picture::sampleRow(double x, double y, double dx, double dy, int first, int n,
                        uint32_t* out) const {
  if (n <= 0) return;
  if (width_ <= 0 || height_ <= 0) {
    std::fill_n(out, n, 0u);
    return;
  }
  const int32_t maxX = (width_ - 1) << 16, maxY = (height_ - 1) << 16;
  const int32_t fx0 = fixedStart(x, maxX), fy0 = fixedStart(y, maxY);
  const int32_t sx = fixedStep(dx), sy = fixedStep(dy);

  // Steps first..first+n of the run, out[0] being step `first`. Pixels whose sample and its right
  // and lower neighbours are inside need no clamping: the middle of the run. Its ends (the
  // picture's rim) are clamped.
  const int end = first + n;
  int lo = first, hi = end;
  keepInside(fx0, sx, maxX, lo, hi);
  keepInside(fy0, sy, maxY, lo, hi);
  auto clamped = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      out[i - first] = clampedAt(fx0 + int64_t{sx} * i, fy0 + int64_t{sy} * i);
    }
  };
  if (hi <= lo) {
    clamped(first, end);
    return;
  }
  clamped(first, lo);
  // Inside the picture from here to hi, so these and every step up to hi fit.
  auto fx = static_cast<int32_t>(fx0 + int64_t{sx} * lo);
  auto fy = static_cast<int32_t>(fy0 + int64_t{sy} * lo);
  sampleInside(fx, sx, fy, sy, hi - lo, out + (lo - first));
  clamped(hi, end);
}

void Picture::sampleUpright(int w, int h, bool mirrorX, bool mirrorY, uint32_t* out) const {
  UprightRows rows(*this, w, h, mirrorX, mirrorY, 0, w);
  for (int r = 0; r < h; ++r) rows.row(r, out + static_cast<size_t>(r) * w);
}

// The same runs as sampleRow's for an upright row (dy = 0), split as it splits them: the middle
// of the row (mixed down once, then across) and its ends, clamped to the rim.
Picture::UprightRows::UprightRows(const Picture& picture, int w, int h, bool mirrorX, bool mirrorY,
                                  int c0, int n)
    : picture_(picture), h_(h), mirrorY_(mirrorY), c0_(c0), n_(std::max(n, 0)) {
  // Pixel centres of the w × h output mapped onto the picture's pixel centres. The run starts at
  // the row's first column whatever c0 is, so that a part of a row is exactly that part of the
  // whole row (and of the copy sampleUpright makes).
  const double stepX = static_cast<double>(picture.width_) / w;
  stepY_ = static_cast<double>(picture.height_) / h;
  const double x = mirrorX ? (w - 1 + 0.5) * stepX - 0.5 : 0.5 * stepX - 0.5;
  const double dx = mirrorX ? -stepX : stepX;
  if (n_ == 0 || picture.width_ <= 0 || picture.height_ <= 0) return;
  const int32_t maxX = (picture.width_ - 1) << 16;
  fx0_ = fixedStart(x, maxX);
  sx_ = fixedStep(dx);
  lo_ = c0_;
  hi_ = c0_ + n_;
  keepInside(fx0_, sx_, maxX, lo_, hi_);
  if (hi_ <= lo_) {
    lo_ = hi_ = c0_;  // every pixel clamped
    return;
  }
  const auto fx = static_cast<int32_t>(fx0_ + int64_t{sx_} * lo_);
  const int count = hi_ - lo_;
  first_ = std::min(fx, fx + sx_ * (count - 1)) >> 16;
  const int last = (std::max(fx, fx + sx_ * (count - 1)) >> 16) + 1;
  columns_ = last - first_ + 1;
  sparse_ = columns_ > 2 * count;
  at_.resize(static_cast<size_t>(count));
  weight_.resize(static_cast<size_t>(count) * 8);
  int32_t a = fx - (first_ << 16);
  for (int i = 0; i < count; ++i, a += sx_) {
    at_[static_cast<size_t>(i)] = a >> 16;
    const auto across = static_cast<uint16_t>((a >> 8) & 0xFF);
    uint16_t* weight = &weight_[static_cast<size_t>(i) * 8];
    std::fill(weight, weight + 4, static_cast<uint16_t>(256 - across));
    std::fill(weight + 4, weight + 8, across);
  }
  if (!sparse_) mixed_.resize(static_cast<size_t>(columns_) + 1);
}

void Picture::UprightRows::row(int r, uint32_t* out) {
  if (n_ == 0) return;
  const Picture& p = picture_;
  if (p.width_ <= 0 || p.height_ <= 0) {
    std::fill_n(out, n_, 0u);
    return;
  }
  const int32_t maxY = (p.height_ - 1) << 16;
  const int rr = mirrorY_ ? h_ - 1 - r : r;
  const int32_t fy = fixedStart((rr + 0.5) * stepY_ - 0.5, maxY);
  // A row above the top or on or below the bottom row of pixels is clamped whole.
  const bool inside = fy >= 0 && fy < maxY;
  const int lo = inside ? lo_ : c0_, hi = inside ? hi_ : c0_;
  auto clamped = [&](int i) { return p.clampedAt(fx0_ + int64_t{sx_} * i, fy); };
  for (int i = c0_; i < lo; ++i) out[i - c0_] = clamped(i);
  if (hi > lo) {
    uint32_t* run = out + (lo - c0_);
    const uint32_t* top = p.row(fy >> 16) + first_;
    const uint32_t* bottom = top + p.width_;
    const uint32_t wy = static_cast<uint32_t>(fy >> 8) & 0xFF;
    const int count = hi - lo;
    if (sparse_) {
      for (int i = 0; i < count; ++i) {
        const int x = at_[static_cast<size_t>(i)];
        run[i] = bilinearAt(top + x, bottom + x, weight_[static_cast<size_t>(i) * 8 + 4], wy);
      }
    } else {
      mixDown(top, bottom, wy, columns_, mixed_.data());
      const uint32_t* mixed = mixed_.data();
      int i = 0;
#if defined(__SSE2__)
      // Two pixels a round, each pixel's pair of neighbours in 16-bit lanes times its weights,
      // halves added.
      const __m128i zero = _mm_setzero_si128();
      auto weighted = [&](int k) {
        const __m128i pair = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mixed + at_[static_cast<size_t>(k)])),
            zero);
        return _mm_mullo_epi16(pair, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                         &weight_[static_cast<size_t>(k) * 8])));
      };
      for (; i + 2 <= count; i += 2) {
        const __m128i a = weighted(i), b = weighted(i + 1);
        const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(run + i),
                         _mm_packus_epi16(_mm_srli_epi16(sum, 8), zero));
      }
#endif
      for (; i < count; ++i) {
        const int x = at_[static_cast<size_t>(i)];
        run[i] = lerp(mixed[x], mixed[x + 1], weight_[static_cast<size_t>(i) * 8 + 4]);
      }
    }
  }
  for (int i = std::max(hi, lo); i < c0_ + n_; ++i) out[i - c0_] = clamped(i);
}

size_t Picture::copyBytes() const {
  size_t bytes = 0;
  for (const Copy& copy : copies_) bytes += copy.pixels.size() * sizeof(uint32_t);
  return bytes;
}

}  // namespace stage::soft
