// The pack's picture index: read as written, refused whole when any line is wrong.
#include "stage/picture_index.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PictureIndex, WhatIsWrittenReadsBackAndFindsOnlyWhatItLists) {
  const std::string text =
      stage::PictureIndex::write({{"spa/bg.png", {960, 640}}, {"1st scene/popup 1.png", {37, 21}}});
  // The text is compared byte for byte, so it also pins the order. spa/bg.png is passed first, yet
  // "1st scene/popup 1.png" is written first: lines go by path, not by argument order.
  EXPECT_EQ(text, "nursery-picture-index 2\n37 21 1st scene/popup 1.png\n960 640 spa/bg.png\n");
  std::string error;
  const stage::PictureIndex index = stage::PictureIndex::parse(text, error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(index.size(), 2u);
  // The path ends its line and is everything after the second space, which is how a name that
  // itself holds spaces can be read back.
  const auto popup = index.find("1st scene/popup 1.png");
  ASSERT_TRUE(popup.has_value()) << "a path with spaces";
  EXPECT_EQ(popup->width, 37);
  EXPECT_EQ(popup->height, 21);
  // A look-up needs the exact path. Another letter case finds nothing, and neither does the file
  // name without its folder.
  EXPECT_FALSE(index.find("spa/BG.png").has_value());
  EXPECT_FALSE(index.find("bg.png").has_value());
}

TEST(PictureIndex, NamesSharingAFileFollowItAndTakeItsSize) {
  // The second list pairs each name with the stored file it shares. "a/cat 2.png" is passed before
  // "a/cat 1.png" to show that the sharing names are sorted too.
  const std::string text = stage::PictureIndex::write(
      {{"a/cat.png", {120, 120}}, {"b/flag.png", {40, 30}}},
      {{"a/cat 2.png", "a/cat.png"}, {"z/flag.png", "b/flag.png"}, {"a/cat 1.png", "a/cat.png"}});
  // A "+" line does not say which file it shares; its place under a sized line does. Reordering
  // the lines would therefore change their meaning.
  EXPECT_EQ(text,
            "nursery-picture-index 2\n120 120 a/cat.png\n+ a/cat 1.png\n+ a/cat 2.png\n"
            "40 30 b/flag.png\n+ z/flag.png\n");
  std::string error;
  const stage::PictureIndex index = stage::PictureIndex::parse(text, error);
  EXPECT_EQ(error, "");
  // Two stored files and three sharing names make five: size() counts both sorts, sharing() only
  // the "+" lines.
  EXPECT_EQ(index.size(), 5u);
  EXPECT_EQ(index.sharing(), 3u);
  ASSERT_NE(index.sharedFile("z/flag.png"), nullptr);
  EXPECT_EQ(*index.sharedFile("z/flag.png"), "b/flag.png") << "the file above it, not the first";
  EXPECT_EQ(*index.sharedFile("a/cat 2.png"), "a/cat.png");
  // Null comes back both for a stored file and for a name not listed at all, so only find() tells
  // these two apart.
  EXPECT_EQ(index.sharedFile("a/cat.png"), nullptr) << "a stored file shares nothing";
  EXPECT_EQ(index.sharedFile("missing.png"), nullptr);
  ASSERT_TRUE(index.find("z/flag.png").has_value());
  EXPECT_EQ(index.find("z/flag.png")->width, 40);
  EXPECT_EQ(index.find("z/flag.png")->height, 30);
}

TEST(PictureIndex, AnyMalformedLineRefusesTheWholeIndex) {
  struct Case {
    // `says` is looked for inside the message, so a row may give just its beginning.
    const char* text;
    const char* says;
  };
  // The rows keep to one fault each. The sides 0, -8, 16385, 8x and 99999999999, the last too
  // large for a 32-bit int, share one message. A path may appear once in the whole index, whether
  // on a sized line or a "+" line.
  const Case cases[] = {
      {"", "line 0: empty"},
      {"nursery-picture-index 1\n", "line 1: not \"nursery-picture-index 2\""},
      {"8 8 a.png\n", "line 1"},
      {"nursery-picture-index 2\n8 8\n", "line 2: not \"<width> <height> <path>\""},
      {"nursery-picture-index 2\n8 8 \n", "line 2: not"},
      {"nursery-picture-index 2\n8 8 a.png\n\n", "line 3: not"},
      {"nursery-picture-index 2\n0 8 a.png\n", "line 2: a side is not a whole number"},
      {"nursery-picture-index 2\n8 16385 a.png\n", "line 2: a side"},
      {"nursery-picture-index 2\n-8 8 a.png\n", "line 2: a side"},
      {"nursery-picture-index 2\n8 8x a.png\n", "line 2: a side"},
      {"nursery-picture-index 2\n99999999999 8 a.png\n", "line 2: a side"},
      {"nursery-picture-index 2\n8 8 a.png\n9 9 a.png\n", "line 3: 'a.png' is listed twice"},
      {"nursery-picture-index 2\n+ b.png\n8 8 a.png\n",
       "line 2: 'b.png' shares the file of no line"},
      {"nursery-picture-index 2\n8 8 a.png\n+ \n", "line 3: not \"+ <path>\""},
      {"nursery-picture-index 2\n8 8 a.png\n+ a.png\n", "line 3: 'a.png' is listed twice"},
      {"nursery-picture-index 2\n8 8 a.png\n+ b.png\n9 9 b.png\n", "line 4: 'b.png' is listed"},
      {"nursery-picture-index 2\n8 8 a.png\n+ b.png\n+ b.png\n", "line 4: 'b.png' is listed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const stage::PictureIndex index = stage::PictureIndex::parse(c.text, error);
    // Several rows hold a good "8 8 a.png" before the bad line; the size of zero shows that
    // nothing read earlier is kept.
    EXPECT_EQ(index.size(), 0u);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find("pictures.index"), std::string::npos) << error;
  }
  std::string error;
  EXPECT_EQ(stage::PictureIndex::parse("nursery-picture-index 2\n", error).size(), 0u);
  EXPECT_EQ(error, "") << "an index of no pictures is sound";
  EXPECT_EQ(stage::PictureIndex::parse("nursery-picture-index 2\n8 8 a.png", error).size(), 1u)
      << "the last line needs no line end";
}

}  // namespace
