// Pictures drawn from the SVG drawings under content/art, and the picture names the checker
// reads from the game's code.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "art_library.h"
#include "pack_builder.h"
#include "pack_checker.h"
#include "pack_sources.h"
#include "picture_art.h"
#include "stage/file_search.h"
#include "stage/image.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// Puts each message on its own line so the tests can both print the whole list on failure and
// search it with one find(), whatever order the messages came in. An empty list gives an empty
// string.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

// A red square drawing and a glyph with a text box.
void writeArt(const TempDir& content) {
  // {{colour=#ff0000}} is a parameter with a default: an entry that gives no colour gets the red
  // square, and one with "params": {"colour": "#0000ff"} gets a blue one.
  content.writeText("art/objects/duck.svg",
                    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
                    R"(<rect width="10" height="10" fill="{{colour=#ff0000}}"/></svg>)");
  content.writeText("art/objects/towel.svg",
                    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
                    R"(<rect width="10" height="10" fill="{{fill}}"/></svg>)");
  // This drawing and the two below paint nothing, since the tests use them just for how their
  // names are matched.
  content.writeText("art/objects/hair.svg",
                    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><g/></svg>)");
  content.writeText("art/objects/mother-head.svg",
                    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><g/></svg>)");
  content.writeText("art/glyphs/home.svg",
                    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><g/></svg>)");
  // Maps a label to the drawing that shows it. "other words" is no drawing, yet the load must
  // succeed, so the "note" key is exempt from the check that rejects a word naming no drawing.
  content.writeText("art/words.json", R"({"note": "other words", "rubber duck": "duck"})");
}

std::vector<content::PictureEntry> parse(const std::string& list) {
  std::vector<content::PictureEntry> pictures;
  std::vector<std::string> errors;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so can't
  // be used in a function that returns one. After a failure the test goes on with whatever was
  // parsed.
  EXPECT_TRUE(content::parsePictureList(list, "pictures/t.json", pictures, errors))
      << joined(errors);
  return pictures;
}

// The centre pixel of the pack's picture `name`, found as the game finds it (a picture may share
// another's file).
stage::Color4B centre(const TempDir& assets, const std::string& name) {
  const std::string path = stage::FileSearch(assets.path()).resolve(name);
  stage::Image image;
  std::string error;
  EXPECT_TRUE(stage::Image::loadPng(path, image, error)) << path << ": " << error;
  // In a 20 x 10 picture this is pixel (10, 5). A square drawing fitted there covers the middle 10
  // x 10, so the centre falls on the drawing and not on the margin beside it.
  return image.pixel(image.width() / 2, image.height() / 2);
}

}  // namespace

TEST(Drawings, ArePickedByArtThenFolderAndNameThenLabelThenFileThenFolder) {
  TempDir content;
  writeArt(content);
  content::ArtLibrary art;
  std::vector<std::string> errors;
  ASSERT_TRUE(art.load(content.path(), errors)) << joined(errors);
  // The entries set one rule against another. a.png has a label for duck but its "art" wins;
  // mother/head.png joins folder and name before its label is tried. "a yellow rubber duck" finds
  // nothing, as a label must match whole. A folder counts just when it holds the file directly, so
  // SodaCan/Hair/3.png is hair and Hair/SodaCan/3.png is nothing. "Well done!" matches no drawing,
  // so Home.png falls through to its file name.
  const auto pictures = parse(R"([
    {"name": "a.png", "size": [8, 8], "art": "towel", "label": "duck"},
    {"name": "mother/head.png", "size": [8, 8], "label": "duck"},
    {"name": "b.png", "size": [8, 8], "label": "rubber duck"},
    {"name": "c.png", "size": [8, 8], "label": "a yellow rubber duck"},
    {"name": "spa/towelBtn.png", "size": [8, 8]},
    {"name": "SodaCan/Hair/3.png", "size": [8, 8], "label": "3"},
    {"name": "Hair/SodaCan/3.png", "size": [8, 8], "label": "3"},
    {"name": "d.png", "size": [8, 8], "art": ""},
    {"name": "Home.png", "size": [8, 8], "label": "Well done!"},
    {"name": "homes/1.png", "size": [8, 8]}])");
  // One result for each entry above, in the same order; nullptr means that no drawing is chosen. A
  // new entry needs its result at the same position.
  const char* expected[] = {"towel", "mother-head", "duck",  nullptr, "towel",
                            "hair",  nullptr,       nullptr, "home",  "home"};
  // Has to stop the test on a mismatch, because the loop indexes expected by the position in
  // pictures.
  ASSERT_EQ(pictures.size(), std::size(expected));
  for (size_t i = 0; i < pictures.size(); ++i) {
    std::string error;
    const content::Drawing* d = art.choose(pictures[i], error);
    // Finding no drawing is a normal outcome and leaves the error empty. An "art" that names a
    // missing drawing, such as swan below, is an error.
    EXPECT_EQ(error, "") << pictures[i].name;
    // Both sides turn a null into "none", since a std::string must not be built from a null
    // pointer.
    EXPECT_EQ(d ? d->name : std::string("none"), expected[i] ? expected[i] : "none")
        << pictures[i].name;
  }
  std::string error;
  art.choose(parse(R"([{"name": "e.png", "size": [8, 8], "art": "swan"}])")[0], error);
  EXPECT_NE(error.find("no drawing named 'swan'"), std::string::npos) << error;
}

TEST(Drawings, FillParametersAndTablesAndKeepTextOnlyWhereNoDrawingSaysIt) {
  TempDir content, assets;
  writeArt(content);
  // Makes seven pictures: the pattern gives towel1 to towel3, whose "art" overrides their file
  // name, so they show the duck. Their two colours are used in turn: 1 is green, 2 is black and 3
  // is green again. The \n in the last label sits in a raw string, so it is the JSON parser that
  // turns it into a line break.
  content.writeText("pictures/t.json", R"([
    {"name": "duck.png", "size": [20, 10]},
    {"name": "duckBlue.png", "size": [20, 10], "params": {"colour": "#0000ff"}},
    {"pattern": "towel{n}.png", "from": 1, "to": 3, "size": [12, 12], "art": "duck",
     "params": {"colour": ["#00ff00", "#000000"]}},
    {"name": "words.png", "size": [200, 60], "shape": "rect", "fill": [255, 255, 255],
     "label": "Hello", "words": "title"},
    {"name": "letter.png", "size": [100, 100], "label": "A\nrubber duck", "words": "letter"}])");
  content::BuildOptions options;
  options.contentDir = content.path();
  options.assetDir = assets.path();
  const content::BuildResult result = content::buildContentPack(options);
  ASSERT_TRUE(result.ok) << joined(result.errors);
  struct Case {
    const char* name;
    uint8_t r, g, b;
  };
  for (const Case& c :
       {Case{"duck.png", 255, 0, 0}, Case{"duckBlue.png", 0, 0, 255}, Case{"towel1.png", 0, 255, 0},
        Case{"towel2.png", 0, 0, 0}, Case{"towel3.png", 0, 255, 0}}) {
    const stage::Color4B p = centre(assets, c.name);
    EXPECT_EQ(p.r, c.r) << c.name;
    EXPECT_EQ(p.g, c.g) << c.name;
    EXPECT_EQ(p.b, c.b) << c.name;
    EXPECT_EQ(p.a, 255) << c.name;
  }
  // "Hello" is set in dark letters on the white box.
  stage::Image words;
  std::string error;
  ASSERT_TRUE(stage::Image::loadPng(assets.file("words.png"), words, error)) << error;
  int dark = 0;
  for (int y = 0; y < words.height(); ++y) {
    // Adds one for each pixel whose red is under 80. The white box has red 255, so the count stays
    // at zero unless letters were drawn.
    for (int x = 0; x < words.width(); ++x) dark += words.pixel(x, y).r < 80;
  }
  EXPECT_GT(dark, 100);
  // A letter with its picture: the duck, and the letter over it in the top left corner.
  stage::Image letter;
  ASSERT_TRUE(stage::Image::loadPng(assets.file("letter.png"), letter, error)) << error;
  EXPECT_EQ(letter.pixel(50, 50).r, 255);
  EXPECT_EQ(letter.pixel(50, 50).g, 0);
  int notRed = 0;
  for (int y = 0; y < 30; ++y) {
    // The duck's red has no green in it, so a pixel here with green over 100 can't be plain duck.
    for (int x = 0; x < 30; ++x) notRed += letter.pixel(x, y).g > 100;
  }
  EXPECT_GT(notRed, 20);

  // A drawing that changes makes again only the pictures drawn with it.
  content.writeText("art/objects/towel.svg",
                    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><g/></svg>)");
  // The file's text stays the same; the time alone marks it as changed. Setting it five seconds
  // ahead makes it differ from the first build's time without a wait, even where file times are
  // coarse.
  fs::last_write_time(content.file("art/objects/duck.svg"),
                      fs::file_time_type::clock::now() + std::chrono::seconds(5));
  const content::BuildResult again = content::buildContentPack(options);
  ASSERT_TRUE(again.ok) << joined(again.errors);
  // Six of the seven use the duck: duck, duckBlue, the three towels and letter. words.png has no
  // drawing and must be left alone. The rewritten towel.svg adds nothing, because no entry here is
  // drawn with it.
  EXPECT_EQ(again.pictures.written, 6);
}

