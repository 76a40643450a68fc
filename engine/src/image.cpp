#include "stage/image.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace stage {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint32_t kMaxChunkLength = 0x7fffffffu;

uint32_t readBigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint32_t crc32(const uint8_t* data, size_t size) {
  static const auto table = [] {
    struct Table {
      uint32_t v[256];
    } t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t.v[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < size; ++i) c = table.v[(c ^ data[i]) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

bool validDepthForColourType(int depth, int colourType) {
  switch (colourType) {
    case 0:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

// Walks the chunk list of a PNG of `fileSize` bytes, from the end of the signature to IEND:
// every chunk must lie inside the file and there must be image data. `readHeader(offset, out)`
// reads the 8 bytes of a chunk's length and type at `offset`; false when it cannot. Shared by the
// file check and the decoder, so that a picture the texture cache accepts is one that decodes and
// the other way round.
template <typename ReadHeader>
bool walkChunks(int64_t fileSize, ReadHeader readHeader, std::string& error) {
  int64_t offset = sizeof kPngSignature;
  bool sawImageData = false;
  for (;;) {
    uint8_t header[8];
    if (offset + 8 > fileSize || !readHeader(offset, header)) {
      error = "truncated PNG: the file ends before IEND";
      return false;
    }
    const uint32_t length = readBigEndian32(header);
    if (length > kMaxChunkLength) {
      error = "bad PNG: chunk length out of range";
      return false;
    }
    // Chunk length and type (8), data (length), checksum (4).
    const int64_t end = offset + 12 + static_cast<int64_t>(length);
    if (end > fileSize) {
      error = "truncated PNG: a chunk runs past the end of the file";
      return false;
    }
    if (std::memcmp(header + 4, "IDAT", 4) == 0) sawImageData = true;
    if (std::memcmp(header + 4, "IEND", 4) == 0) break;
    offset = end;
  }
  if (!sawImageData) {
    error = "bad PNG: no image data";
    return false;
  }
  return true;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

Image::Image(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

Color4B Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const uint8_t* p =
      pixels_.data() + static_cast<size_t>(y) * stride() + static_cast<size_t>(x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

bool Image::decodePng(const uint8_t* bytes, size_t size, Image& out, std::string& error) {
  out = Image();
  if (size < sizeof kPngSignature || std::memcmp(bytes, kPngSignature, sizeof kPngSignature) != 0) {
    error = "not a PNG file (bad signature)";
    return false;
  }
  // libpng stops reading after the image data; the chunks after it must hold up too.
  const auto readHeader = [bytes](int64_t offset, uint8_t* out) {
    std::memcpy(out, bytes + offset, 8);
    return true;
  };
  if (!walkChunks(static_cast<int64_t>(size), readHeader, error)) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes, size)) {
    error = std::string("bad PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  if (image.width > static_cast<png_uint_32>(kMaxImageSide) ||
      image.height > static_cast<png_uint_32>(kMaxImageSide)) {
    error = "picture too large: " + std::to_string(image.width) + "x" +
            std::to_string(image.height) + " (largest side allowed " +
            std::to_string(kMaxImageSide) + ")";
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  Image decoded(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!png_image_finish_read(&image, nullptr, decoded.data(),
                             static_cast<png_int_32>(decoded.stride()), nullptr)) {
    error = std::string("bad PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  out = std::move(decoded);
  return true;
}

bool Image::loadPng(const std::string& path, Image& out, std::string& error) {
  out = Image();
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    error = "cannot open file";
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[64 * 1024];
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (n < sizeof buffer) break;
  }
  if (std::ferror(f.get())) {
    error = "cannot read file";
    return false;
  }
  return decodePng(bytes.data(), bytes.size(), out, error);
}

namespace {

// A PNG file opened for its header and chunk list, with as few system calls as can be (a scene
// build makes a hundred of these): its first bytes read at once (most pictures' whole chunk list
// lies in them), the size asked only of a longer file, anything further read where asked.
class PngFile {
 public:
  explicit PngFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    while (got_ < sizeof head_) {
      const ssize_t n = ::read(fd_, head_ + got_, sizeof head_ - got_);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got_ += static_cast<size_t>(n);
    }
    struct stat info;
    if (got_ < sizeof head_) {
      size_ = static_cast<int64_t>(got_);  // the whole file
    } else if (::fstat(fd_, &info) == 0) {
      size_ = static_cast<int64_t>(info.st_size);
    }
  }
  ~PngFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  PngFile(const PngFile&) = delete;
  PngFile& operator=(const PngFile&) = delete;

  bool opened() const { return fd_ >= 0; }
  // Bytes in the file; -1 when it cannot be told.
  int64_t size() const { return size_; }
  const uint8_t* head() const { return head_; }
  size_t headSize() const { return got_; }

  // The 8 bytes at `offset`.
  bool read8(int64_t offset, uint8_t* out) const {
    if (offset < 0) return false;
    if (offset + 8 <= static_cast<int64_t>(got_)) {
      std::memcpy(out, head_ + offset, 8);
      return true;
    }
    return ::pread(fd_, out, 8, static_cast<off_t>(offset)) == 8;
  }

 private:
  const int fd_;
  uint8_t head_[4096];
  size_t got_ = 0;
  int64_t size_ = -1;
};

// Checks the signature and the IHDR chunk in the first `got` bytes of a file.
bool readHeader(const uint8_t* head, size_t got, int& w, int& h, std::string& error) {
  // Signature (8), IHDR length (4) and type (4), IHDR data (13), IHDR checksum (4).
  constexpr size_t kHeadSize = 33;
  if (got < sizeof kPngSignature || std::memcmp(head, kPngSignature, sizeof kPngSignature) != 0) {
    error = "not a PNG file (bad signature)";
    return false;
  }
  if (got < kHeadSize) {
    error = "truncated PNG header";
    return false;
  }
  if (readBigEndian32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0) {
    error = "bad PNG header: the first chunk is not a 13-byte IHDR";
    return false;
  }
  if (crc32(head + 12, 17) != readBigEndian32(head + 29)) {
    error = "bad PNG header: IHDR checksum mismatch";
    return false;
  }
  const uint32_t width = readBigEndian32(head + 16);
  const uint32_t height = readBigEndian32(head + 20);
  const int depth = head[24];
  const int colourType = head[25];
  if (width == 0 || height == 0 || width > kMaxChunkLength || height > kMaxChunkLength) {
    error = "bad PNG header: invalid size " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  if (!validDepthForColourType(depth, colourType)) {
    error = "bad PNG header: bit depth " + std::to_string(depth) + " with colour type " +
            std::to_string(colourType);
    return false;
  }
  if (head[26] != 0 || head[27] != 0 || head[28] > 1) {
    error = "bad PNG header: unknown compression, filter or interlace method";
    return false;
  }
  w = static_cast<int>(width);
  h = static_cast<int>(height);
  return true;
}

bool checkChunks(const PngFile& file, std::string& error) {
  if (file.size() < 0) {
    error = "cannot read file";
    return false;
  }
  if (file.headSize() < sizeof kPngSignature ||
      std::memcmp(file.head(), kPngSignature, sizeof kPngSignature) != 0) {
    error = "not a PNG file (bad signature)";
    return false;
  }
  return walkChunks(
      file.size(), [&file](int64_t offset, uint8_t* out) { return file.read8(offset, out); },
      error);
}

}  // namespace

bool readPngSize(const std::string& path, int& w, int& h, std::string& error) {
  PngFile file(path);
  if (!file.opened()) {
    error = "cannot open file";
    return false;
  }
  return readHeader(file.head(), file.headSize(), w, h, error);
}

bool checkPngChunks(const std::string& path, std::string& error) {
  PngFile file(path);
  if (!file.opened()) {
    error = "cannot open file";
    return false;
  }
  return checkChunks(file, error);
}

bool readPngLayout(const std::string& path, int& w, int& h, std::string& error) {
  PngFile file(path);
  if (!file.opened()) {
    error = "cannot open file";
    return false;
  }
  int width = 0, height = 0;
  if (!readHeader(file.head(), file.headSize(), width, height, error) ||
      !checkChunks(file, error)) {
    return false;
  }
  w = width;
  h = height;
  return true;
}

}  // namespace stage
