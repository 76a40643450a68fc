/*
 * Tests how pictures are found, sized, cached, decoded and handed to a renderer, using PNG files
 * built byte by byte in a temporary directory. A test writes good or damaged files, then asks a
 * TextureCache for names, which are resolved through the fixture's FileSearch. A texture has its
 * size at once, while its pixels come later, either on demand or through a PictureDecoder that
 * takes the cache's queue, decodes on its own thread and hands results back on the caller's.
 * Content errors are collected through a global handler, so tests can check how often a fault is
 * reported as well as that it is.
 */
#include "stage/texture_cache.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "stage/backend/picture_decoder.h"
#include "stage/backend/upload_slot.h"
#include "stage/diagnostics.h"
#include "stage/file_search.h"
#include "stage/image.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// PNG integers are stored with the highest byte first: 300 goes out as 00 00 01 2c.
void putBigEndian32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The checksum PNG chunks carry, worked out bit by bit from the lowest bit up. The register starts
// as all ones and is inverted at the end; leaving out either step gives sums that a PNG reader
// rejects.
uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xffffffffu;
}

// Appends one chunk: length, four-letter type, data, checksum. The length counts the data alone,
// while the checksum covers type and data but not the length, which is why the type's position is
// noted only after the length is written. A chunk is therefore 12 bytes longer than its data, a
// figure the damaged-file test relies on.
void putChunk(Bytes& out, const char* type, const Bytes& data) {
  putBigEndian32(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBigEndian32(out, crc32(out.data() + typeAt, out.size() - typeAt));
}

// A minimal RGBA8 PNG encoder (stored deflate blocks). Pixel (x, y) is {x, y, x ^ y, 255}, so a
// decoded picture can be checked pixel by pixel. `breakZlib` spoils the compressed stream while
// keeping every chunk checksum valid. With `solid`, every pixel is that colour instead.
Bytes encodeTestPng(int w, int h, bool breakZlib = false, const stage::Color4B* solid = nullptr) {
  // The uncompressed scanlines, each one filter byte followed by four bytes a pixel. A 300 by 90
  // picture gives 90 * 1201 = 108090 bytes.
  Bytes raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < w; ++x) {
      if (solid) {
        raw.insert(raw.end(), {solid->r, solid->g, solid->b, solid->a});
      } else {
        raw.insert(raw.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                               static_cast<uint8_t>(x ^ y), 255});
      }
    }
  }
  // The zlib header. Its two bytes read as one big-endian number must be a multiple of 31, and
  // 0x7801 is 31 * 991.
  Bytes z = {0x78, 0x01};
  // A stored block has a 16-bit length, so it holds at most 65535 bytes. The 108090 bytes of the
  // 300 by 90 picture become blocks of 65535 and 42555.
  for (size_t at = 0; at < raw.size(); at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    // The lowest bit marks the last block; the zero bits above it say the block is stored, not
    // compressed.
    z.push_back(at + n == raw.size() ? 1 : 0);
    // Unlike the PNG fields around it, the block length goes low byte first. Its complement
    // follows, and an inflater checks the two against each other.
    z.insert(z.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                       static_cast<uint8_t>(~n), static_cast<uint8_t>(~n >> 8)});
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
  }
  // Adler-32, the checksum that ends a zlib stream. It runs over the uncompressed bytes, without
  // the block headers, and is written highest byte first with the second sum in the upper half.
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  putBigEndian32(z, (b << 16) | a);
  // Spoiled before the chunk is built, so the IDAT checksum is computed over the bad byte and
  // still matches. Only inflating the data brings the damage to light.
  if (breakZlib) z[0] = 0x00;

  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes ihdr;
  putBigEndian32(ihdr, static_cast<uint32_t>(w));
  putBigEndian32(ihdr, static_cast<uint32_t>(h));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // depth 8, RGBA, deflate, no filter, no interlace
  putChunk(png, "IHDR", ihdr);
  putChunk(png, "IDAT", z);
  putChunk(png, "IEND", {});
  return png;
}

