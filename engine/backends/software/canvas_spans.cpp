/*
 * Composites rows of premultiplied 32-bit pixels onto the canvas, four at a time with SSE2 and
 * singly for the row's tail or on other machines. compositeRow first multiplies each source pixel
 * by the tint and opacity factors, then copies, adds or lays it over the canvas; fillRow does the
 * same for one colour already prepared. Both paths use the same rounded division by 255, so a
 * pixel's colour does not depend on where in the row it falls. Nothing is kept between calls.
 */
#include "canvas_spans.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stage::soft {
namespace {

// x · y / 255, rounded to the nearest, for x, y in 0..255.
inline uint32_t mul255(uint32_t x, uint32_t y) {
  // Divides by 255 without a division, exactly for products up to 255 · 255. For 200 · 100, t is
  // 20128, t >> 8 is 78, and 20206 >> 8 gives 78, the rounding of 78.43.
  const uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

inline uint32_t channel(uint32_t pixel, int shift) {
  return (pixel >> shift) & 0xFF;
}

inline uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  // Only the colours are capped, since sums may pass 255; a must already fit in a byte.
  return (a << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
}

// One pixel, for row tails and machines without SSE2.
inline uint32_t compositePixel(uint32_t d, uint32_t s, Blend blend) {
  switch (blend) {
    case Blend::Copy:
      return s;
    case Blend::Add:
      return pack(channel(d, 24), channel(d, 16) + channel(s, 16), channel(d, 8) + channel(s, 8),
                  channel(d, 0) + channel(s, 0));
    case Blend::Normal:
      break;
  }
  const uint32_t keep = 255 - (s >> 24);
  // The source colour already carries its alpha, so only the canvas is scaled. A source channel of
  // 100 at alpha 128 over 200 gives 100 + 200 · 127 / 255 = 200. The canvas keeps its top byte
  // here, while the SSE2 path may change it; that byte is not used.
  return pack(channel(d, 24), channel(s, 16) + mul255(channel(d, 16), keep),
              channel(s, 8) + mul255(channel(d, 8), keep),
              channel(s, 0) + mul255(channel(d, 0), keep));
}

#if defined(__SSE2__)

// Rounded t / 255 in each 16-bit lane, for t = x · y with x, y in 0..255.
inline __m128i div255(__m128i t) {
  // The largest sum, 65025 + 128 + 254 = 65407, still fits an unsigned 16-bit lane, so the shifts
  // must be logical ones.
  t = _mm_add_epi16(t, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Four pixels times the factors of `m16` (b, g, r, a twice, in 16-bit lanes).
inline __m128i modulate4(__m128i s, __m128i m16) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), m16));
  const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), m16));
  return _mm_packus_epi16(lo, hi);
}

// d · (255 - alpha) / 255, for the alpha of each pixel in `keep16` (as 255 - alpha, broadcast
// over the pixel's four lanes).
inline __m128i scale4(__m128i d, __m128i keepLo, __m128i keepHi) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keepLo));
  const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keepHi));
  return _mm_packus_epi16(lo, hi);
}

// 255 - alpha of each of the four pixels of `s`, over that pixel's lanes: low and high pairs.
inline void keepOf(__m128i s, __m128i& keepLo, __m128i& keepHi) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ff = _mm_set1_epi16(255);
  const __m128i lo = _mm_unpacklo_epi8(s, zero);
  const __m128i hi = _mm_unpackhi_epi8(s, zero);
  // Alpha is lane 3 of each pixel; selector 0xFF copies it over all four lanes of both halves.
  keepLo = _mm_sub_epi16(ff, _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xFF), 0xFF));
  keepHi = _mm_sub_epi16(ff, _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xFF), 0xFF));
}

// Source over canvas for four pixels; skips the work for wholly clear or wholly opaque ones.
inline __m128i over4(__m128i s, __m128i d) {
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i a = _mm_and_si128(s, alpha);
  // Exact only for premultiplied pixels, where zero alpha means zero colour as well.
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xFFFF) return d;
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xFFFF) return s;
  __m128i keepLo, keepHi;
  keepOf(s, keepLo, keepHi);
  return _mm_adds_epu8(s, scale4(d, keepLo, keepHi));
}

inline __m128i load(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

#endif

}  // namespace

Modulate Modulate::of(uint8_t tintR, uint8_t tintG, uint8_t tintB, uint8_t opacity) {
  // Colours take the opacity too because the pixels are premultiplied: tint 128 at opacity 128
  // gives a factor of 64.
  return {static_cast<uint8_t>(mul255(tintR, opacity)),
          static_cast<uint8_t>(mul255(tintG, opacity)),
          static_cast<uint8_t>(mul255(tintB, opacity)), opacity};
}

uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return pack(a, mul255(r, a), mul255(g, a), mul255(b, a));
}

uint32_t modulate(uint32_t pixel, const Modulate& m) {
  return pack(mul255(channel(pixel, 24), m.a), mul255(channel(pixel, 16), m.r),
              mul255(channel(pixel, 8), m.g), mul255(channel(pixel, 0), m.b));
}

void compositeRow(uint32_t* dst, const uint32_t* src, int n, Blend blend, const Modulate& m) {
  if (n <= 0) return;
  const bool plain = m.identity();
  if (plain && blend == Blend::Copy) {
    std::memcpy(dst, src, static_cast<size_t>(n) * sizeof(uint32_t));
    return;
  }
  int i = 0;
#if defined(__SSE2__)
  // Blue first, matching the little-endian byte order of the pixel words.
  const __m128i m16 = _mm_setr_epi16(m.b, m.g, m.r, m.a, m.b, m.g, m.r, m.a);
  for (; i + 4 <= n; i += 4) {
    __m128i s = load(src + i);
    if (!plain) s = modulate4(s, m16);
    switch (blend) {
      case Blend::Copy:
        store(dst + i, s);
        break;
      case Blend::Normal:
        store(dst + i, over4(s, load(dst + i)));
        break;
      case Blend::Add:
        store(dst + i, _mm_adds_epu8(load(dst + i), s));
        break;
    }
  }
#endif
  // At most three pixels after the SSE2 loop, otherwise the whole row.
  for (; i < n; ++i) {
    const uint32_t s = plain ? src[i] : modulate(src[i], m);
    dst[i] = compositePixel(dst[i], s, blend);
  }
}

void fillRow(uint32_t* dst, int n, uint32_t color, Blend blend) {
  if (n <= 0) return;
  // With alpha 255 nothing of the canvas remains, so Normal is a plain fill.
  if (blend == Blend::Copy || (blend == Blend::Normal && (color >> 24) == 255)) {
    std::fill_n(dst, n, color);
    return;
  }
  // Black with some alpha must go on under Normal, because it darkens: 0x80000000 turns a channel
  // of 200 into 100.
  if ((color & 0x00FFFFFFu) == 0 && (blend == Blend::Add || (color >> 24) == 0)) return;
  int i = 0;
#if defined(__SSE2__)
  const __m128i s = _mm_set1_epi32(static_cast<int>(color));
  __m128i keepLo, keepHi;
  keepOf(s, keepLo, keepHi);
  for (; i + 4 <= n; i += 4) {
    const __m128i d = load(dst + i);
    store(dst + i,
          blend == Blend::Add ? _mm_adds_epu8(d, s) : _mm_adds_epu8(s, scale4(d, keepLo, keepHi)));
  }
#endif
  for (; i < n; ++i) dst[i] = compositePixel(dst[i], color, blend);
}

}  // namespace stage::soft
