/*
 * Checks how names are turned into files, using real files in a temporary folder that is made for
 * each test and removed after it. A test writes files below root_, builds a FileSearch on that
 * root, and compares resolved paths, contents and log lines. Refusals and content errors are
 * collected in separate lists, because a plain miss must leave both empty while a refused name is
 * logged and still is no content error. Strict mode is on throughout, so an empty contentErrors_
 * means something.
 */
#include "stage/file_search.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "stage/diagnostics.h"
#include "stage/log.h"

namespace fs = std::filesystem;

namespace {

class FileSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so it needs a writable buffer, and `pattern` holds
    // the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "file_search_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    // One level below base_, so that names such as "../x" point at a spot outside the root but
    // still inside the temporary folder.
    root_ = base_ / "assets";
    fs::create_directories(root_);
    previousSink_ = stage::setLogSink([this](const std::string& tag, const std::string& text) {
      // Other tags are dropped, which lets tests count lines and read the first one.
      if (tag == "files") fileLines_.push_back(text);
    });
    wasStrict_ = stage::strictMode();
    stage::setStrictMode(true);
    previousHandler_ = stage::setContentErrorHandler(
        [this](const std::string& message) { contentErrors_.push_back(message); });
  }

  void TearDown() override {
    stage::setContentErrorHandler(previousHandler_);
    stage::setStrictMode(wasStrict_);
    stage::setLogSink(previousSink_);
    std::error_code ec;
    // The overload with an error code does not throw, so a failed clean-up cannot break the test
    // run.
    fs::remove_all(base_, ec);
  }

  // Writes `text` to root/relative, creating folders on the way.
  void write(const std::string& relative, const std::string& text) {
    const fs::path p = root_ / relative;
    fs::create_directories(p.parent_path());
    // Binary mode keeps line ends and NUL bytes as they are. The stream is a temporary, so the
    // file is flushed and closed when the statement ends and can be read at once.
    std::ofstream(p, std::ios::binary) << text;
  }

  std::string full(const std::string& relative) const { return (root_ / relative).string(); }

  fs::path base_;
  fs::path root_;
  std::vector<std::string> fileLines_;
  std::vector<std::string> contentErrors_;
  stage::LogSink previousSink_;
  stage::ContentErrorHandler previousHandler_;
  bool wasStrict_ = false;
};

TEST_F(FileSearchTest, RootFirstThenSearchPathsInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> placedIn;  // "" is the root itself
    std::string expectedDir;            // "-" for no match
  };
  const Case cases[] = {
      {"everywhere.png", {"", "misc", "scenes"}, ""},
      {"both_paths.png", {"misc", "scenes"}, "misc"},
      {"second_only.png", {"scenes"}, "scenes"},
      {"root_and_last.png", {"", "scenes"}, ""},
      {"nowhere.png", {}, "-"},
      {"unlisted.png", {"sounds"}, "-"},  // a folder that is not a search path
  };
  for (const Case& c : cases) {
    // Files for all cases are placed before the first look-up, so "unlisted.png" does exist in
    // sounds and is missed only because that folder is not searched.
    for (const std::string& dir : c.placedIn) write(dir.empty() ? c.name : dir + "/" + c.name, "x");
  }

  stage::FileSearch files(root_.string());
  files.addSearchPath("misc");
  files.addSearchPath("scenes");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Turns the table's shorthand into what resolve returns: "-" becomes an empty string, an empty
    // folder means directly below the root, and "misc" gives root/misc/name.
    const std::string expected =
        c.expectedDir == "-" ? ""
                             : full(c.expectedDir.empty() ? c.name : c.expectedDir + "/" + c.name);
    EXPECT_EQ(files.resolve(c.name), expected);
    EXPECT_EQ(files.exists(c.name), !expected.empty());
    if (!expected.empty()) {
      EXPECT_EQ(files.underRoot(expected),
                c.expectedDir.empty() ? c.name : c.expectedDir + "/" + c.name);
    }
  }
  // A path outside the root gives an empty string, while with an empty root there is nothing to
  // strip and the path comes back unchanged.
  EXPECT_EQ(files.underRoot("/elsewhere/x.png"), "");
  EXPECT_EQ(stage::FileSearch("").underRoot("misc/x.png"), "misc/x.png");
  EXPECT_TRUE(contentErrors_.empty());
  EXPECT_TRUE(fileLines_.empty()) << "a plain miss is not logged";
}

