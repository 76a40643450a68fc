// The pack's picture index: read as written, refused whole when any line is wrong.
#include "stage/picture_index.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Entries go in with spa first and come out sorted by path. The path is the rest of the line after
// the two numbers, so spaces in it need no quoting.
TEST(PictureIndex, WhatIsWrittenReadsBackAndFindsOnlyWhatItLists) {
  const std::string text =
      stage::PictureIndex::write({{"spa/bg.png", {960, 640}}, {"1st scene/popup 1.png", {37, 21}}});
  EXPECT_EQ(text, "nursery-picture-index 1\n37 21 1st scene/popup 1.png\n960 640 spa/bg.png\n");
  std::string error;
  const stage::PictureIndex index = stage::PictureIndex::parse(text, error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(index.size(), 2u);
  const auto popup = index.find("1st scene/popup 1.png");
  ASSERT_TRUE(popup.has_value()) << "a path with spaces";
  EXPECT_EQ(popup->width, 37);
  EXPECT_EQ(popup->height, 21);
  // Lookup is by exact path: letter case counts, and a bare file name does not match.
  EXPECT_FALSE(index.find("spa/BG.png").has_value());
  EXPECT_FALSE(index.find("bg.png").has_value());
}

TEST(PictureIndex, AnyMalformedLineRefusesTheWholeIndex) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"", "line 0: empty"},
      {"nursery-picture-index 2\n", "line 1: not \"nursery-picture-index 1\""},
      {"8 8 a.png\n", "line 1"},
      {"nursery-picture-index 1\n8 8\n", "line 2: not \"<width> <height> <path>\""},
      {"nursery-picture-index 1\n8 8 \n", "line 2: not"},
      {"nursery-picture-index 1\n8 8 a.png\n\n", "line 3: not"},
      {"nursery-picture-index 1\n0 8 a.png\n", "line 2: a side is not a whole number"},
      {"nursery-picture-index 1\n8 16385 a.png\n", "line 2: a side"},
      {"nursery-picture-index 1\n-8 8 a.png\n", "line 2: a side"},
      {"nursery-picture-index 1\n8 8x a.png\n", "line 2: a side"},
      {"nursery-picture-index 1\n99999999999 8 a.png\n", "line 2: a side"},
      {"nursery-picture-index 1\n8 8 a.png\n9 9 a.png\n", "line 3: 'a.png' is listed twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const stage::PictureIndex index = stage::PictureIndex::parse(c.text, error);
    // Nothing of a refused index is kept, not even the good entry that comes before the bad line
    // in the last case.
    EXPECT_EQ(index.size(), 0u);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find("pictures.index"), std::string::npos) << error;
  }
  std::string error;
  EXPECT_EQ(stage::PictureIndex::parse("nursery-picture-index 1\n", error).size(), 0u);
  EXPECT_EQ(error, "") << "an index of no pictures is sound";
  EXPECT_EQ(stage::PictureIndex::parse("nursery-picture-index 1\n8 8 a.png", error).size(), 1u)
      << "the last line needs no line end";
}

}  // namespace
