// Decoded pictures and PNG file checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "stage/geometry.h"

namespace stage {

// The largest width or height, in pixels, that the engine decodes.
constexpr int kMaxImageSide = 16384;

// RGBA8 pixels with straight (not premultiplied) alpha; rows run top to bottom, each
// width() * 4 bytes with no padding.
class Image {
 public:
  Image() = default;
  // A transparent black image; negative sides count as 0.
  Image(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  // Bytes per row: width() * 4.
  size_t stride() const { return static_cast<size_t>(width_) * 4; }
  const uint8_t* data() const { return pixels_.data(); }
  uint8_t* data() { return pixels_.data(); }

  // The pixel at column x, row y, with (0, 0) the top-left corner; transparent black outside.
  Color4B pixel(int x, int y) const;

  // Decodes a whole PNG held in memory (any colour type and bit depth) into `out`. On failure
  // returns false, leaves `out` empty and describes the problem in `error`. Pictures with a side
  // above kMaxImageSide are refused, and so are those whose chunk list does not hold up to IEND
  // (checkPngChunks), even where the pixels could be had: a picture decodes only if the texture
  // cache, which checks the header and the chunk list, would accept it.
  static bool decodePng(const uint8_t* bytes, size_t size, Image& out, std::string& error);
  // Reads and decodes the PNG file at the filesystem path `path`, as decodePng.
  static bool loadPng(const std::string& path, Image& out, std::string& error);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

// Reads a PNG file's pixel size from its header, reading only the first 33 bytes: checks the
// 8-byte signature and that the first chunk is a well-formed IHDR (length, checksum, size of
// 1..2^31-1 pixels each way, valid depth and colour type). On failure returns false, leaves w and
// h untouched and describes the problem in `error`.
bool readPngSize(const std::string& path, int& w, int& h, std::string& error);

// Walks a PNG file's chunk list from the signature to IEND without decoding, checking that every
// chunk lies inside the file and that there is image data; catches truncated files cheaply.
bool checkPngChunks(const std::string& path, std::string& error);

// Both checks above through one opening of the file (what the texture cache does for each new
// picture): the size as readPngSize, then the chunk list as checkPngChunks; the first failure is
// described in `error`, and w and h are set only when both hold.
bool readPngLayout(const std::string& path, int& w, int& h, std::string& error);

}  // namespace stage