TEST_F(FileSearchTest, NamesWithSpacesAndFoldersAreReadWhole) {
  // The explicit length keeps what follows the NUL: 9 characters with the first newline, 8 for
  // "line two", 1 NUL and 9 more make 27. Without it the string would end at the NUL.
  const std::string text = std::string("line one\nline two\0after nul", 27);
  write("sounds/1st scene/popup 1.mp3", text);
  write("misc", "a file, not a folder");

  stage::FileSearch files(root_.string() + "/");  // trailing slash on the root is fine
  files.addSearchPath("sounds");
  EXPECT_EQ(files.resolve("1st scene/popup 1.mp3"), full("sounds/1st scene/popup 1.mp3"));

  // Old contents in the output must be replaced on success and cleared on failure, so a caller
  // never sees data from an earlier read.
  std::string out = "stale";
  ASSERT_TRUE(files.readText("1st scene/popup 1.mp3", out));
  EXPECT_EQ(out, text);
  std::vector<uint8_t> bytes = {1, 2, 3};
  ASSERT_TRUE(files.readBytes("1st scene/popup 1.mp3", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);

  EXPECT_FALSE(files.readText("1st scene/popup 2.mp3", out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(files.readBytes("1st scene/popup 2.mp3", bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(files.resolve("1st scene"), "") << "folders are not files";
  EXPECT_TRUE(contentErrors_.empty());
}

TEST_F(FileSearchTest, HitsAreCachedUntilPathsOrRootChange) {
  write("a/x.png", "a");
  write("b/x.png", "b");
  stage::FileSearch files(root_.string());
  files.addSearchPath("a");
  files.addSearchPath("b");
  ASSERT_EQ(files.resolve("x.png"), full("a/x.png"));

  fs::remove(root_ / "a/x.png");
  EXPECT_EQ(files.resolve("x.png"), full("a/x.png")) << "served from the cache";
  files.addSearchPath("b");  // a duplicate changes nothing, cache included
  EXPECT_EQ(files.resolve("x.png"), full("a/x.png"));
  // A path that is really new drops the cache, even though folder c does not exist yet. The
  // look-up then runs again, finds a/x.png gone and reaches b.
  files.addSearchPath("c");
  EXPECT_EQ(files.resolve("x.png"), full("b/x.png"));

  fs::remove(root_ / "b/x.png");
  files.clearCache();
  EXPECT_EQ(files.resolve("x.png"), "");

  // Misses are not remembered: a file that shows up later is found.
  write("c/x.png", "c");
  EXPECT_EQ(files.resolve("x.png"), full("c/x.png"));

  // A new root drops the cache too.
  const fs::path otherRoot = base_ / "other";
  fs::create_directories(otherRoot / "c");
  std::ofstream(otherRoot / "c/x.png") << "other";
  // The search paths survive a change of root: the file is found through "c" below the new one.
  files.setRoot(otherRoot.string());
  EXPECT_EQ(files.resolve("x.png"), (otherRoot / "c/x.png").string());
}

TEST_F(FileSearchTest, NamesLeavingTheRootAreRefusedAndLogged) {
  // Each escaping name points at a file that really exists outside the root.
  std::ofstream(base_ / "x") << "outside";
  write("a/placeholder", "");
  stage::FileSearch files(root_.string());
  files.addSearchPath("a");

  // "a\..\x" is refused although it would end up inside the root. The last name is 13 characters,
  // a NUL and 4 more, 18 in all; cut at the NUL it would name the existing a/placeholder, so the
  // check has to look at the whole string.
  const std::string refused[] = {
      (base_ / "x").string(),  // absolute
      "/etc/passwd",
      "../x",
      "a/../../x",
      "a\\..\\..\\x",
      "a\\..\\x",
      "..",
      "\\x",
      "",
      std::string("a/placeholder\0../x", 18),
  };
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    fileLines_.clear();
    EXPECT_FALSE(stage::FileSearch::isSafeName(name));
    EXPECT_EQ(files.resolve(name), "");
    std::string out;
    EXPECT_FALSE(files.readText(name, out));
    ASSERT_FALSE(fileLines_.empty());
    EXPECT_NE(fileLines_.front().find("refused"), std::string::npos) << fileLines_.front();
  }
  EXPECT_TRUE(contentErrors_.empty()) << "callers decide whether a miss is a content error";

  // Dots that do not climb are ordinary names.
  for (const char* name : {"a/./placeholder", "..hidden", "a/...", "a..b/c"}) {
    // Only a component that is exactly ".." climbs; longer runs of dots or dots inside a name do
    // not.
    EXPECT_TRUE(stage::FileSearch::isSafeName(name)) << name;
  }
  // The path is joined as given, without folding the "./" away.
  EXPECT_EQ(files.resolve("a/./placeholder"), full("a/./placeholder"));
}

TEST_F(FileSearchTest, SearchPathsKeepOrderDropDuplicatesAndRefuseEscapes) {
  stage::FileSearch files(root_.string());
  for (const char* path : {"Armature", "misc", "scenes/", "misc", "sounds", "../elsewhere", "/abs",
                           "", "adLoading", "scenes"}) {
    files.addSearchPath(path);
  }
  // Ten entries leave five: the trailing slash of "scenes/" is cut, which makes the later "scenes"
  // a duplicate like the second "misc", and three entries are refused. Duplicates are dropped
  // without a log line.
  EXPECT_EQ(files.searchPaths(),
            (std::vector<std::string>{"Armature", "misc", "scenes", "sounds", "adLoading"}));
  EXPECT_EQ(fileLines_.size(), 3u) << "one line per refused path";
}

}  // namespace