TEST(Drawings, ShowWordsOnlyWhereTheEntrySaysWhatKindOfWordsTheyAre) {
  TempDir content, assets;
  writeArt(content);
  // data-text makes this a drawing that shows the label. That is why say.png, drawn with it, is
  // refused without "words", while named.png, drawn with the plain towel, may carry a label that
  // is never shown.
  content.writeText("art/objects/bubble.svg",
                    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" )"
                    R"(data-text="1 1 8 8"><rect width="10" height="10" fill="#fff"/></svg>)");
  struct Case {
    const char* entry;
    bool refused;
  };
  // An entry passes if it says its kind of words, if its drawing stands for the label, or if its
  // label is empty. The order matters, as the messages are matched to the cases by position.
  const Case cases[] = {
      {R"({"name": "plain.png", "size": [20, 20]})", true},  // its file name, as words
      {R"({"name": "belt.png", "size": [20, 20], "label": "belt on"})", true},
      {R"({"name": "say.png", "size": [20, 20], "art": "bubble", "label": "Hi!"})", true},
      {R"({"name": "corner.png", "size": [20, 20], "label": "A\nrubber duck"})", true},
      {R"({"name": "title.png", "size": [20, 20], "label": "Nursery", "words": "title"})", false},
      {R"({"name": "said.png", "size": [20, 20], "art": "bubble", "label": "Hi!",
           "words": "speech"})",
       false},
      {R"({"name": "letter.png", "size": [20, 20], "label": "A\nrubber duck",
           "words": "letter"})",
       false},
      {R"({"name": "gate.png", "size": [20, 20], "label": "14", "words": "grown-ups"})", false},
      {R"({"name": "found.png", "size": [20, 20], "label": "rubber duck"})", false},
      {R"({"name": "named.png", "size": [20, 20], "art": "towel", "label": "a new towel"})", false},
      {R"({"name": "blank.png", "size": [20, 20], "label": ""})", false},
  };
  std::string list = "[";
  // The list holds just "[" before the first entry, so that one gets no comma in front and each
  // later one does.
  for (const Case& c : cases) list += std::string(list.size() > 1 ? ",\n" : "") + c.entry;
  content.writeText("pictures/t.json", list + "]");
  content::BuildOptions options;
  options.contentDir = content.path();
  options.assetDir = assets.path();
  const content::BuildResult result = content::buildContentPack(options);
  ASSERT_FALSE(result.ok);
  const std::string all = joined(result.errors);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Entries are counted from 1 in messages. The " (" after the number keeps entry 1, which is
    // refused, apart from entries 10 and 11, which are not.
    const std::string name = "pictures/t.json entry " + std::to_string(i + 1) + " (";
    const size_t at = all.find(name);
    EXPECT_EQ(at != std::string::npos, cases[i].refused) << cases[i].entry << "\n" << all;
    if (at != std::string::npos) {
      // Starts at this entry's own message, so that the message of an earlier entry can't satisfy
      // the check.
      EXPECT_NE(all.find("would be shown as words", at), std::string::npos) << all;
    }
  }
  // An unknown kind of words is a mistake of its own.
  content.writeText("pictures/t.json",
                    R"([{"name": "a.png", "size": [4, 4], "label": "a", "words": "shout"}])");
  const std::string unknown = joined(content::buildContentPack(options).errors);
  EXPECT_NE(unknown.find("member 'words': unknown kind 'shout'"), std::string::npos) << unknown;
}

