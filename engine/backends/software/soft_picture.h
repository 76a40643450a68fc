// A picture as the software rasterizer keeps it: premultiplied pixels, read by bilinear sampling,
// and ready-made copies of the picture at the sizes it is drawn upright at.
//
// Drawing an upright picture at its own size is a row copy; drawing it at another size, or
// mirrored, samples every pixel. A picture drawn at the same other size (or mirrored the same
// way) on two frames running gets a copy made at that size, so that from then on it is a row
// copy too: a still sprite costs one sampling, an animated one (a pulsing button) is sampled
// each frame without filling memory with copies. At most kMaxCopies are kept, the least recently
// drawn one giving way.
#pragma once

#include <cstdint>
#include <vector>

#include "stage/image.h"

namespace stage::soft {

class Picture {
 public:
  static constexpr int kMaxCopies = 3;

  // Premultiplies `image` (straight RGBA).
  explicit Picture(const Image& image);

  int width() const { return width_; }
  int height() const { return height_; }
  // Tells pictures apart, including one made where a dropped one lay: never reused.
  uint64_t serial() const { return serial_; }
  // Whether every pixel is opaque.
  bool opaque() const { return opaque_; }
  // Row y, width() pixels.
  const uint32_t* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }

  // The picture as drawn upright into w × h pixels, mirrored as asked, one row after another;
  // null when no copy exists (yet): the caller samples. `frame` counts the renderer's frames.
  // Without `mayCopy` (only a small part of the picture is drawn this frame, for which sampling
  // costs less than a whole copy) no copy is made now, though the size still counts as asked for.
  const uint32_t* uprightAt(int w, int h, bool mirrorX, bool mirrorY, uint64_t frame,
                            bool mayCopy = true);

  // Bilinear samples along a line: pixel i of `out` is the picture at step first + i of the
  // run from (x, y) in steps of (dx, dy), in picture pixels with (0, 0) the centre of the
  // top-left one; edges are clamped. A part of a run (first > 0) is exactly that part of the
  // whole run.
  void sampleRow(double x, double y, double dx, double dy, int first, int n, uint32_t* out) const;
  // Fills w × h `out` with the picture stretched over it, mirrored as asked.
  void sampleUpright(int w, int h, bool mirrorX, bool mirrorY, uint32_t* out) const;

  // The rows of the picture stretched over w × h pixels, mirrored as asked, columns c0..c0+n of
  // each (pixel centres mapped onto pixel centres, as sampleRow samples them along each row),
  // with what every row shares (where each column samples, and by what weight) worked out once.
  // A part of a row (c0 > 0) is exactly that part of the whole row. The picture must outlive it.
  class UprightRows {
   public:
    UprightRows(const Picture& picture, int w, int h, bool mirrorX, bool mirrorY, int c0, int n);
    // Row r's n pixels into `out`.
    void row(int r, uint32_t* out);

   private:
    const Picture& picture_;
    int h_;
    bool mirrorY_;
    int c0_, n_;
    double stepY_;
    int32_t fx0_ = 0, sx_ = 0;
    int lo_ = 0, hi_ = 0;           // the pixels (of n) sampled away from the left and right rims
    int first_ = 0, columns_ = 0;   // the picture's columns those read: first..first+columns
    bool sparse_ = false;           // they skip most columns: each pixel mixed on its own
    std::vector<int32_t> at_;       // per pixel in lo..hi: its left column, less first_
    std::vector<uint16_t> weight_;  // per pixel in lo..hi: 256 - w four times, then w four times
    std::vector<uint32_t> mixed_;   // a pair of rows mixed down
  };

  // Bytes held by the copies.
  size_t copyBytes() const;

 private:
  // A run of `n` samples from 16.16 position (fx, fy) in steps of (sx, sy), every sample and its
  // right and lower neighbours inside the picture.
  void sampleInside(int32_t fx, int32_t sx, int32_t fy, int32_t sy, int n, uint32_t* out) const;
  // The sample at 16.16 position (fx, fy), the position and its neighbours clamped to the rim.
  uint32_t clampedAt(int64_t fx, int64_t fy) const;

  struct Key {
    int w = 0, h = 0;
    bool mirrorX = false, mirrorY = false;
    bool operator==(const Key& o) const {
      return w == o.w && h == o.h && mirrorX == o.mirrorX && mirrorY == o.mirrorY;
    }
  };
  struct Copy {
    Key key;
    uint64_t lastDrawn = 0;
    std::vector<uint32_t> pixels;
  };
  struct Ask {
    Key key;
    uint64_t frame = 0;
  };

  int width_;
  int height_;
  uint64_t serial_;
  bool opaque_ = true;
  std::vector<uint32_t> pixels_;
  std::vector<Copy> copies_;
  std::vector<Ask> asks_;  // sizes asked for recently, with the frame they were last asked in
};

}  // namespace stage::soft
