/*
 * Checks how content sources become a pack of assets and how that pack is verified. The list tests
 * hand JSON text straight to the parsers; the build tests write sources into one temporary folder,
 * build into another, and read the results back through the same stage readers that find and load
 * pictures. Tests that build repeatedly keep both folders, since what a build rewrites, shares or
 * removes depends on what the previous one left. Source edits between builds go through rewrite(),
 * which makes them count as newer. Problems are matched by fragments of their text, and the whole
 * list is printed on failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mp3.h"
#include "pack_builder.h"
#include "pack_checker.h"
#include "pack_sources.h"
#include "stage/file_search.h"
#include "stage/image.h"
#include "stage/picture_index.h"
#include "stage/scene_preloader.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// A file that cannot be opened gives an empty vector and no error, so callers have to check a size
// or a frame count that an empty file would fail.
std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True only when a single line holds every fragment, in any order; fragments spread over several
// lines do not count. This ties a file name to its own complaint without fixing the wording.
bool mentions(const std::vector<std::string>& lines, std::initializer_list<const char*> parts) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return std::all_of(parts.begin(), parts.end(),
                       [&](const char* part) { return line.find(part) != std::string::npos; });
  });
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

// Both folders belong to the caller and survive the call, so building twice with the same pair
// exercises the incremental path.
content::BuildResult build(const TempDir& content, const TempDir& assets) {
  content::BuildOptions options;
  options.contentDir = content.path();
  options.assetDir = assets.path();
  return content::buildContentPack(options);
}

// A scene file with one sprite per picture.
std::string sceneWithSprites(std::initializer_list<const char*> pictures) {
  // The names are pasted in unescaped, so they must not contain quotes or backslashes. An empty
  // list still gives valid JSON, with no children.
  std::string children;
  for (const char* picture : pictures) {
    children += std::string(children.empty() ? "" : ", ") + R"({"kind": "sprite", "picture": ")" +
                picture + "\"}";
  }
  return R"({"format": "nursery-scene", "version": 1, "root": {"children": [)" + children + "]}}";
}

// Both ends of the range are included, and 8 to 11 crosses from one digit to two, so padding or
// sorting the numbers as text would show in the names.
TEST(PictureList, FamilyMakesOnePicturePerNumber) {
  std::vector<content::PictureEntry> pictures;
  std::vector<std::string> errors;
  ASSERT_TRUE(content::parsePictureList(
      R"([{"pattern": "Selection/Cat {n}/{n}.png", "from": 8, "to": 11, "size": [40, 30],
           "label": "cat {n}"},
          {"name": "menu/big home.png", "size": [5, 6]}])",
      "pictures/cats.json", pictures, errors))
      << joined(errors);
  std::vector<std::string> names, labels;
  for (const auto& p : pictures) {
    names.push_back(p.name);
    labels.push_back(p.art.label);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Selection/Cat 8/8.png", "Selection/Cat 9/9.png",
                                             "Selection/Cat 10/10.png", "Selection/Cat 11/11.png",
                                             "menu/big home.png"}));
  // An entry without a label is labelled with its file name, stripped of folder and extension:
  // "menu/big home.png" becomes "big home".
  EXPECT_EQ(labels, (std::vector<std::string>{"cat 8", "cat 9", "cat 10", "cat 11", "big home"}));
  // Entries are counted from 1, while the index here is from 0: the third picture is n = 10 of the
  // first entry.
  EXPECT_EQ(pictures[2].origin, "pictures/cats.json entry 1 (n = 10)");
  // Without an explicit fill, the members of a family still differ from each other.
  EXPECT_NE(pictures[0].art.fill.r * 65536 + pictures[0].art.fill.g * 256 + pictures[0].art.fill.b,
            pictures[1].art.fill.r * 65536 + pictures[1].art.fill.g * 256 + pictures[1].art.fill.b);
}

// One bad entry must not hide the others. The good one is still returned although the parse as a
// whole fails, and entry 3 is reported for both its size and its shape.
TEST(PictureList, ReportsEveryBadEntryWithItsPlace) {
  std::vector<content::PictureEntry> pictures;
  std::vector<std::string> errors;
  EXPECT_FALSE(content::parsePictureList(
      R"([{"name": "ok.png", "size": [1, 1]},
          {"name": "../out.png", "size": [1, 1]},
          {"name": "b.png", "size": [0, 1], "shape": "blob"},
          {"pattern": "c.png", "from": 0, "to": 1, "size": [1, 1]},
          {"name": "d.png", "size": [1, 1], "colour": [1, 2, 3]}])",
      "pictures/x.json", pictures, errors));
  EXPECT_EQ(pictures.size(), 1u);
  EXPECT_TRUE(mentions(errors, {"pictures/x.json entry 2", "'name'"})) << joined(errors);
  EXPECT_TRUE(mentions(errors, {"pictures/x.json entry 3", "'size'"})) << joined(errors);
  EXPECT_TRUE(mentions(errors, {"pictures/x.json entry 3", "'shape'", "blob"})) << joined(errors);
  EXPECT_TRUE(mentions(errors, {"pictures/x.json entry 4", "{n}"})) << joined(errors);
  EXPECT_TRUE(mentions(errors, {"pictures/x.json entry 5", "'colour'"})) << joined(errors);
}

TEST(SoundList, AVoiceLineSaysWhoSpeaksAndOnlyAVoiceLineHasAVoice) {
  std::vector<content::SoundEntry> sounds;
  std::vector<std::string> errors;
  EXPECT_FALSE(content::parseSoundList(
      R"([{"name": "a.mp3", "kind": "voice", "text": "Hi"},
          {"name": "b.mp3", "kind": "voice", "text": "Hi", "voice": "baby"},
          {"name": "c.mp3", "kind": "voice", "text": "Hi", "voice": "dog"},
          {"name": "d.mp3", "kind": "effect", "effect": "cry", "voice": "baby"}])",
      "sounds/x.json", sounds, errors));
  // The two valid lines are kept: the first names no voice and gets "mother", the second keeps its
  // own.
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].voice, "mother");
  EXPECT_EQ(sounds[1].voice, "baby");
  EXPECT_TRUE(mentions(errors, {"sounds/x.json entry 3", "'voice'", "dog"})) << joined(errors);
  EXPECT_TRUE(mentions(errors, {"sounds/x.json entry 4", "only a voice line has a voice"}))
      << joined(errors);
  // The exact count shows that the valid lines raise no complaint and that each bad one raises a
  // single one.
  EXPECT_EQ(errors.size(), 2u) << joined(errors);
}

TEST(ContentBuild, PictureDefinedTwiceFailsNamingBothPlaces) {
  TempDir content, assets;
  content.writeText("pictures/a.json", R"([{"name": "home.png", "size": [60, 60]}])");
  content.writeText("pictures/spa/b.json", R"([
    {"name": "spa/bg.png", "size": [10, 10]},
    {"pattern": "{n}/../home.png", "from": 0, "to": 0, "size": [1, 1]},
    {"name": "home.png", "size": [30, 30]}])");
  const content::BuildResult result = build(content, assets);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(mentions(result.errors, {"'home.png'", "twice", "pictures/a.json entry 1",
                                       "pictures/spa/b.json entry 3"}))
      << joined(result.errors);
  // Nothing is written from sources that do not all read.
  EXPECT_FALSE(fs::exists(assets.file("home.png")));
  // This picture has no conflict of its own, yet it is held back too: all sources are read before
  // the first output is written.
  EXPECT_FALSE(fs::exists(assets.file("spa/bg.png")));
}

// Frames of a silent MPEG-1 Layer III 32 kbit/s 44.1 kHz mono stream, walked from the header
// layout alone: 104 bytes, one more when the padding bit is set.
int countSilentFrames(const std::vector<uint8_t>& bytes) {
  // Returns -1 for anything but whole silent frames back to back. An empty input gives 0, so a
  // test has to ask for more than 0 to notice a missing file.
  size_t at = 0;
  int frames = 0;
  while (at + 4 <= bytes.size()) {
    // The first two bytes are the frame sync with MPEG-1 Layer III and no checksum, the third
    // holds bitrate and sample rate, and the last marks mono. The padding bit is masked out, since
    // it may vary from frame to frame.
    if (bytes[at] != 0xFF || bytes[at + 1] != 0xFB || (bytes[at + 2] & ~0x02) != 0x10 ||
        bytes[at + 3] != 0xC4) {
      return -1;
    }
    // 144 × 32000 / 44100 is about 104.49 bytes, so a frame is 104 bytes long and a padded one
    // 105.
    at += 104 + ((bytes[at + 2] & 0x02) ? 1 : 0);
    ++frames;
  }
  // A last frame cut short carries `at` past the end, and leftover bytes stop it before the end;
  // both give -1.
  return at == bytes.size() ? frames : -1;
}

TEST(ContentBuild, WritesPicturesOfTheirSizesAndSilentMp3s) {
  TempDir content, assets;
  content.writeText("pictures/shared.json", R"([
    {"name": "black.png", "size": [100, 64], "shape": "rect", "fill": [0, 0, 0], "label": ""},
    {"name": "1st scene/popup 1.png", "size": [37, 21], "shape": "star", "fill": [1, 2, 3, 128],
     "label": ""}])");
  content.writeText(
      "pictures/cats.json",
      R"([{"pattern": "Selection/Cat/{n}.png", "from": 0, "to": 37, "size": [12, 90], "label": ""}])");
  content.writeText("sounds/shared.json", R"([
    {"name": "sounds/expression/0.mp3", "kind": "voice", "text": "Marvellous!"},
    {"name": "completion.mp3", "kind": "effect", "effect": "chime", "seconds": 2},
    {"name": "sounds/pop_up_close", "kind": "effect", "effect": "pop", "seconds": 0.4}])");
  // Not a real scene, but the build copies it unread, so its two bytes come out as they went in.
  content.writeText("scenes/deep/levelUp.csb", "{}");
  content.writeText("files/misc/raw.bin", "raw");

  const content::BuildResult result = build(content, assets);
  ASSERT_TRUE(result.ok) << joined(result.errors);
  // Two single pictures plus the family from 0 to 37, which is 38.
  EXPECT_EQ(result.pictures.written, 40);
  EXPECT_EQ(result.sounds.written, 3);

  struct Expected {
    const char* name;
    int w, h;
  };
  for (const Expected& e :
       {Expected{"black.png", 100, 64}, Expected{"1st scene/popup 1.png", 37, 21},
        Expected{"Selection/Cat/0.png", 12, 90}, Expected{"Selection/Cat/37.png", 12, 90}}) {
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(stage::readPngSize(assets.file(e.name), w, h, error)) << e.name << ": " << error;
    EXPECT_EQ(w, e.w) << e.name;
    EXPECT_EQ(h, e.h) << e.name;
    EXPECT_TRUE(stage::checkPngChunks(assets.file(e.name), error)) << e.name << ": " << error;
  }
  // The picture index lists every picture with its file's size, and nothing else.
  std::string indexText;
  {
    const std::vector<uint8_t> bytes = readBytes(assets.file(stage::kPictureIndexName));
    indexText.assign(bytes.begin(), bytes.end());
  }
  std::string indexError;
  const stage::PictureIndex index = stage::PictureIndex::parse(indexText, indexError);
  EXPECT_EQ(indexError, "");
  EXPECT_EQ(index.size(), 40u);
  const auto listed = index.find("1st scene/popup 1.png");
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(listed->width, 37);
  EXPECT_EQ(listed->height, 21);
  EXPECT_FALSE(index.find("completion.mp3").has_value());
  // And the scene index lists the scene files, for the game to parse ahead.
  const std::vector<uint8_t> scenes = readBytes(assets.file(stage::kSceneIndexName));
  // A header line, then one path per line relative to the pack, in its original upper and lower
  // case.
  EXPECT_EQ(std::string(scenes.begin(), scenes.end()),
            "nursery-scene-index 1\nscenes/deep/levelUp.csb\n");
  stage::Image black;
  std::string error;
  ASSERT_TRUE(stage::Image::loadPng(assets.file("black.png"), black, error)) << error;
  EXPECT_EQ(black.pixel(50, 32).r, 0);
  // The fill gave only three numbers, so the alpha has to default to opaque.
  EXPECT_EQ(black.pixel(50, 32).a, 255);

  const int frames = countSilentFrames(readBytes(assets.file("completion.mp3")));
  // A frame holds 1152 samples, about 26 ms, so two seconds take 77 frames, or 2.01 s. The sound
  // may run over by a few frames but never end early.
  EXPECT_GE(frames * 1152.0 / 44100.0, 2.0);
  EXPECT_LT(frames * 1152.0 / 44100.0, 2.1);
  EXPECT_GT(countSilentFrames(readBytes(assets.file("sounds/expression/0.mp3"))), 0);
  // A sound with a bare name is an MP3 without an extension.
  EXPECT_GT(countSilentFrames(readBytes(assets.file("sounds/pop_up_close"))), 0);

  EXPECT_EQ(readBytes(assets.file("scenes/deep/levelUp.csb")).size(), 2u);
  // The leading "files/" is dropped on the way into the pack, whereas "scenes/" above is kept.
  EXPECT_EQ(readBytes(assets.file("misc/raw.bin")).size(), 3u);
}

// Writes `text` over the content file `name`, dated ahead of the last build's outputs so the
// next build sees it changed however quickly it follows.
void rewrite(const TempDir& content, const std::string& name, const std::string& text) {
  content.writeText(name, text);
  fs::last_write_time(content.file(name),
                      fs::file_time_type::clock::now() + std::chrono::seconds(5));
}

TEST(ContentBuild, RewritesOnlyWhatChangedAndDropsWhatIsGone) {
  TempDir content, assets;
  content.writeText("pictures/a.json", R"([{"name": "a.png", "size": [8, 8], "label": ""}])");
  content.writeText("pictures/b.json",
                    R"([{"name": "b/one.png", "size": [8, 8], "label": ""},
          {"name": "b/two.png", "size": [8, 8], "label": ""}])");
  content.writeText("files/misc/keep.txt", "x");
  // Put there by hand before the first build, to check that cleaning up removes only what the
  // builder made itself.
  assets.writeText("mine.txt", "not the builder's");
  ASSERT_TRUE(build(content, assets).ok);

  content::BuildResult again = build(content, assets);
  ASSERT_TRUE(again.ok) << joined(again.errors);
  EXPECT_EQ(again.pictures.total, 3);
  EXPECT_EQ(again.pictures.written, 0);
  EXPECT_EQ(again.files.written, 0);

  // b.json changes: its pictures are made again, and the one it no longer has is removed.
  rewrite(content, "pictures/b.json", R"([{"name": "b/one.png", "size": [9, 9], "label": ""}])");
  again = build(content, assets);
  ASSERT_TRUE(again.ok) << joined(again.errors);
  // Only b/one.png is made again. The list in a.json did not change, so a.png is left alone, and
  // b/two.png is the one removed.
  EXPECT_EQ(again.pictures.written, 1);
  EXPECT_EQ(again.removed, 1);
  EXPECT_FALSE(fs::exists(assets.file("b/two.png")));
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(stage::readPngSize(assets.file("b/one.png"), w, h, error)) << error;
  // The new size proves that the file itself was rewritten, not just counted.
  EXPECT_EQ(w, 9);
  EXPECT_TRUE(fs::exists(assets.file("a.png")));
  EXPECT_TRUE(fs::exists(assets.file("mine.txt")));
}

// The index the build wrote.
stage::PictureIndex writtenIndex(const TempDir& assets) {
  const std::vector<uint8_t> bytes = readBytes(assets.file(stage::kPictureIndexName));
  std::string error;
  stage::PictureIndex index =
      stage::PictureIndex::parse(std::string(bytes.begin(), bytes.end()), error);
  EXPECT_EQ(error, "");
  return index;
}

TEST(ContentBuild, StoresEachPictureOnceAndKeepsItSoUntilOneOfThemChanges) {
  TempDir content, assets;
  // The explicit shape and fill, and the empty label, matter: without them name-dependent defaults
  // would make the two pictures differ, and nothing could be shared.
  const char* const same = R"("size": [8, 6], "shape": "rect", "fill": [1, 2, 3], "label": "")";
  content.writeText("pictures/a.json", std::string(R"([{"name": "a/one.png", )") + same + "}]");
  // b/other.png has the same size but no fill of its own, so it must not be taken for a duplicate.
  content.writeText("pictures/b.json",
                    std::string(R"([{"name": "b/two.png", )") + same +
                        R"(}, {"name": "b/other.png", "size": [8, 6], "label": ""}])");
  // Two artist's pictures of the same bytes, copied as they are.
  content.writePng("files/misc/p.png", 5, 4, 0x00ff00ffu);
  content.writePng("files/misc/q.png", 5, 4, 0x00ff00ffu);
  content.writeText("scenes/s.csb", sceneWithSprites({"b/two.png", "q.png", "b/other.png"}));

  content::BuildResult result = build(content, assets);
  ASSERT_TRUE(result.ok) << joined(result.errors);
  // One pair comes from the picture lists and one from the copied files: b/two.png shares
  // a/one.png, and misc/q.png shares misc/p.png.
  EXPECT_EQ(result.sharedPictures, 2);
  EXPECT_NE(
      content::describe(result).find(
          "3 pictures (3 written), 0 sounds (0 written), 1 scene files (1 copied), 0 particle "
          "files (0 copied), 2 other files (2 copied), 2 pictures sharing another's file"),
      std::string::npos)
      << content::describe(result);
  EXPECT_TRUE(fs::exists(assets.file("a/one.png")));
  EXPECT_FALSE(fs::exists(assets.file("b/two.png"))) << "its bytes are a/one.png's";
  EXPECT_FALSE(fs::exists(assets.file("misc/q.png")));
  stage::PictureIndex index = writtenIndex(assets);
  // Sharing saves files, not names: the three listed pictures and the two copied ones all stay in
  // the index.
  EXPECT_EQ(index.size(), 5u);
  ASSERT_NE(index.sharedFile("b/two.png"), nullptr);
  EXPECT_EQ(*index.sharedFile("b/two.png"), "a/one.png") << "the first by name keeps the file";
  ASSERT_NE(index.sharedFile("misc/q.png"), nullptr);
  EXPECT_EQ(*index.sharedFile("misc/q.png"), "misc/p.png");
  ASSERT_TRUE(index.find("misc/q.png").has_value());
  EXPECT_EQ(index.find("misc/q.png")->width, 5);
  stage::FileSearch files(assets.path());
  // A shared name resolves to the path of the file that holds its bytes, so a caller never looks
  // for the absent b/two.png.
  EXPECT_EQ(files.resolve("b/two.png"), assets.file("a/one.png"));
  // The game's search finds the scene's names; the check reads them as the game does.
  content::CheckResult check = content::checkContentPack(assets.path());
  EXPECT_TRUE(check.ok()) << joined(check.problems);

  // Nothing changed: nothing is made, and the names keep sharing.
  result = build(content, assets);
  ASSERT_TRUE(result.ok) << joined(result.errors);
  // The absent b/two.png must not be mistaken for an output still to be made, or every build would
  // write it and drop it again.
  EXPECT_EQ(result.pictures.written, 0);
  EXPECT_EQ(result.files.written, 0);
  EXPECT_EQ(result.sharedPictures, 2);
  EXPECT_FALSE(fs::exists(assets.file("b/two.png")));

  // The stored one changes: the other, whose own list did not, is made again for its own bytes.
  rewrite(
      content, "pictures/a.json",
      R"([{"name": "a/one.png", "size": [8, 6], "shape": "rect", "fill": [9, 9, 9], "label": ""}])");
  result = build(content, assets);
  ASSERT_TRUE(result.ok) << joined(result.errors);
  // a/one.png gets its new fill, and b/two.png now needs a file of its own. b/other.png comes from
  // the same list as b/two.png but is not rewritten.
  EXPECT_EQ(result.pictures.written, 2);
  // Only the copied pair is left sharing.
  EXPECT_EQ(result.sharedPictures, 1);
  stage::Image two;
  std::string error;
  ASSERT_TRUE(stage::Image::loadPng(assets.file("b/two.png"), two, error)) << error;
  // Red 1 is the fill that b.json still asks for; 9 would mean it had followed a/one.png.
  EXPECT_EQ(two.pixel(4, 3).r, 1) << "its own fill";
  index = writtenIndex(assets);
  EXPECT_EQ(index.sharedFile("b/two.png"), nullptr);
  EXPECT_TRUE(content::checkContentPack(assets.path()).ok());

  // The shared file gone behind the builder's back: the check names both.
  fs::remove(assets.file("misc/p.png"));
  check = content::checkContentPack(assets.path());
  EXPECT_TRUE(mentions(check.problems, {"'misc/q.png' shares 'misc/p.png'", "not in the pack"}))
      << joined(check.problems);
}

TEST(ContentCheck, BuiltPackPassesThenReportsAPictureItsSceneStillNames) {
  TempDir content, assets;
  content.writeText("pictures/spa.json", R"([
    {"name": "spa/bg.png", "size": [96, 64], "shape": "rect", "label": ""},
    {"name": "spa/kid.png", "size": [20, 20], "label": ""}])");
  // Found through the "scenes" search path, as the game finds it.
  content.writeText("scenes/spa.csb", sceneWithSprites({"spa/bg.png", "spa/kid.png"}));
  content.writeText("scenes/spa/kids.csb", R"({"format": "nursery-scene", "version": 1,
    "root": {"children": [{"kind": "file", "file": "spa.csb"}]}})");
  ASSERT_TRUE(build(content, assets).ok);
  content::CheckResult check = content::checkContentPack(assets.path());
  EXPECT_TRUE(check.ok()) << joined(check.problems);
  EXPECT_EQ(check.sceneFiles, 2);
  EXPECT_EQ(check.pictures, 2);
  EXPECT_EQ(content::describe(check),
            "content check: 2 scene files, 0 particle files, 2 pictures, 0 sounds: ok");

  // Drops spa/kid.png from the list while the scene goes on naming it. The build still succeeds,
  // because matching scenes to pictures is the checker's work.
  rewrite(content, "pictures/spa.json",
          R"([{"name": "spa/bg.png", "size": [96, 64], "label": ""}])");
  ASSERT_TRUE(build(content, assets).ok);
  check = content::checkContentPack(assets.path());
  EXPECT_FALSE(check.ok());
  // Exactly one problem: the scene that includes spa.csb does not repeat the complaint about its
  // picture.
  ASSERT_EQ(check.problems.size(), 1u) << joined(check.problems);
  EXPECT_TRUE(mentions(check.problems, {"scenes/spa.csb", "'spa/kid.png'", "not found"}))
      << joined(check.problems);

  // A picture changed behind the builder's back no longer has the size the game sizes it by.
  rewrite(content, "scenes/spa.csb", sceneWithSprites({"spa/bg.png"}));
  ASSERT_TRUE(build(content, assets).ok);
  EXPECT_TRUE(content::checkContentPack(assets.path()).ok());
  // Overwrites the picture in the pack, not its source, so the index keeps the 96 × 64 of the last
  // build while the file is now 50 wide.
  assets.writePng("spa/bg.png", 50, 64, 0xff0000ffu);
  check = content::checkContentPack(assets.path());
  EXPECT_FALSE(check.ok());
  EXPECT_TRUE(mentions(check.problems, {"spa/bg.png", "pictures.index gives 96x64", "50x64"}))
      << joined(check.problems);
}

TEST(ContentCheck, ReportsEveryMissingOrBrokenFileTheContentNames) {
  // No build here: the pack is written by hand, with faults the builder would not produce and
  // without a picture index.
  TempDir assets;
  assets.writePng("misc/ok.png", 4, 4);
  assets.writeText("misc/fake.png", "not a png at all, just text");
  // One fault for each way a scene can name a file: a sprite's picture, a nested scene, an
  // emitter, and a keyframe's value. The bare "ok.png" is fine, as it is found in the "misc"
  // folder.
  assets.writeText("scenes/a.csb",
                   R"({"format": "nursery-scene", "version": 1, "root": {"children": [
    {"kind": "sprite", "name": "s", "picture": "ok.png"},
    {"kind": "sprite", "picture": "gone.png"},
    {"kind": "file", "file": "nowhere.csb"},
    {"kind": "emitter", "file": "particles/none.plist"}]},
    "timeline": {"tracks": [{"node": "s", "property": "picture",
      "keyframes": [{"frame": 0, "value": "ok.png"}, {"frame": 9, "value": "gone too.png"},
                    {"frame": 12, "value": "gone too.png"}]}]}})");
  assets.writeText("scenes/b.csb", sceneWithSprites({"fake.png"}));
  assets.writeText(
      "particles/spark.plist",
      R"({"format": "nursery-particles", "version": 1, "picture": "particles/star.png"})");
  assets.writeText("particles/bad.plist",
                   R"({"format": "nursery-particles", "version": 1, "rate": -1})");
  assets.writeText("sounds/silence.mp3", "ID3 but nothing else");
  assets.writeText("sounds/bare", "a bare name is read as a sound");

  const content::CheckResult check = content::checkContentPack(assets.path());
  const std::string all = joined(check.problems);
  EXPECT_TRUE(mentions(check.problems, {"scenes/a.csb", "'gone.png'", "not found"})) << all;
  EXPECT_TRUE(mentions(check.problems, {"scenes/a.csb", "'gone too.png'", "not found"})) << all;
  EXPECT_TRUE(mentions(check.problems, {"scenes/a.csb", "'nowhere.csb'", "not found"})) << all;
  EXPECT_TRUE(mentions(check.problems, {"scenes/a.csb", "'particles/none.plist'", "not found"}))
      << all;
  EXPECT_TRUE(mentions(check.problems, {"scenes/b.csb", "'fake.png'", "not a PNG"})) << all;
  EXPECT_TRUE(mentions(check.problems, {"misc/fake.png", "not a PNG"})) << all;
  EXPECT_TRUE(
      mentions(check.problems, {"particles/spark.plist", "'particles/star.png'", "not found"}))
      << all;
  EXPECT_TRUE(mentions(check.problems, {"particles/bad.plist", "rate"})) << all;
  EXPECT_TRUE(mentions(check.problems, {"sounds/silence.mp3", "not an MP3"})) << all;
  EXPECT_TRUE(mentions(check.problems, {"sounds/bare", "not an MP3"})) << all;
  // The one sound picture must not show up in any complaint, though a sprite and a keyframe both
  // name it.
  EXPECT_FALSE(mentions(check.problems, {"ok.png"})) << all;
  // Four from a.csb, where "gone too.png" counts once despite its two keyframes, one from b.csb,
  // one for the fake picture itself, two for the particle files and two for the sounds.
  EXPECT_EQ(check.problems.size(), 10u) << all;
  // Files with faults are counted as well; the totals tell what was looked at, not what passed.
  EXPECT_EQ(check.sceneFiles, 2);
  EXPECT_EQ(check.particleFiles, 2);
}

TEST(SilentMp3, FrameWalkerAcceptsTagsAndRejectsGarbage) {
  // An ID3v2 tag: ten bytes of header whose last four give the length of the body, here 3, then
  // those three bytes. The reader has to skip all 13 to reach the first frame.
  std::vector<uint8_t> bytes = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 3, 1, 2, 3};
  const std::vector<uint8_t> frames = content::silentMp3(1.0);
  bytes.insert(bytes.end(), frames.begin(), frames.end());
  content::Mp3Info info;
  std::string error;
  ASSERT_TRUE(content::readMp3Frames(bytes, info, error)) << error;
  EXPECT_EQ(info.sampleRate, 44100);
  // Two independent walks must agree: the reader's over tag and frames, and this file's own over
  // the bare frames.
  EXPECT_EQ(info.frames, countSilentFrames(frames));
  // A single stray byte after the last frame is enough to make the whole file invalid.
  bytes.push_back(0);
  EXPECT_FALSE(content::readMp3Frames(bytes, info, error));
}

}  // namespace