TEST(Drawings, APageToColourInIsClearInsideItsDrawingAndFilledOutside) {
  TempDir content, assets;
  writeArt(content);
  // The duck drawing is a square: fitted into 40 x 20 it is the middle 20 x 20.
  content.writeText("pictures/t.json", R"([{"name": "page.png", "size": [40, 20], "art": "duck",
    "fill": [0, 0, 255], "outline": [0, 0, 0], "lines": true, "label": ""}])");
  content::BuildOptions options;
  options.contentDir = content.path();
  options.assetDir = assets.path();
  const content::BuildResult result = content::buildContentPack(options);
  ASSERT_TRUE(result.ok) << joined(result.errors);
  stage::Image page;
  std::string error;
  ASSERT_TRUE(stage::Image::loadPng(assets.file("page.png"), page, error)) << error;
  // The duck's red fill is not painted in a page of lines: its inside is fully transparent.
  EXPECT_EQ(page.pixel(20, 10).a, 0);  // inside the drawing: what lies under shows
  const stage::Color4B outside = page.pixel(3, 10);
  EXPECT_EQ(outside.b, 255);
  EXPECT_EQ(outside.r, 0);
  EXPECT_EQ(outside.a, 255);
  // The square spans x from 10 to 30, so this pixel is on its left edge. No red is also true of
  // the blue fill, so the next two checks are needed: alpha over 100 rules out the clear inside,
  // and blue under 100 rules out the fill.
  EXPECT_EQ(page.pixel(10, 10).r, 0);  // the drawing's edge is a line in the outline colour
  EXPECT_GT(page.pixel(10, 10).a, 100);
  EXPECT_LT(page.pixel(10, 10).b, 100);
}

