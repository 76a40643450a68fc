// The software rasterizer's pixels and the row operations every drawing is made of.
//
// A canvas holds opaque pixels as 32-bit words 0xXXRRGGBB (the byte order of SDL's RGB888:
// blue first in memory); the top byte is not used. Pictures are held premultiplied as
// 0xAARRGGBB words, so that a row is composited onto the canvas lane by lane. Rounding is exact
// (x · y / 255 rounded to the nearest), and results saturate at 255.
#pragma once

#include <cstdint>

namespace stage::soft {

// Where a frame is drawn: `width` × `height` pixels, rows `pitch` pixels apart, top row first.
// Not owned.
struct Canvas {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // in pixels

  uint32_t* row(int y) const { return pixels + static_cast<long>(y) * pitch; }
};

// How a source pixel meets the canvas. Copy: the source replaces the canvas (an opaque
// picture); Normal: source over canvas; Add: the source's colour is added (glowing particles).
enum class Blend { Copy, Normal, Add };

// Factors applied to a premultiplied source pixel before it is composited, each 0..255 meaning
// 0..1: the colour channels by tint × opacity, the alpha by opacity.
struct Modulate {
  uint8_t r = 255, g = 255, b = 255, a = 255;

  // From a tint and an opacity.
  static Modulate of(uint8_t tintR, uint8_t tintG, uint8_t tintB, uint8_t opacity);
  bool identity() const { return (r & g & b & a) == 255; }
};

// Premultiplied 0xAARRGGBB from straight-alpha channels.
uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// `pixel` with `m` applied.
uint32_t modulate(uint32_t pixel, const Modulate& m);

// Composites `n` premultiplied pixels of `src`, modulated by `m`, onto `dst`.
void compositeRow(uint32_t* dst, const uint32_t* src, int n, Blend blend, const Modulate& m);
// Composites `n` pixels of one premultiplied colour onto `dst`.
void fillRow(uint32_t* dst, int n, uint32_t color, Blend blend);

}  // namespace stage::soft