// Gives each test its own directory and file search, and takes over two process-wide settings,
// strict mode and the content error handler, which TearDown puts back so that later tests are not
// affected.
class TextureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "texture_cache_XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so it needs a writable buffer, and root_ can
    // be set only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    files_.setRoot(root_.string());
    // Lets a bare name such as "b.png" be found as misc/b.png; several tests depend on this second
    // place to look.
    files_.addSearchPath("misc");
    wasStrict_ = stage::strictMode();
    stage::setStrictMode(true);
    previousHandler_ = stage::setContentErrorHandler(
        [this](const std::string& message) { contentErrors_.push_back(message); });
  }

  void TearDown() override {
    // The installed handler captures this fixture, so it has to be taken out before the fixture is
    // destroyed.
    stage::setContentErrorHandler(previousHandler_);
    stage::setStrictMode(wasStrict_);
    // With an error code remove_all reports a failed deletion there instead of throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Writes a file under the root, making its directories first, and returns the full path. An
  // existing file is replaced, which is how a test repairs a damaged picture. The stream is a
  // temporary, closed at the end of its statement, so the bytes are written out before the caller
  // goes on.
  std::string write(const std::string& relative, const Bytes& bytes) {
    const fs::path p = root_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }

  fs::path root_;
  stage::FileSearch files_;
  std::vector<std::string> contentErrors_;
  stage::ContentErrorHandler previousHandler_;
  bool wasStrict_ = false;
};

// An upload that says when it is destroyed.
struct NotedUpload : stage::RendererUpload {
  NotedUpload(uint64_t owner, std::function<void()> gone)
      : RendererUpload(owner), gone_(std::move(gone)) {}
  // The callback runs on whichever thread destroys the upload, which lets a test record that
  // thread. The member is still alive here, since members are destroyed after the destructor's
  // body.
  ~NotedUpload() override { gone_(); }
  std::function<void()> gone_;
};

TEST_F(TextureCacheTest, SizesComeFromTheHeaderAndPixelsDecodeOnDemand) {
  struct Case {
    int w, h;
  };
  const Case cases[] = {{1, 1}, {3, 2}, {2, 3}, {17, 5}, {300, 90}};  // 300x90 spans deflate blocks
  stage::TextureCache cache(files_);
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
    SCOPED_TRACE(name);
    const std::string path = write("misc/" + name, encodeTestPng(c.w, c.h));

    // Starts at a size no picture has, so outputs left unset cannot pass for a result.
    int w = -1, h = -1;
    std::string error;
    ASSERT_TRUE(stage::readPngSize(path, w, h, error)) << error;
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);

    auto texture = cache.get(name);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->name(), name);
    EXPECT_EQ(texture->path(), path);
    EXPECT_EQ(texture->width(), c.w);
    EXPECT_EQ(texture->height(), c.h);

    const stage::Image* image = texture->pixels();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(texture->pixels(), image) << "decoded once";
    ASSERT_EQ(image->width(), c.w);
    ASSERT_EQ(image->height(), c.h);
    // Samples the picture on a coarse grid: 300 by 90 is read every 42 columns and every 12 rows.
    // Without the lower bound of 1, a side shorter than 7 would give a step of 0 and the loop
    // would never end.
    for (int y = 0; y < c.h; y += std::max(1, c.h / 7)) {
      for (int x = 0; x < c.w; x += std::max(1, c.w / 7)) {
        const stage::Color4B expected(static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                      static_cast<uint8_t>(x ^ y), 255);
        ASSERT_TRUE(image->pixel(x, y) == expected) << x << "," << y;
      }
    }
    // One past the end of the first row must read as transparent black. In a flat pixel buffer
    // without a range check, the same index would give the first pixel of the next row.
    EXPECT_TRUE(image->pixel(c.w, 0) == stage::Color4B(0, 0, 0, 0));
  }
  EXPECT_EQ(cache.size(), std::size(cases));
  EXPECT_TRUE(contentErrors_.empty());
}