TEST(Drawings, TextIsSetInComicNeue) {
  // scripts/setup.sh installs it (fonts-comic-neue); without it text falls back to another font.
  EXPECT_EQ(artwork::installedFont(artwork::kTextFont), "Comic Neue");
  // Guards the check above: if installedFont just gave back the name it was asked for, that check
  // would pass with no font installed.
  EXPECT_NE(artwork::installedFont("No Such Font Family At All"), "No Such Font Family At All");
}

TEST(Drawings, ReportBadDrawingsAndParameters) {
  TempDir content, assets;
  content.writeText("art/objects/sized.svg",
                    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" viewBox="0 0 10 10"/>)");
  content.writeText("art/objects/nobox.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)");
  content.writeText(
      "art/objects/odd.svg",
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">{{what}}</svg>)");
  content.writeText("art/objects/notes.txt", "hello");
  content.writeText("art/loose.svg", "<svg/>");
  content.writeText("art/words.json", R"({"wobble": "nothing"})");
  content.writeText("pictures/t.json", R"([{"name": "odd.png", "size": [4, 4]},
    {"name": "p.png", "size": [4, 4], "params": {"x": [true]}}])");
  content::BuildOptions options;
  options.contentDir = content.path();
  options.assetDir = assets.path();
  content::BuildResult result = content::buildContentPack(options);
  ASSERT_FALSE(result.ok);
  const std::string all = joined(result.errors);
  // One build must report all of these together, rather than stop at the first. Each is searched
  // for on its own, so their order is free.
  for (const char* part :
       {"art/objects/sized.svg: the <svg> element takes its size from the picture",
        "art/objects/nobox.svg: the <svg> element needs a viewBox",
        "art/objects/notes.txt: art/objects/ holds only .svg drawings",
        "art/loose.svg: art/ holds only", "art/words.json: 'wobble' names no drawing",
        "pictures/t.json entry 2 (\"p.png\"): member 'params'"}) {
    EXPECT_NE(all.find(part), std::string::npos) << part << "\n" << all;
  }
  // With the rest mended, an unknown parameter fails the picture that uses it.
  for (const char* file : {"art/objects/sized.svg", "art/objects/nobox.svg",
                           "art/objects/notes.txt", "art/loose.svg", "art/words.json"}) {
    fs::remove(content.file(file));
  }
  content.writeText("pictures/t.json", R"([{"name": "odd.png", "size": [4, 4]}])");
  result = content::buildContentPack(options);
  ASSERT_FALSE(result.ok);
  // {{what}} has no default and the entry gives no value for it, so the picture can't be drawn.
  // The message names both the picture and the drawing.
  EXPECT_NE(
      joined(result.errors).find("'odd.png': art/objects/odd.svg: unknown parameter {{what}}"),
      std::string::npos)
      << joined(result.errors);
}

