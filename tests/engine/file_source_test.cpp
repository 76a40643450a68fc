// FileSearch reading through another FileSource than the filesystem, as the phone reads its
// packaged assets: look-ups along the search paths, whole-file reads, and pictures.
#include "stage/file_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "stage/file_search.h"
#include "stage/texture_cache.h"
#include "support/test_support.h"

namespace {

// Files held in memory, by path; counts the reads.
class MemorySource final : public stage::FileSource {
 public:
  std::map<std::string, std::vector<uint8_t>> files;
  // Both counters are mutable because isFile and read are const; tests compare them to tell a
  // look-up or read from an answer already held in memory.
  mutable int reads = 0;
  mutable int probes = 0;

  bool isFile(const std::string& path) const override {
    ++probes;
    return files.count(path) != 0;
  }
  bool read(const std::string& path, std::vector<uint8_t>& out) const override {
    // Failed reads count as well, and out is left as it was when the path is unknown.
    ++reads;
    auto it = files.find(path);
    if (it == files.end()) return false;
    out = it->second;
    return true;
  }
  void put(const std::string& path, const std::string& text) {
    files[path].assign(text.begin(), text.end());
  }
};

// Gets real PNG bytes by writing a picture to a temporary folder and reading it back. The stream
// is declared after dir, so it closes before the folder object goes, and the bytes are copied out
// before either.
std::vector<uint8_t> pngBytes(int w, int h, uint32_t rgba) {
  testing_support::TempDir dir;
  dir.writePng("p.png", w, h, rgba);
  std::ifstream in(dir.file("p.png"), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FileSourceTest, NamesResolveAlongTheSearchPathsInsideTheSource) {
  auto source = std::make_shared<MemorySource>();
  source->put("sounds/selection.mp3", "mp3");
  source->put("scenes/spa.csb", "{\"a\":1}");
  // The same name exists at the top and under scenes; the plain name is tried before the search
  // paths, so spa.csb gives this copy.
  source->put("spa.csb", "root copy");
  stage::FileSearch files("");
  files.addSearchPath("scenes");
  files.addSearchPath("sounds");
  files.setSource(source);
  EXPECT_FALSE(files.onFilesystem());

  struct Case {
    const char* name;
    const char* path;
  };
  for (const Case& c : {Case{"selection.mp3", "sounds/selection.mp3"}, Case{"spa.csb", "spa.csb"},
                        Case{"scenes/spa.csb", "scenes/spa.csb"}, Case{"missing.png", ""},
                        Case{"../spa.csb", ""}}) {
    EXPECT_EQ(files.resolve(c.name), c.path) << c.name;
  }
  std::string text;
  ASSERT_TRUE(files.readText("scenes/spa.csb", text));
  EXPECT_EQ(text, "{\"a\":1}");
  EXPECT_FALSE(files.readText("missing.png", text));
  // The earlier call left text filled, so this shows that a failed read empties it.
  EXPECT_TRUE(text.empty());

  // Back to the filesystem: the memory files are gone.
  files.setSource(nullptr);
  EXPECT_TRUE(files.onFilesystem());
  EXPECT_EQ(files.resolve("selection.mp3"), "");
}

TEST(FileSourceTest, PicturesAreDecodedFromTheSourceAndReadAgainAfterRelease) {
  auto source = std::make_shared<MemorySource>();
  source->files["pictures/red.png"] = pngBytes(6, 4, 0xff0000ffu);
  source->put("pictures/broken.png", "not a png");
  stage::FileSearch files("");
  files.addSearchPath("pictures");
  files.setSource(source);
  stage::TextureCache cache(files);

  std::shared_ptr<stage::Texture> red = cache.get("red.png");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->width(), 6);
  EXPECT_EQ(red->height(), 4);
  EXPECT_EQ(red->path(), "pictures/red.png");
  // With no index here, get has to read the file to learn the size. The count is taken afterwards
  // so that the next checks measure only what pixels() adds: nothing while the pixels are held,
  // one read after releasePixels.
  const int readsAtLoad = source->reads;
  ASSERT_NE(red->pixels(), nullptr);
  EXPECT_EQ(source->reads, readsAtLoad) << "the pixels decoded for the size are kept";
  EXPECT_EQ(red->pixels()->pixel(5, 3).r, 255);

  red->releasePixels();
  ASSERT_NE(red->pixels(), nullptr);
  EXPECT_EQ(source->reads, readsAtLoad + 1) << "read again through the source";
  EXPECT_EQ(red->pixels()->pixel(0, 0).r, 255);

  EXPECT_EQ(cache.get("broken.png"), nullptr);
  EXPECT_EQ(cache.get("absent.png"), nullptr);
}

TEST(FileSourceTest, PicturesTheIndexListsAreReadOnlyWhenDecoded) {
  auto source = std::make_shared<MemorySource>();
  source->files["pictures/red.png"] = pngBytes(6, 4, 0xff0000ffu);
  source->files["pictures/blue.png"] = pngBytes(2, 2, 0x0000ffffu);
  // After the heading, a line holds width, height and path. The size comes from there, so width()
  // answers 6 without opening the picture.
  source->put("pictures.index",
              "nursery-picture-index 2\n6 4 pictures/red.png\n2 2 pictures/blue.png\n");
  stage::FileSearch files("");
  files.addSearchPath("pictures");
  files.setSource(source);
  stage::TextureCache cache(files);

  std::shared_ptr<stage::Texture> red = cache.get("red.png");
  std::shared_ptr<stage::Texture> blue = cache.get("blue.png");
  ASSERT_NE(red, nullptr);
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(red->width(), 6);
  EXPECT_EQ(source->reads, 1) << "the index alone: no picture is read, none decoded";
  EXPECT_FALSE(red->decoded());
  ASSERT_TRUE(red->decodeAhead()) << "as the renderer's decoding thread does";
  // One read for the index and one for red.png; blue.png is never decoded here and so never read.
  EXPECT_EQ(source->reads, 2);
  EXPECT_EQ(red->pixels()->pixel(5, 3).r, 255);
}

TEST(FileSourceTest, PictureNamesTheIndexListsAreFoundWithoutProbingTheSource) {
  auto source = std::make_shared<MemorySource>();
  for (const char* path : {"menu/star.png", "spa/star.png", "spa/bg.png", "loose.png", "spa/a.mp3"})
    source->put(path, "bytes");
  // The line with + gives a second name to the file above it, so spa/twin.png leads to
  // menu/star.png; the source holds no file named twin.png. spa is searched before menu, so
  // star.png resolves to spa/star.png although menu/star.png is listed first.
  source->put("pictures.index",
              "nursery-picture-index 2\n"
              "4 4 menu/star.png\n"
              "+ spa/twin.png\n"
              "4 4 spa/bg.png\n"
              "4 4 spa/star.png\n");
  stage::FileSearch files("");
  files.addSearchPath("spa");
  files.addSearchPath("menu");
  files.setSource(source);

  struct Case {
    const char* name;
    const char* path;
    bool probed;
  };
  const Case cases[] = {
      {"star.png", "spa/star.png", false},  // the first place of the search the index lists
      {"bg.png", "spa/bg.png", false},
      {"twin.png", "menu/star.png", false},  // the file the name shares
      {"loose.png", "loose.png", true},      // a picture the index leaves out is probed for
      {"a.mp3", "spa/a.mp3", true},          // so is every other file
      {"none.png", "", true},
  };
  for (const Case& c : cases) {
    // Compared per name, because the counter runs on over the whole table. For none.png the probes
    // find nothing, and the result is empty.
    const int before = source->probes;
    EXPECT_EQ(files.resolve(c.name), c.path) << c.name;
    EXPECT_EQ(source->probes > before, c.probed) << c.name;
  }
}

}  // namespace