TEST_F(TextureCacheTest, SameObjectWhileCachedAndHoldersOutliveRemoveAll) {
  write("a.png", encodeTestPng(4, 4));
  write("misc/b.png", encodeTestPng(2, 2));
  stage::TextureCache cache(files_);

  auto a = cache.get("a.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cache.get("a.png"), a);
  ASSERT_NE(cache.get("b.png"), nullptr);
  EXPECT_EQ(cache.size(), 2u);

  int deleted = 0;
  // The upload serves as a probe: it belongs to the texture, so its destruction shows when the
  // texture itself goes.
  a->uploadSlot().hold(std::make_unique<NotedUpload>(1, [&deleted] { ++deleted; }));

  cache.removeAll();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(a->name(), "a.png") << "the holder keeps its texture";
  EXPECT_NE(a->pixels(), nullptr);
  EXPECT_EQ(deleted, 0);

  auto reloaded = cache.get("a.png");
  ASSERT_NE(reloaded, nullptr);
  // The old texture is still held at this point, so the new one cannot have been given the same
  // address by chance.
  EXPECT_NE(reloaded, a);
  EXPECT_EQ(cache.size(), 1u);

  a.reset();
  EXPECT_EQ(deleted, 1) << "the last holder destroys the upload";
  EXPECT_TRUE(contentErrors_.empty());
}

TEST_F(TextureCacheTest, ASingleColourIsFoundWhenDecoded) {
  const stage::Color4B dim(0, 0, 0, 150);
  write("dim.png", encodeTestPng(960, 640, false, &dim));
  write("one.png", encodeTestPng(1, 1, false, &dim));
  write("gradient.png", encodeTestPng(8, 8));
  stage::TextureCache cache(files_);
  auto dimmer = cache.get("dim.png");
  ASSERT_NE(dimmer, nullptr);
  EXPECT_FALSE(dimmer->uniformColor()) << "unknown before the first decode";
  ASSERT_NE(dimmer->pixelsForUpload(), nullptr);
  // Decoding for an upload is enough to learn the colour; pixels() has not been called on this
  // texture.
  ASSERT_TRUE(dimmer->uniformColor());
  EXPECT_TRUE(*dimmer->uniformColor() == dim);
  dimmer->releaseUploadedPixels();
  EXPECT_TRUE(dimmer->decoded() && dimmer->uniformColor()) << "survives the pixels";

  auto one = cache.get("one.png");
  ASSERT_NE(one->pixels(), nullptr);
  EXPECT_TRUE(one->uniformColor() && *one->uniformColor() == dim);
  auto gradient = cache.get("gradient.png");
  ASSERT_NE(gradient->pixels(), nullptr);
  EXPECT_FALSE(gradient->uniformColor());
  EXPECT_TRUE(contentErrors_.empty());
}

TEST_F(TextureCacheTest, PixelsAskedForAreKeptAfterAnUpload) {
  write("hit.png", encodeTestPng(4, 4));
  stage::TextureCache cache(files_);
  auto texture = cache.get("hit.png");
  const stage::Image* forHitTests = texture->pixels();
  ASSERT_NE(forHitTests, nullptr);
  // The pixels were first asked for through pixels(), so releasing them after an upload must leave
  // the same image in place, not a fresh decode.
  texture->releaseUploadedPixels();
  EXPECT_EQ(texture->pixelsForUpload(), forHitTests) << "a pixel hit test still reads them";
}

TEST_F(TextureCacheTest, RemoveUnusedKeepsWhatIsHeldAndTheQueueGivesNewPicturesInOrder) {
  write("a.png", encodeTestPng(4, 4));
  write("b.png", encodeTestPng(2, 2));
  write("c.png", encodeTestPng(3, 3));
  stage::TextureCache cache(files_);
  auto a = cache.get("a.png");
  // The result is dropped at once, so the cache is the only holder of this picture when
  // removeUnused runs.
  cache.get("b.png");
  auto c = cache.get("c.png");
  ASSERT_NE(c->pixels(), nullptr);  // decoded on demand: no longer waiting

  EXPECT_EQ(cache.takeUndecoded(), a);
  EXPECT_NE(cache.takeUndecoded(), nullptr) << "b";
  EXPECT_EQ(cache.takeUndecoded(), nullptr) << "c was decoded already";

  cache.removeUnused();
  EXPECT_EQ(cache.size(), 2u) << "b was held by the cache alone";
  EXPECT_EQ(cache.get("a.png"), a) << "a scene built again shares the held picture";
  auto b = cache.get("b.png");
  // Also shows that the repeated get of a.png above did not queue it a second time, or it could
  // have come out before b.
  EXPECT_EQ(cache.takeUndecoded(), b) << "a reloaded picture waits again";
}

TEST_F(TextureCacheTest, UploadSlotReplacementOwnersAndRelease) {
  std::vector<int> deleted;
  const auto noting = [&deleted](uint64_t owner) {
    return std::make_unique<NotedUpload>(
        owner, [&deleted, owner] { deleted.push_back(static_cast<int>(owner)); });
  };
  std::unique_ptr<stage::RendererUpload> released;
  {
    // Built directly, without a cache. Only the upload slot is used here, so the path is never
    // read.
    stage::Texture texture("t.png", "/nowhere/t.png", 1, 1);
    stage::UploadSlot& slot = texture.uploadSlot();
    slot.hold(noting(1));
    slot.hold(noting(2));
    EXPECT_EQ(deleted, std::vector<int>{1}) << "replacing destroys the old upload";
    EXPECT_EQ(slot.of<NotedUpload>(1), nullptr) << "another renderer's";
    ASSERT_NE(slot.of<NotedUpload>(2), nullptr);
    // After the release the slot is empty, so the texture's destruction at the end of this block
    // destroys nothing and the list stays at one entry until the caller resets the upload.
    released = slot.release();
    EXPECT_EQ(slot.get(), nullptr);
  }
  EXPECT_EQ(deleted, std::vector<int>{1}) << "a released upload is the caller's";
  released.reset();
  EXPECT_EQ(deleted, (std::vector<int>{1, 2}));
}

TEST_F(TextureCacheTest, MissingOrBrokenFilesGiveNullAndAContentError) {
  const Bytes good = encodeTestPng(8, 8);
  // A flipped bit in the header's data leaves the stored checksum stale, so the file has to be
  // refused even though its layout is intact.
  Bytes badIhdrCrc = good;
  badIhdrCrc[20] ^= 0x01;  // inside the IHDR width
  // Keeps the 8-byte signature and the IHDR chunk, 12 + 13 bytes, which makes 33. An IEND added
  // straight after gives a well-formed chunk list with no IDAT.
  Bytes noIdat(good.begin(), good.begin() + 33);
  putChunk(noIdat, "IEND", {});
  // IEND has no data, so it is the last 12 bytes: length, type and checksum, four each. The loop
  // overwrites just the length.
  Bytes badEndLength = good;  // the pixels are all there; the IEND chunk's length is not
  for (size_t i = badEndLength.size() - 12; i < badEndLength.size() - 8; ++i)
    badEndLength[i] = 0xff;
  // A picture whose chunk list runs beyond the first few kilobytes of the file, which the check
  // reads at once: its later chunk headers are read where they lie.
  const Bytes big = encodeTestPng(64, 64);
  Bytes bigBadEndLength = big;
  for (size_t i = big.size() - 12; i < big.size() - 8; ++i) bigBadEndLength[i] = 0xff;
  struct Case {
    const char* name;
    bool present;
    Bytes bytes;
  };
  // The small good file is 332 bytes. Cut at 20 it ends inside the IHDR data, cut at 40 inside the
  // type of the IDAT chunk, and without its last 6 bytes halfway through IEND. Cut at 5000, the
  // big one ends inside its image data.
  const Case cases[] = {
      {"missing.png", false, {}},
      {"empty.png", true, {}},
      {"text.png", true, Bytes{'h', 'e', 'l', 'l', 'o'}},
      {"jpeg.png", true, Bytes{0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 'J', 'F', 'I', 'F', 0}},
      {"cut_in_signature.png", true, Bytes(good.begin(), good.begin() + 5)},
      {"cut_in_header.png", true, Bytes(good.begin(), good.begin() + 20)},
      {"cut_after_header.png", true, Bytes(good.begin(), good.begin() + 40)},
      {"cut_before_end.png", true, Bytes(good.begin(), good.end() - 6)},
      {"bad_header_checksum.png", true, badIhdrCrc},
      {"no_image_data.png", true, noIdat},
      {"bad_end_length.png", true, badEndLength},
      {"big_cut_in_image_data.png", true, Bytes(big.begin(), big.begin() + 5000)},
      {"big_cut_before_end.png", true, Bytes(big.begin(), big.end() - 6)},
      {"big_bad_end_length.png", true, bigBadEndLength},
  };
  stage::TextureCache cache(files_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.present) write(c.name, c.bytes);
    // Cleared for each case, so the count below means exactly one report per file.
    contentErrors_.clear();
    EXPECT_EQ(cache.get(c.name), nullptr);
    ASSERT_EQ(contentErrors_.size(), 1u);
    EXPECT_NE(contentErrors_[0].find(c.name), std::string::npos) << contentErrors_[0];
    // What the cache refuses the decoder refuses too, though libpng alone would read the pixels
    // of a file whose end is cut or damaged.
    stage::Image image;
    std::string error;
    // Decodes from memory, so the missing and the empty file both arrive as zero bytes and must
    // also fail with a message.
    EXPECT_FALSE(stage::Image::decodePng(c.bytes.data(), c.bytes.size(), image, error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(cache.size(), 0u);
  stage::Image image;
  std::string error;
  // The control: the undamaged picture passes the same decoder, so the refusals above come from
  // the damage.
  EXPECT_TRUE(stage::Image::decodePng(good.data(), good.size(), image, error)) << error;

  // Not remembered as failures: once the file is fixed it loads.
  write("cut_before_end.png", good);
  EXPECT_NE(cache.get("cut_before_end.png"), nullptr);
  write("big_cut_before_end.png", big);
  const auto bigTexture = cache.get("big_cut_before_end.png");
  ASSERT_NE(bigTexture, nullptr);
  EXPECT_EQ(bigTexture->width(), 64);
}

TEST_F(TextureCacheTest, APictureTheIndexListsIsSizedWithoutOpeningItsFile) {
  write("listed.png", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
  write("misc/found.png", encodeTestPng(3, 2));
  write("unlisted.png", Bytes{'n', 'o'});
  // After the header line each entry is width, height and path from the root. The sizes differ on
  // purpose from what the files hold, 30 by 20 against 3 by 2, so the width tells which source was
  // used.
  const std::string index = "nursery-picture-index 2\n7 5 listed.png\n30 20 misc/found.png\n";
  write(stage::kPictureIndexName, Bytes(index.begin(), index.end()));
  stage::TextureCache cache(files_);
  auto listed = cache.get("listed.png");
  ASSERT_NE(listed, nullptr) << "sized from the index: the file is not read yet";
  EXPECT_EQ(listed->width(), 7);
  EXPECT_EQ(listed->height(), 5);
  auto found = cache.get("found.png");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->width(), 30) << "listed by the path the name resolves to";
  EXPECT_TRUE(contentErrors_.empty());
  EXPECT_EQ(cache.get("unlisted.png"), nullptr) << "checked from its file, as without an index";
  ASSERT_EQ(contentErrors_.size(), 1u);

  contentErrors_.clear();
  // The file is nine bytes of text, so decoding fails here, and this is the first report about it.
  EXPECT_EQ(listed->pixels(), nullptr);
  ASSERT_EQ(contentErrors_.size(), 1u) << "what the file holds is found when it is decoded";
  EXPECT_NE(contentErrors_[0].find("listed.png"), std::string::npos) << contentErrors_[0];
}

TEST_F(TextureCacheTest, NamesSharingOneFileAreOneTextureFoundWhereTheirNameIs) {
  write("a.png", encodeTestPng(4, 3));
  write("b.png", encodeTestPng(2, 2));
  // misc/b.png shares a.png's file, but b.png at the root comes first in the search.
  const std::string index =
      "nursery-picture-index 2\n4 3 a.png\n+ copies/a.png\n+ misc/b.png\n+ misc/c.png\n"
      "2 2 b.png\n";
  write(stage::kPictureIndexName, Bytes(index.begin(), index.end()));
  stage::TextureCache cache(files_);
  auto a = cache.get("a.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cache.get("copies/a.png"), a);
  EXPECT_EQ(cache.get("c.png"), a) << "found under misc/, as the file it shares";
  auto b = cache.get("b.png");
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, a);
  EXPECT_EQ(b->width(), 2);
  EXPECT_EQ(cache.size(), 4u) << "four names";
  // Two textures stand behind the four names. The bound inside the loop ends the test if the queue
  // keeps giving out pictures.
  int queued = 0;
  while (auto texture = cache.takeUndecoded()) ASSERT_LE(++queued, 2);
  EXPECT_EQ(queued, 2) << "each file is decoded (and uploaded) once";
  EXPECT_TRUE(contentErrors_.empty());

  b.reset();
  cache.removeUnused();
  EXPECT_EQ(cache.size(), 3u) << "a held: kept under all its names";
  // The cache itself now holds this texture under three names, so a check that expects a single
  // remaining reference would keep it for ever.
  a.reset();
  cache.removeUnused();
  EXPECT_EQ(cache.size(), 0u) << "held by the cache alone, under three names";
}

TEST_F(TextureCacheTest, AMalformedIndexIsReportedOnceAndNotUsed) {
  write("a.png", encodeTestPng(4, 3));
  write("b.png", encodeTestPng(2, 2));
  // The third line has no size. The second is well formed but gives 40 by 30 for a 4 by 3 file, so
  // a width of 4 shows that the whole index was dropped, not just the bad line.
  const std::string index = "nursery-picture-index 2\n40 30 a.png\nb.png\n";
  write(stage::kPictureIndexName, Bytes(index.begin(), index.end()));
  stage::TextureCache cache(files_);
  auto a = cache.get("a.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width(), 4) << "sized from the file";
  ASSERT_NE(cache.get("b.png"), nullptr);
  ASSERT_EQ(contentErrors_.size(), 1u);
  EXPECT_NE(contentErrors_[0].find("pictures.index line 3"), std::string::npos)
      << contentErrors_[0];
}

TEST_F(TextureCacheTest, UndecodablePixelsAreReportedOnce) {
  write("broken.png", encodeTestPng(5, 3, /*breakZlib=*/true));
  stage::TextureCache cache(files_);
  auto texture = cache.get("broken.png");
  ASSERT_NE(texture, nullptr) << "the header and chunk list are sound";
  EXPECT_EQ(texture->width(), 5);
  EXPECT_TRUE(contentErrors_.empty());

  EXPECT_EQ(texture->pixels(), nullptr);
  // The second request fails as well but must add no second report, since a renderer may ask again
  // on each frame.
  EXPECT_EQ(texture->pixels(), nullptr);
  ASSERT_EQ(contentErrors_.size(), 1u);
  EXPECT_NE(contentErrors_[0].find("broken.png"), std::string::npos) << contentErrors_[0];
}

}  // namespace

namespace {

// Collects what a decoder hands over, as a renderer's upload would.
struct Uploads {
  std::vector<std::string> names;
  // The returned function keeps a pointer to this object, so the object must outlive the call it
  // is passed to.
  stage::PictureDecoder::Upload upload() {
    return [this](const std::shared_ptr<stage::Texture>& t, const std::shared_ptr<void>&) {
      names.push_back(t->name());
    };
  }
};

TEST_F(TextureCacheTest, TheDecoderDecodesOnItsThreadAndHandsPicturesBackInOrder) {
  for (const char* name : {"a.png", "b.png", "c.png"}) write(name, encodeTestPng(40, 30));
  stage::TextureCache cache(files_);
  auto a = cache.get("a.png"), b = cache.get("b.png"), c = cache.get("c.png");
  stage::PictureDecoder decoder;
  Uploads uploads;
  decoder.take(cache);
  // Blocks until the thread has worked through what it took, so the checks that follow do not race
  // with it. No startDecoding call is needed before it.
  decoder.waitIdle();
  EXPECT_TRUE(a->decoded() && b->decoded() && c->decoded());
  EXPECT_EQ(decoder.handBack(1.0, uploads.upload()), 3);
  EXPECT_EQ(uploads.names, (std::vector<std::string>{"a.png", "b.png", "c.png"}));
  EXPECT_EQ(decoder.pending(), 0u);

  // With no time to spare, one picture per frame: the rest wait their turn.
  for (const char* name : {"d.png", "e.png"}) write(name, encodeTestPng(4, 4));
  auto d = cache.get("d.png"), e = cache.get("e.png");
  decoder.take(cache);
  decoder.waitIdle();
  uploads.names.clear();
  // Even a budget of zero hands back one picture, so the queue always moves on. The prepare call
  // below hands back the other one.
  EXPECT_EQ(decoder.handBack(0.0, uploads.upload()), 1);
  EXPECT_EQ(decoder.prepare(cache, 0.0, uploads.upload()), 1);
  EXPECT_EQ(uploads.names, (std::vector<std::string>{"d.png", "e.png"}));
}

TEST_F(TextureCacheTest, TheDecoderStartsOnQueuedPicturesOnlyWhenTold) {
  write("a.png", encodeTestPng(40, 30));
  stage::TextureCache cache(files_);
  auto a = cache.get("a.png");
  stage::PictureDecoder decoder;
  decoder.take(cache);
  // Gives the thread time to begin too early if it were going to. A slow machine cannot make this
  // check fail, as nothing should happen however long the wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(a->decoded()) << "queued during a frame, left for when it is done";
  EXPECT_EQ(decoder.pending(), 1u);
  decoder.startDecoding();
  // Polls for at least two seconds at most. Calling waitIdle here would prove nothing, because it
  // gets the queue decoded without startDecoding.
  for (int i = 0; i < 2000 && !a->decoded(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(a->decoded()) << "decoded once started, with no one waiting for it";
}

TEST_F(TextureCacheTest, TheDecoderSkipsPicturesDecodedMeanwhileAndNeverDestroysOne) {
  write("drawn.png", encodeTestPng(8, 8));
  write("dropped.png", encodeTestPng(8, 8));
  stage::TextureCache cache(files_);
  auto drawn = cache.get("drawn.png");
  ASSERT_NE(drawn->pixelsForUpload(), nullptr) << "decoded by the renderer before the thread ran";
  std::thread::id deletedOn;
  {
    // This handle ends with the block, leaving the cache, and later the decoder, as holders.
    auto dropped = cache.get("dropped.png");
    dropped->uploadSlot().hold(
        std::make_unique<NotedUpload>(1, [&] { deletedOn = std::this_thread::get_id(); }));
  }
  stage::PictureDecoder decoder;
  Uploads uploads;
  decoder.take(cache);
  decoder.waitIdle();
  // Done after waitIdle, so the decoding thread is finished with the picture and the decoder's own
  // reference is the last one.
  cache.removeAll();  // the game lets go of "dropped.png": only the decoder holds it now
  // A default thread id stands for no thread, so the destruction callback has not run.
  EXPECT_EQ(deletedOn, std::thread::id()) << "not yet";
  EXPECT_EQ(decoder.prepare(cache, 1.0, uploads.upload()), 1);
  EXPECT_EQ(uploads.names, (std::vector<std::string>{"dropped.png"})) << "drawn.png needed nothing";
  // An upload may need the renderer's thread to be destroyed, so the last reference must be
  // dropped while handing back and not on the decoding thread.
  EXPECT_EQ(deletedOn, std::this_thread::get_id()) << "released on the renderer's thread";
}

TEST_F(TextureCacheTest, TheDecoderLeavesABrokenPictureToBeReportedWhereItIsDrawn) {
  write("broken.png", encodeTestPng(5, 3, /*breakZlib=*/true));
  stage::TextureCache cache(files_);
  auto texture = cache.get("broken.png");
  stage::PictureDecoder decoder;
  Uploads uploads;
  decoder.take(cache);
  decoder.waitIdle();
  // A picture that failed to decode is not passed to the upload and does not count as handed back.
  EXPECT_EQ(decoder.handBack(1.0, uploads.upload()), 0);
  EXPECT_TRUE(contentErrors_.empty()) << "nothing reported from the decoding thread";
  // Asking for the pixels on this thread is what brings out the one report.
  EXPECT_EQ(texture->pixelsForUpload(), nullptr);
  EXPECT_EQ(contentErrors_.size(), 1u);
}

}  // namespace

namespace {

TEST_F(TextureCacheTest, TheDecoderConvertsOnItsThreadAndHandsTheResultOver) {
  write("wide.png", encodeTestPng(12, 2));
  const stage::Color4B grey{9, 9, 9, 255};
  write("grey.png", encodeTestPng(6, 6, false, &grey));
  stage::TextureCache cache(files_);
  auto wide = cache.get("wide.png"), solid = cache.get("grey.png");
  std::thread::id convertedOn;
  // The converter's result travels as a shared_ptr<void>, and the upload casts it back to int, so
  // both ends must agree on the type. The thread id is written on the decoding thread and read
  // here only after waitIdle.
  stage::PictureDecoder decoder([&](const stage::Image& pixels) {
    convertedOn = std::this_thread::get_id();
    return std::make_shared<int>(pixels.width());
  });
  std::vector<int> widths;
  auto upload = [&](const std::shared_ptr<stage::Texture>&, const std::shared_ptr<void>& made) {
    // A null result means no conversion was made. It becomes -1, which no width can be; had the
    // grey picture been converted, its entry would be 6.
    widths.push_back(made ? *std::static_pointer_cast<int>(made) : -1);
  };
  decoder.take(cache);
  decoder.waitIdle();
  EXPECT_EQ(decoder.handBack(1.0, upload), 2);
  EXPECT_EQ(widths, (std::vector<int>{12, -1})) << "a picture of one colour is not converted";
  EXPECT_NE(convertedOn, std::this_thread::get_id());
}

}  // namespace
