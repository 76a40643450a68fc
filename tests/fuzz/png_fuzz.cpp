// libFuzzer target for PNG reading: any bytes a picture file of the content pack could hold.
//
// The input is the file as it lies in the pack; the seeds are pictures of the shipped pack. The
// texture cache sizes a sprite from the header and chunk list (readPngLayout: readPngSize and
// checkPngChunks through one opening of the file) and decodes the pixels later
// (Image::decodePng): the readings must agree. A picture that decodes has a
// header that reads, a chunk list that checks, and the decoded size is the header's; a header
// that is refused is never decoded either. (A header that reads while the pixels do not decode,
// a truncated or damaged IDAT, is allowed: the sprite then shows nothing.)
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "stage/image.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "png_fuzz: %s\n", what);
  std::abort();
}

// Pictures with more pixels than this are only read, not decoded: decoding 16384 × 16384 pixels
// takes a GiB and a second, which would stall the run without reaching new code.
constexpr int64_t kMaxDecodedPixels = int64_t{4096} * 4096;

// The file the path-based readers read: one per process, rewritten for every input.
const std::string& inputPath() {
  static const std::string path = [] {
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(shm) + "/png_fuzz-" + std::to_string(getpid()) + ".png";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = inputPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  check(f != nullptr, "cannot write the input file");
  check(std::fwrite(data, 1, size, f) == size, "cannot write the input file");
  std::fclose(f);

  int w = -1, h = -1;
  std::string headerError;
  const bool header = stage::readPngSize(path, w, h, headerError);
  std::string chunkError;
  const bool chunks = header && stage::checkPngChunks(path, chunkError);
  check(header == headerError.empty(), "the header's answer and its error disagree");
  // The texture cache's one-opening check answers as the two checks in turn.
  int lw = -1, lh = -1;
  std::string layoutError;
  const bool layout = stage::readPngLayout(path, lw, lh, layoutError);
  check(layout == (header && chunks), "the one-opening check disagrees with the two checks");
  check(layoutError == (header ? chunkError : headerError), "the one-opening check's error");
  if (layout) check(lw == w && lh == h, "the one-opening check's size");
  if (!layout) check(lw == -1 && lh == -1, "a refused layout changed the size");
  if (header) check(w >= 1 && h >= 1, "a header with no size");
  if (!header) check(w == -1 && h == -1, "a refused header changed the size");
  if (header && static_cast<int64_t>(w) * h > kMaxDecodedPixels) return 0;

  stage::Image image;
  std::string decodeError;
  const bool decoded = stage::Image::decodePng(data, size, image, decodeError);
  check(decoded == decodeError.empty(), "the decode's answer and its error disagree");
  if (!decoded) {
    check(image.empty() && image.width() == 0, "a failed decode left pixels");
    return 0;
  }
  check(header, "a picture whose header is refused decoded");
  check(chunks, "a picture whose chunk list is refused decoded");
  check(image.width() == w && image.height() == h, "the decoded size is not the header's");
  check(image.stride() == static_cast<size_t>(w) * 4, "rows are not width * 4 bytes");
  // Every pixel is there to read.
  volatile uint8_t sum = 0;
  const uint8_t* p = image.data();
  for (size_t i = 0; i < image.stride() * static_cast<size_t>(h); i += 4093)
    sum = static_cast<uint8_t>(sum + p[i]);
  check(image.pixel(w - 1, h - 1).a == p[image.stride() * static_cast<size_t>(h) - 1],
        "the last pixel");
  return 0;
}