TEST(Drawings, AnArtistsPngUnderFilesTakesThePlaceOfTheDrawnPicture) {
  TempDir content, assets, artist;
  content.writeText(
      "pictures/t.json",
      R"([{"name": "spa/duck.png", "size": [60, 50]}, {"name": "b.png", "size": [4, 4], "label": ""}])");
  artist.writePng("duck.png", 60, 50, 0x336699ffu);
  // copy_file does not create missing folders, so the target's folder has to exist first.
  fs::create_directories(content.file("files/spa"));
  fs::copy_file(artist.file("duck.png"), content.file("files/spa/duck.png"));
  content::BuildOptions options;
  options.contentDir = content.path();
  options.assetDir = assets.path();
  const content::BuildResult result = content::buildContentPack(options);
  ASSERT_TRUE(result.ok) << joined(result.errors);
  // The list has two entries, but spa/duck.png is counted under files instead, which leaves b.png
  // as the one drawn picture.
  EXPECT_EQ(result.pictures.total, 1);
  EXPECT_EQ(result.files.total, 1);
  const stage::Color4B p = centre(assets, "spa/duck.png");
  EXPECT_EQ(p.r, 0x33);
  EXPECT_EQ(p.b, 0x99);
}

TEST(CodeNames, AreWholePictureNamesAndNumberedFoldersOutsideComments) {
  content::CodeNames names;
  // The traps for the scanner: a name joined to something before it, like folder + "2.png", is not
  // whole; the quote in '"' must not open a string; the // in the address must not start a
  // comment; and the escaped quotes must not end their string. A slip on any of these would lose
  // or add names further on.
  content::findCodeNames(R"cpp(
                           auto a = stage::Sprite::create("home.png");  // "commented.png"
                           /* "blocked.png" */ setPicture(s, folder + "2.png");
                           frames.push_back(prefix + std::to_string(n) + ".png");
                           const char* kOn = "soundOn.png";
                           char q = '"';
                           const char* url = "https://x.example/";
                           auto item = numbered("spa/Zoom1/Stickers/", n) + ".png";
                           setPicture(t, "playTime/Abc/3/ClipArt/" + std::to_string(k + 1) + ".png");
                           log("a \"quoted.png\"");
                         )cpp",
                         names);
  // Compares whole lists, so a missing name, an extra one or a different order from the code's own
  // fails.
  EXPECT_EQ(names.pictures, (std::vector<std::string>{"home.png", "soundOn.png"}));
  EXPECT_EQ(names.folders,
            (std::vector<std::string>{"spa/Zoom1/Stickers/", "playTime/Abc/3/ClipArt/"}));
}

TEST(CodeNames, EveryPictureAndFolderTheCodeNamesMustBeInThePack) {
  TempDir assets, code;
  assets.writePng("home.png", 4, 4);
  assets.writePng("spa/Stickers/1.png", 4, 4);
  code.writeText("scenes/a.cpp", R"(create("home.png"); numbered("spa/Stickers/", n);)");
  code.writeText("scenes/b.h", R"(create("gone.png"); numbered("spa/Nothing/", n);)");
  // The pictures are put straight into the asset folder, with no build before the check. Code
  // files are reported by their path under the given folder, as in scenes/b.h.
  const content::CheckResult check = content::checkContentPack(assets.path(), {code.path()});
  const std::string all = joined(check.problems);
  // Exactly two: home.png and spa/Stickers/ in a.cpp are in the pack and must add no problem,
  // while b.h shows that headers are read too.
  EXPECT_EQ(check.problems.size(), 2u) << all;
  EXPECT_NE(all.find("code scenes/b.h: picture 'gone.png' not found"), std::string::npos) << all;
  EXPECT_NE(all.find("code scenes/b.h: folder 'spa/Nothing/' is not in the pack"),
            std::string::npos)
      << all;
}
