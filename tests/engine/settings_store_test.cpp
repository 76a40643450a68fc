/*
 * Exercises a typed key-value store kept in a SQLite file or in memory, from single reads and
 * writes up to a writer process killed while it works. The parameterised suite runs the behaviour
 * common to both kinds, and the tests after it use real files in a temporary directory. Those
 * mostly follow one path: build or damage a settings.db, open the store on that directory, then
 * look at the values, the log lines and the files left behind. Two outcomes are kept apart: an
 * unusable file is renamed and replaced by a fresh store, while a file that merely cannot be
 * opened now stays as it is and the run works in memory. Stores are closed before their file's
 * bytes are read or changed, because recent writes may still be in the -wal.
 */
#include "stage/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "stage/log.h"
#include "stage/settings_batch.h"

namespace stage {
namespace {

namespace fs = std::filesystem;

// Spelled out so that a string literal never turns into a bool.
SettingValue B(bool value) {
  return SettingValue(std::in_place_type<bool>, value);
}
SettingValue I(int32_t value) {
  return SettingValue(std::in_place_type<int32_t>, value);
}
SettingValue S(std::string value) {
  return SettingValue(std::in_place_type<std::string>, std::move(value));
}

// Picks the setter from the alternative the variant holds. The last branch takes whatever is
// neither bool nor int to be a string, and std::get throws if it is not.
void store(SettingsStore& settings, const std::string& key, const SettingValue& value) {
  if (const bool* flag = std::get_if<bool>(&value)) {
    settings.setBool(key, *flag);
  } else if (const int32_t* number = std::get_if<int32_t>(&value)) {
    settings.setInt(key, *number);
  } else {
    settings.setString(key, std::get<std::string>(value));
  }
}

// What `key` reads as through the typed getters. Each getter is asked with two different defaults:
// when both come back, the key is absent under that type. At most one type may hold a value.
std::optional<SettingValue> readTyped(const SettingsStore& settings, const std::string& key) {
  // A stored int 7 gives false/true as a bool, 7/7 as an int and two different strings, so only
  // the int is found. A stored value that happens to equal one of the defaults is still
  // recognised, because it comes back for the other default as well.
  std::vector<SettingValue> found;
  const bool asFalse = settings.getBool(key, false);
  const bool asTrue = settings.getBool(key, true);
  if (asFalse == asTrue) found.push_back(B(asFalse));
  const int32_t asMin = settings.getInt(key, INT32_MIN);
  const int32_t asMax = settings.getInt(key, INT32_MAX);
  if (asMin == asMax) found.push_back(I(asMin));
  const std::string asA = settings.getString(key, "default A");
  const std::string asB = settings.getString(key, "default B");
  if (asA == asB) found.push_back(S(asA));
  if (found.size() > 1)
    ADD_FAILURE() << "key \"" << key << "\" reads as " << found.size() << " types";
  if (found.empty()) return std::nullopt;
  return found.front();
}

// emplace keeps the first of two equal keys, so a duplicate entry would show as a map smaller than
// the list.
std::map<std::string, SettingValue> asMap(const std::vector<SettingEntry>& entries) {
  std::map<std::string, SettingValue> result;
  for (const SettingEntry& entry : entries) result.emplace(entry.key, entry.value);
  return result;
}

// A file that is missing or cannot be read gives an empty string, not an error.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream closes on return, so the bytes are in the file before the caller opens a store on it.
void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Bare names of the direct entries. They are sorted because directory iteration has no fixed order
// and callers index into the result.
std::vector<std::string> fileNames(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> setAsideNames(const std::string& directory) {
  std::vector<std::string> names;
  for (const std::string& name : fileNames(directory)) {
    if (name.find(".corrupt-") != std::string::npos) names.push_back(name);
  }
  return names;
}

// The size test comes first, since the subtraction would wrap round for a text shorter than the
// ending.
bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The set-aside store files themselves, without their side files.
std::vector<std::string> setAsideStores(const std::string& directory) {
  std::vector<std::string> names;
  for (const std::string& name : setAsideNames(directory)) {
    if (!endsWith(name, "-wal") && !endsWith(name, "-shm") && !endsWith(name, "-journal"))
      names.push_back(name);
  }
  return names;
}

// Creates the file if it does not exist. The connection is closed before returning, so the change
// is complete when the caller reads the bytes. An ASSERT here leaves only this function, not the
// calling test.
void runSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the unique name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/settings-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    path_ = made ? made : "";
  }
  ~TempDir() {
    // The error_code overload keeps remove_all from throwing out of a destructor. The empty-path
    // check covers a failed mkdtemp.
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Collects the "settings" log lines while alive.
class SettingsLog {
 public:
  // The sink captures this and may be called as soon as it is installed. previous_ is therefore
  // declared last, so that mutex_ and lines_ are already built when its initialiser installs the
  // sink. The destructor puts the old sink back before these members go.
  SettingsLog()
      : previous_(setLogSink([this](const std::string& tag, const std::string& text) {
          std::lock_guard<std::mutex> lock(mutex_);
          if (tag == "settings") lines_.push_back(text);
        })) {}
  ~SettingsLog() { setLogSink(std::move(previous_)); }

  // Returns a copy taken under the lock, so the result stays valid while further lines arrive.
  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  LogSink previous_;
};

// The behaviour every store shares, on disk and in memory.
class SettingsStoreTest : public ::testing::TestWithParam<bool> {
 protected:
  bool onDisk() const { return GetParam(); }

  // A second call reopens the same file on disk but gives a new, empty store in memory, which is
  // why the reopening checks below run only for the disk variant.
  std::unique_ptr<SettingsStore> openStore() {
    return onDisk() ? SettingsStore::open(dir_.path()) : SettingsStore::openInMemory();
  }

  // A fixture member outlives the locals of the test body, so the store is closed before its
  // directory is removed.
  TempDir dir_;
};

TEST_P(SettingsStoreTest, AbsentKeysReadAsTheCallersDefault) {
  auto settings = openStore();
  ASSERT_TRUE(settings);
  for (const std::string key : {"never-written", "", "a key with spaces"}) {
    EXPECT_EQ(readTyped(*settings, key), std::nullopt) << key;
    EXPECT_TRUE(settings->getBool(key, true));
    EXPECT_EQ(settings->getInt(key, -7), -7);
    EXPECT_EQ(settings->getString(key, "fallback"), "fallback");
  }
  // Unnamed defaults.
  EXPECT_FALSE(settings->getBool("never-written"));
  EXPECT_EQ(settings->getInt("never-written"), 0);
  EXPECT_EQ(settings->getString("never-written"), "");
  EXPECT_TRUE(settings->all().empty());
}

TEST_P(SettingsStoreTest, ValuesRoundTripExactly) {
  // The values sit at the edges of each type, and the keys include empty, quoted and non-ASCII
  // ones. Strings with a NUL need an explicit length, or the literal would end there. "nul" stands
  // beside "nul\0inside" because a store that cut keys at the NUL would merge the two, and both
  // the values and the count would then be wrong.
  const std::vector<std::pair<std::string, SettingValue>> cases = {
      {"int-min", I(INT32_MIN)},
      {"int-max", I(INT32_MAX)},
      {"int-zero", I(0)},
      {"int-minus-one", I(-1)},
      {"bool-true", B(true)},
      {"bool-false", B(false)},
      {"string-empty", S("")},
      {"string-quotes", S("it's \"quoted\"; --")},
      {"string-nul", S(std::string("a\0b", 3))},
      {"string-long", S(std::string(100000, 'x'))},
      {"", S("empty key")},
      {"'; DROP TABLE settings; --", I(1)},
      {"ключ 🙂", S("значение 🙂")},
      {std::string("nul\0inside", 10), I(2)},
      {"nul", I(3)},
  };
  auto settings = openStore();
  ASSERT_TRUE(settings);
  for (const auto& [key, value] : cases) store(*settings, key, value);

  auto check = [&](const SettingsStore& reading) {
    for (const auto& [key, value] : cases) EXPECT_EQ(readTyped(reading, key), value) << key;
    EXPECT_EQ(reading.all().size(), cases.size());
  };
  check(*settings);
  if (onDisk()) {
    // Closes the first store, so the second check can only see what reached the file.
    settings.reset();
    auto reopened = SettingsStore::open(dir_.path());
    ASSERT_TRUE(reopened);
    check(*reopened);
  }
}

TEST_P(SettingsStoreTest, WritingAnotherTypeReplacesValueAndType) {
  const std::vector<SettingValue> firsts = {B(true), I(-42), S("first")};
  const std::vector<SettingValue> seconds = {B(false), I(7), S("second")};
  auto settings = openStore();
  ASSERT_TRUE(settings);
  for (const SettingValue& first : firsts) {
    // Covers all nine pairs of old and new type, including a new value of the same type. Each pair
    // has a key of its own, built from the two variant indexes, such as "key-0-2" for a bool
    // replaced by a string.
    for (const SettingValue& second : seconds) {
      const std::string key =
          "key-" + std::to_string(first.index()) + "-" + std::to_string(second.index());
      store(*settings, key, first);
      store(*settings, key, second);
      // Only the latest type reads; the others fall back to their defaults.
      EXPECT_EQ(readTyped(*settings, key), second) << key;
    }
  }
  const auto entries = settings->all();
  EXPECT_EQ(entries.size(), firsts.size() * seconds.size());
  for (const SettingEntry& entry : entries) {
    // The key's last digit is the index of the type written second, and it is used here as a
    // position in `seconds`. That list must therefore stay in the order of the variant's
    // alternatives.
    EXPECT_EQ(entry.value, seconds[entry.key.back() - '0']) << entry.key;
  }
}

TEST_P(SettingsStoreTest, AllListsEveryEntrySortedByKey) {
  // Chosen to tell byte order from other orders: "10" comes before "9", "B" before "a", "a\x01"
  // before "a b" before "aa", and the non-ASCII key comes last. std::string compares bytes as
  // unsigned, which gives the same order for the expected list.
  std::vector<std::string> keys = {"b",     "a", "B",  "aa", "",   "\xc3\xa9t\xc3\xa9",
                                   "a\x01", "z", "10", "9",  "a b"};
  auto settings = openStore();
  ASSERT_TRUE(settings);
  for (size_t i = 0; i < keys.size(); ++i) settings->setInt(keys[i], static_cast<int32_t>(i));
  // A rewrite under another type must neither add a second "b" nor move it in the listing.
  settings->setString("b", "rewritten");

  std::vector<std::pair<std::string, SettingValue>> expected;
  for (size_t i = 0; i < keys.size(); ++i) {
    expected.emplace_back(keys[i], keys[i] == "b" ? S("rewritten") : I(static_cast<int32_t>(i)));
  }
  std::sort(expected.begin(), expected.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  std::vector<std::pair<std::string, SettingValue>> listed;
  for (const SettingEntry& entry : settings->all()) listed.emplace_back(entry.key, entry.value);
  EXPECT_EQ(listed, expected);
}

TEST_P(SettingsStoreTest, ObserverSeesEachWriteAfterItLands) {
  auto settings = openStore();
  ASSERT_TRUE(settings);
  struct Seen {
    std::string key;
    SettingValue value;
    std::optional<SettingValue> storedAtCall;
  };
  std::vector<Seen> seen;
  // Reading the store from inside the observer only works when it is called outside the lock.
  settings->setWriteObserver([&](const std::string& key, const SettingValue& value) {
    // storedAtCall records what the store returned during the call, so the checks below can tell a
    // notice sent after the write from one sent before it.
    seen.push_back({key, value, readTyped(*settings, key)});
  });
  settings->setBool("sound", true);
  settings->setInt("level", 3);
  settings->setString("name", "Ada");
  // Writes an existing key under a new type: at the time of the call the old bool must already be
  // gone, or readTyped would report two types.
  settings->setInt("sound", 0);

  const std::vector<std::pair<std::string, SettingValue>> writes = {
      {"sound", B(true)}, {"level", I(3)}, {"name", S("Ada")}, {"sound", I(0)}};
  ASSERT_EQ(seen.size(), writes.size());
  for (size_t i = 0; i < writes.size(); ++i) {
    EXPECT_EQ(seen[i].key, writes[i].first);
    EXPECT_EQ(seen[i].value, writes[i].second);
    EXPECT_EQ(seen[i].storedAtCall, writes[i].second)
        << "write " << i << " was not in the store yet";
  }

  // A replaced observer hears nothing more; an empty one is allowed.
  int laterCalls = 0;
  settings->setWriteObserver([&](const std::string&, const SettingValue&) { ++laterCalls; });
  settings->setInt("level", 4);
  // Of the last two writes only level 4 is counted. Level 5 is stored with nobody listening.
  settings->setWriteObserver(nullptr);
  settings->setInt("level", 5);
  EXPECT_EQ(seen.size(), writes.size());
  EXPECT_EQ(laterCalls, 1);
  EXPECT_EQ(settings->getInt("level"), 5);
}

TEST_P(SettingsStoreTest, ConcurrentWritersLoseNothing) {
  constexpr int kThreads = 2;
  constexpr int kKeysPerThread = 2000;
  auto settings = openStore();
  ASSERT_TRUE(settings);
  // Atomic because the observer runs for writes made by either thread.
  std::atomic<int> observed{0};
  settings->setWriteObserver([&](const std::string&, const SettingValue&) { ++observed; });

  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&settings, t] {
      for (int i = 0; i < kKeysPerThread; ++i) {
        // The thread number in the key keeps the two sets apart, so the final content does not
        // depend on how the threads interleave. The int values differ as well: thread 1 stores
        // 2004 under "t1-4".
        const std::string key = "t" + std::to_string(t) + "-" + std::to_string(i);
        if (i % 2 == 0) {
          settings->setInt(key, t * kKeysPerThread + i);
        } else {
          settings->setString(key, key);
        }
        // Interleave reads with the other thread's writes too.
        if (i % 100 == 0) settings->getInt("t0-0");
      }
    });
  }
  // Both threads must finish before the count and the contents are read. They also hold references
  // to locals of this test.
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(observed.load(), kThreads * kKeysPerThread);

  auto check = [&](const SettingsStore& reading) {
    const auto entries = asMap(reading.all());
    // An ASSERT inside a lambda ends only the lambda, so after a failure here the test goes on to
    // the reopening part.
    ASSERT_EQ(entries.size(), static_cast<size_t>(kThreads * kKeysPerThread));
    for (int t = 0; t < kThreads; ++t) {
      for (int i = 0; i < kKeysPerThread; ++i) {
        const std::string key = "t" + std::to_string(t) + "-" + std::to_string(i);
        const SettingValue want = i % 2 == 0 ? I(t * kKeysPerThread + i) : S(key);
        const auto found = entries.find(key);
        ASSERT_NE(found, entries.end()) << key;
        ASSERT_EQ(found->second, want) << key;
      }
    }
  };
  check(*settings);
  if (onDisk()) {
    settings.reset();
    auto reopened = SettingsStore::open(dir_.path());
    ASSERT_TRUE(reopened);
    check(*reopened);
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsStoreTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "OnDisk" : "InMemory";
                         });

TEST(SettingsStoreFile, LivesInTheGivenDirectoryCreatedWithParents) {
  TempDir dir;
  const std::string nested = dir.path() + "/a/b/c";
  auto settings = SettingsStore::open(nested);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->path(), nested + "/settings.db");
  settings->setInt("level", 2);
  // When its last connection closes, SQLite moves the -wal's content into the main file, so the
  // header is read from a file at rest.
  settings.reset();

  // A SQLite file whose header marks it as WAL (format versions 2 at offsets 18 and 19).
  const std::string header = readBytes(nested + "/settings.db").substr(0, 20);
  ASSERT_EQ(header.size(), 20u);
  // The magic is 16 bytes including its closing NUL, which a string built without the length would
  // lose.
  EXPECT_EQ(header.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(header[18], 2);
  EXPECT_EQ(header[19], 2);

  EXPECT_EQ(SettingsStore::openInMemory()->path(), "");
}

// With no directory to work in, open returns null and logs one line per attempt. That differs from
// a store file that is merely blocked, where the caller still gets a store in memory. The second
// path has the plain file as a parent, so creating parents fails too.
TEST(SettingsStoreFile, OpenFailsWhenTheDirectoryIsAFile) {
  TempDir dir;
  writeBytes(dir.file("plain"), "not a directory");
  SettingsLog log;
  EXPECT_EQ(SettingsStore::open(dir.file("plain")), nullptr);
  EXPECT_EQ(SettingsStore::open(dir.file("plain") + "/below"), nullptr);
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(readBytes(dir.file("plain")), "not a directory");
}

TEST(SettingsStoreFile, EmptyFileIsTakenAsANewStore) {
  // What a crash between creating the file and writing its first page leaves behind.
  TempDir dir;
  // SQLite itself reads a file of zero bytes as an empty database. It must not be treated as
  // damage, so there is neither a set-aside copy nor a log line.
  writeBytes(dir.file("settings.db"), "");
  SettingsLog log;
  auto settings = SettingsStore::open(dir.path());
  ASSERT_TRUE(settings);
  settings->setBool("music", true);
  EXPECT_TRUE(settings->getBool("music"));
  EXPECT_TRUE(setAsideNames(dir.path()).empty());
  EXPECT_TRUE(log.lines().empty());
}

// Each case leaves an unusable settings.db in the directory.
struct UnusableFile {
  const char* name;
  std::function<void(const TempDir&)> make;
};

// 300 values of 200 bytes make 60,000 bytes, more than 14 pages of 4096, so cutting or overwriting
// part of the file hits real content. The store closes on return.
void makeRealStore(const TempDir& dir) {
  auto settings = SettingsStore::open(dir.path());
  ASSERT_TRUE(settings);
  for (int i = 0; i < 300; ++i)
    settings->setString("key" + std::to_string(i), std::string(200, 'v'));
}

const UnusableFile kUnusableFiles[] = {
    {"garbage",
     [](const TempDir& dir) { writeBytes(dir.file("settings.db"), std::string(5000, '\x5a')); }},
    {"text", [](const TempDir& dir) { writeBytes(dir.file("settings.db"), "music=1\nlevel=3\n"); }},
    {"sqlite header then garbage",
     [](const TempDir& dir) {
       writeBytes(dir.file("settings.db"),
                  std::string("SQLite format 3\0", 16) + std::string(8192, '\x7f'));
     }},
    {"store with a damaged page",
     [](const TempDir& dir) {
       makeRealStore(dir);
       std::string bytes = readBytes(dir.file("settings.db"));
       // Makes sure there are more than three pages, so the overwritten one is neither the first
       // nor the last.
       ASSERT_GT(bytes.size(), 3 * 4096u);
       // Overwrites bytes 4096 to 8191, the second page. The first page with the header stays
       // good, so the damage cannot be noticed from the header alone.
       std::fill(bytes.begin() + 4096, bytes.begin() + 2 * 4096L, '\xa5');
       writeBytes(dir.file("settings.db"), bytes);
     }},
    {"store cut short",
     [](const TempDir& dir) {
       makeRealStore(dir);
       std::string bytes = readBytes(dir.file("settings.db"));
       // Keeps the first third: the header is intact, but pages that the content refers to are
       // gone.
       writeBytes(dir.file("settings.db"), bytes.substr(0, bytes.size() / 3));
     }},
    {"another program's database",
     [](const TempDir& dir) {
       // A healthy SQLite file that belongs to something else. Being readable is not enough for it
       // to be used, and its rows must survive in the set-aside copy.
       runSql(dir.file("settings.db"),
              "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
     }},
    {"settings table without the store's stamp",
     [](const TempDir& dir) {
       // The table has the expected name, so looking for the name alone would wrongly accept this
       // file.
       runSql(
           dir.file("settings.db"),
           "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);");
     }},
    {"store whose table has other columns",
     [](const TempDir& dir) {
       // Starts from a real store, so everything outside the table stays as the store made it and
       // only the columns are wrong.
       makeRealStore(dir);
       runSql(dir.file("settings.db"),
              "DROP TABLE settings; CREATE TABLE settings(key TEXT PRIMARY KEY, value BLOB);");
     }},
    {"store whose key index disagrees with its table",
     [](const TempDir& dir) {
       {
         // The inner scope closes the store, so the three rows are in settings.db when its bytes
         // are read below.
         auto settings = SettingsStore::open(dir.path());
         ASSERT_TRUE(settings);
         for (const char* key : {"alpha", "beta", "gamma"}) settings->setInt(key, 1);
       }
       // A key as the index holds it, changed without its row: the quick check does not see it.
       std::string bytes = readBytes(dir.file("settings.db"));
       const size_t pageSize = 4096;
       ASSERT_GE(bytes.size(), 3 * pageSize);
       // Starts at byte 8192 to pass over the first two pages, where the row's own copy of the key
       // would be found first.
       const size_t inIndex = bytes.find("alpha", 2 * pageSize);
       ASSERT_NE(inIndex, std::string::npos);
       // "alpha" becomes "alphb", which still sorts before "beta". The index stays in order and
       // the length is unchanged. The only thing wrong is that the row still says "alpha".
       bytes[inIndex + 4] = 'b';
       writeBytes(dir.file("settings.db"), bytes);
     }},
    {"store from a newer version",
     [](const TempDir& dir) {
       makeRealStore(dir);
       // The data is sound and only the version number is raised. The file is still expected to be
       // set aside unchanged rather than opened.
       runSql(dir.file("settings.db"), "PRAGMA user_version = 99;");
     }},
};

TEST(SettingsStoreFile, UnusableFileIsSetAsideIntactAndAFreshStoreStarts) {
  for (const UnusableFile& unusable : kUnusableFiles) {
    SCOPED_TRACE(unusable.name);
    TempDir dir;
    // A fatal failure inside `make` leaves only that function. This wrapper ends the test too, so
    // a half-built case is not examined.
    ASSERT_NO_FATAL_FAILURE(unusable.make(dir));
    // A leftover -wal could hold writes missing from settings.db. `original` would then not be the
    // whole state, and the empty -wal expected below would prove nothing.
    ASSERT_FALSE(fs::exists(dir.file("settings.db-wal")));
    const std::string original = readBytes(dir.file("settings.db"));

    SettingsLog log;
    auto settings = SettingsStore::open(dir.path());
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->all().empty());
    EXPECT_FALSE(log.lines().empty());

    const auto aside = setAsideStores(dir.path());
    ASSERT_EQ(aside.size(), 1u) << ::testing::PrintToString(fileNames(dir.path()));
    EXPECT_EQ(aside[0].rfind("settings.db.corrupt-", 0), 0u) << aside[0];
    // Byte for byte, so looking into the file to judge it must not have changed it.
    EXPECT_EQ(readBytes(dir.file(aside[0])), original);
    // Opening a WAL-mode file leaves a -wal behind, which goes with it; probing wrote nothing
    // there.
    if (fs::exists(dir.file(aside[0] + "-wal"))) {
      EXPECT_EQ(fs::file_size(dir.file(aside[0] + "-wal")), 0u);
    }

    // The fresh store works and persists.
    settings->setInt("level", 9);
    settings.reset();
    auto reopened = SettingsStore::open(dir.path());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->getInt("level"), 9);
    // Still one copy: opening the fresh store again must not set anything aside.
    EXPECT_EQ(setAsideStores(dir.path()).size(), 1u);
  }
}

TEST(SettingsStoreFile, SideFilesAreSetAsideWithTheirStore) {
  TempDir dir;
  writeBytes(dir.file("settings.db"), std::string(4096, '\x01'));
  writeBytes(dir.file("settings.db-wal"), "wal bytes");
  writeBytes(dir.file("settings.db-shm"), "shm bytes");
  auto settings = SettingsStore::open(dir.path());
  ASSERT_TRUE(settings);
  EXPECT_TRUE(settings->all().empty());

  const auto aside = setAsideNames(dir.path());
  // All three must move together. A -wal left under the old name would lie beside the fresh store,
  // to which it does not belong.
  ASSERT_EQ(aside.size(), 3u) << ::testing::PrintToString(fileNames(dir.path()));
  // Sorted: the store file, then "<store>-shm" and "<store>-wal".
  EXPECT_EQ(readBytes(dir.file(aside[0])), std::string(4096, '\x01'));
  EXPECT_EQ(aside[1], aside[0] + "-shm");
  EXPECT_EQ(aside[2], aside[0] + "-wal");
  // The -shm is only SQLite's index of the -wal and is rebuilt by whoever opens the file, so only
  // the -wal's bytes are meaningful.
  EXPECT_EQ(readBytes(dir.file(aside[2])), "wal bytes");
}

TEST(SettingsStoreFile, EachSetAsideCopyKeepsItsOwnName) {
  // Within the same second the names gain a counter instead of overwriting each other.
  TempDir dir;
  // Listed in alphabetical order on purpose, as the contents read back are sorted before the
  // comparison.
  const std::vector<std::string> contents = {"first broken file", "second broken file",
                                             "third broken file"};
  for (const std::string& content : contents) {
    writeBytes(dir.file("settings.db"), content);
    // The store is a temporary, closed at the end of this statement. The next round then
    // overwrites the fresh settings.db it left.
    ASSERT_TRUE(SettingsStore::open(dir.path()));
  }
  std::vector<std::string> kept;
  for (const std::string& name : setAsideStores(dir.path()))
    kept.push_back(readBytes(dir.file(name)));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, contents);
}

// Each case makes an intact store impossible to open for now and, with `undo`, possible again.
// `skip` gives a reason when the case cannot be made here.
struct BlockedStore {
  const char* name;
  std::function<std::string(const TempDir&)> skip;
  std::function<void(const TempDir&)> block;
  std::function<void(const TempDir&)> undo;
};

std::string needsPermissions(const TempDir&) {
  // An empty string means the case can run.
  return geteuid() == 0 ? "root ignores file permissions" : "";
}

// A tmpfs of 128 KiB mounted over the store's directory and filled to the last byte. The store's
// files are copied in first; undo copies them back out and unmounts.
class FullDisk {
 public:
  // Tries a real mount, because being root does not guarantee the right to mount, for instance in
  // a container. The permission cases need an ordinary user and this one needs root, so no single
  // run covers both.
  static std::string skip(const TempDir& dir) {
    if (geteuid() != 0) return "mounting a tmpfs needs root";
    const std::string probe = dir.file("probe");
    fs::create_directories(probe);
    const bool ok = mount("tmpfs", probe.c_str(), "tmpfs", 0, "size=128k") == 0;
    const std::string why = ok ? "" : std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    if (ok) umount(probe.c_str());
    fs::remove(probe);
    return why;
  }
  // The originals move to "saved", and copies of them go onto a small file system mounted at
  // "full", where the test then opens the store. The name prefix takes any side files along.
  static void block(const TempDir& dir) {
    const std::string saved = dir.file("saved");
    fs::create_directories(saved);
    for (const std::string& name : fileNames(dir.path())) {
      if (name.rfind("settings.db", 0) == 0) fs::rename(dir.file(name), saved + "/" + name);
    }
    const std::string mountPoint = dir.file("full");
    fs::create_directories(mountPoint);
    ASSERT_EQ(mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=128k"), 0)
        << std::strerror(errno);
    for (const std::string& name : fileNames(saved))
      fs::copy_file(saved + "/" + name, mountPoint + "/" + name);
    // Fill it: the file system refuses the rest with ENOSPC.
    std::ofstream fill(mountPoint + "/fill", std::ios::binary);
    const std::string block(4096, '\0');
    // Ends when the stream reports a failed write. The stream closes as this function returns,
    // since a file still open on the mount would make the umount in undo fail.
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  // Takes the files back from the mount, not from "saved", so the test's comparison sees anything
  // the store did to them. The copying has to come before the umount, which discards the contents
  // of a tmpfs.
  static void undo(const TempDir& dir) {
    const std::string mountPoint = dir.file("full");
    for (const std::string& name : fileNames(mountPoint)) {
      if (name.rfind("settings.db", 0) == 0) {
        // copy_file refuses to overwrite an existing target. Removing a name that is not there is
        // no error.
        fs::remove(dir.file(name));
        fs::copy_file(mountPoint + "/" + name, dir.file(name));
      }
    }
    ASSERT_EQ(umount(mountPoint.c_str()), 0) << std::strerror(errno);
    fs::remove(mountPoint);
    fs::remove_all(dir.file("saved"));
  }
};

// The mode changes keep an ordinary user from writing, reading or adding files. The folder cases
// occupy a name SQLite needs for a side file. They rely on the store having been closed cleanly,
// which leaves those names free.
const BlockedStore kBlockedStores[] = {
    {"read-only file", needsPermissions,
     [](const TempDir& dir) { ASSERT_EQ(chmod(dir.file("settings.db").c_str(), 0444), 0); },
     [](const TempDir& dir) { ASSERT_EQ(chmod(dir.file("settings.db").c_str(), 0644), 0); }},
    {"unreadable file", needsPermissions,
     [](const TempDir& dir) { ASSERT_EQ(chmod(dir.file("settings.db").c_str(), 0000), 0); },
     [](const TempDir& dir) { ASSERT_EQ(chmod(dir.file("settings.db").c_str(), 0644), 0); }},
    {"read-only folder", needsPermissions,
     [](const TempDir& dir) { ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0); },
     [](const TempDir& dir) { ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0); }},
    {"-wal is a folder", [](const TempDir&) { return std::string(); },
     [](const TempDir& dir) { fs::create_directory(dir.file("settings.db-wal")); },
     [](const TempDir& dir) { fs::remove(dir.file("settings.db-wal")); }},
    {"-shm is a folder", [](const TempDir&) { return std::string(); },
     [](const TempDir& dir) { fs::create_directory(dir.file("settings.db-shm")); },
     [](const TempDir& dir) { fs::remove(dir.file("settings.db-shm")); }},
    {"full disk", FullDisk::skip, FullDisk::block, FullDisk::undo},
};

TEST(SettingsStoreFile,
     AStoreThatCannotBeOpenedNowIsLeftUntouchedAndTheRunKeepsItsSettingsInMemory) {
  for (const BlockedStore& blocked : kBlockedStores) {
    SCOPED_TRACE(blocked.name);
    TempDir dir;
    {
      // Closed at the end of this scope, so both values are in settings.db before it is read and
      // blocked.
      auto settings = SettingsStore::open(dir.path());
      ASSERT_TRUE(settings);
      settings->setInt("level", 4);
      settings->setString("colour", "blue");
    }
    if (const std::string why = blocked.skip(dir); !why.empty()) {
      std::printf("[ skipped  ] %s: %s\n", blocked.name, why.c_str());
      // Skips this case only. GTEST_SKIP would end the test and drop the remaining cases with it.
      continue;
    }
    // Read before blocking, because one of the cases takes away the right to read the file.
    const std::string original = readBytes(dir.file("settings.db"));
    ASSERT_NO_FATAL_FAILURE(blocked.block(dir));
    // Only the full-disk case creates "full", so its presence tells which directory to open.
    const std::string where = fs::exists(dir.file("full")) ? dir.path() + "/full" : dir.path();

    SettingsLog log;
    auto settings = SettingsStore::open(where);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->path(), "");
    EXPECT_TRUE(settings->all().empty());
    // Differs from the 4 on disk, so the last check would show it if this run's write had reached
    // the file.
    settings->setInt("level", 5);  // this run's own
    EXPECT_EQ(settings->getInt("level"), 5);
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("cannot open " + where + "/settings.db now"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("in memory"), std::string::npos) << lines[0];
    // Closed before undo, which may unmount the directory the store was opened for.
    settings.reset();

    EXPECT_TRUE(setAsideNames(where).empty()) << ::testing::PrintToString(fileNames(where));
    ASSERT_NO_FATAL_FAILURE(blocked.undo(dir));
    EXPECT_EQ(readBytes(dir.file("settings.db")), original);
    // Once the way is clear the player's settings are all there.
    auto reopened = SettingsStore::open(dir.path());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->path(), dir.file("settings.db"));
    EXPECT_EQ(reopened->getInt("level"), 4);
    EXPECT_EQ(reopened->getString("colour"), "blue");
  }
}

// How many rows another connection (another process, say) sees in the store file.
int rowsSeenFromOutside(const std::string& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return -1;
  sqlite3_stmt* statement = nullptr;
  int rows = -1;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM settings", -1, &statement, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    rows = sqlite3_column_int(statement, 0);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

TEST(SettingsStoreCommits, DeferredWritesAreReadAtOnceAndDurableAtTheCommit) {
  TempDir dir;
  auto settings = SettingsStore::open(dir.path());
  ASSERT_TRUE(settings);
  const std::string file = dir.file("settings.db");
  // Each step compares the writer's own view with that of a second connection, because the writer
  // also sees its uncommitted rows. The outside count goes 0, 2, 3, 4, 5 as each way of committing
  // is used.
  settings->setDeferredCommits(true);
  settings->setInt("a", 1);
  settings->setString("b", "two");
  EXPECT_EQ(settings->getInt("a"), 1) << "read back before the commit";
  EXPECT_EQ(rowsSeenFromOutside(file), 0) << "not acknowledged yet";
  settings->commit();
  EXPECT_EQ(rowsSeenFromOutside(file), 2);
  settings->setBool("c", true);
  settings->setDeferredCommits(false);  // commits what waits
  EXPECT_EQ(rowsSeenFromOutside(file), 3);
  settings->setBool("d", true);
  EXPECT_EQ(rowsSeenFromOutside(file), 4) << "without deferral each write commits by itself";
  settings->setDeferredCommits(true);
  settings->setInt("e", 5);
  settings.reset();  // closing commits too
  EXPECT_EQ(rowsSeenFromOutside(file), 5);
}

TEST(SettingsStoreCommits, ABatchCommitsItsWritesTogetherWhenItEndsAndLeavesDeferralAsItWas) {
  TempDir dir;
  auto settings = SettingsStore::open(dir.path());
  ASSERT_TRUE(settings);
  const std::string file = dir.file("settings.db");
  {
    // The batch defers commits while it lives and then restores the mode it found. Here that is
    // off, so its end commits both rows. In the second batch deferral was already on, so row d has
    // to wait for the explicit commit.
    SettingsBatch batch(*settings);
    settings->setInt("a", 1);
    settings->setBool("b", true);
    EXPECT_TRUE(settings->getBool("b")) << "read back inside the batch";
    EXPECT_EQ(rowsSeenFromOutside(file), 0) << "waiting for the batch's end";
  }
  EXPECT_EQ(rowsSeenFromOutside(file), 2);
  EXPECT_FALSE(settings->deferredCommits());
  settings->setInt("c", 3);
  EXPECT_EQ(rowsSeenFromOutside(file), 3) << "each write commits by itself again";

  // In the frame loop, where writes wait for the frame's commit, a batch leaves them waiting.
  settings->setDeferredCommits(true);
  {
    SettingsBatch batch(*settings);
    settings->setInt("d", 4);
  }
  EXPECT_TRUE(settings->deferredCommits());
  EXPECT_EQ(rowsSeenFromOutside(file), 3);
  settings->commit();
  EXPECT_EQ(rowsSeenFromOutside(file), 4);
}

TEST(SettingsStoreCommits, WritingTheStoredValueAgainWritesNothing) {
  TempDir dir;
  auto settings = SettingsStore::open(dir.path());
  ASSERT_TRUE(settings);
  int heard = 0;
  settings->setWriteObserver([&heard](const std::string&, const SettingValue&) { ++heard; });
  settings->setInt("a", 1);
  // New pages are appended to the -wal, so an unchanged size means nothing was written. The store
  // must stay open for this, as a clean close removes the file.
  const auto walSize = [&] { return std::filesystem::file_size(dir.file("settings.db-wal")); };
  const auto before = walSize();
  for (int i = 0; i < 50; ++i) settings->setInt("a", 1);
  EXPECT_EQ(walSize(), before) << "no page written, no sync";
  // One first write plus 50 repeats: the observer is told even when the store skips the write.
  EXPECT_EQ(heard, 51) << "the observer hears every write the game makes";
  settings->setBool("a", true);  // the same number under another type is a change
  EXPECT_GT(walSize(), before);
  EXPECT_TRUE(settings->getBool("a"));
}

TEST(SettingsStoreFile, AFreshStoreThatCannotBeCreatedLeavesTheRunInMemory) {
  // The bad file is set aside, but the fresh store's -wal cannot be made.
  TempDir dir;
  writeBytes(dir.file("settings.db"), "not a store");
  fs::create_directory(dir.file("settings.db-wal"));
  SettingsLog log;
  auto settings = SettingsStore::open(dir.path());
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->path(), "");
  settings->setBool("music", true);
  EXPECT_TRUE(settings->getBool("music"));
  EXPECT_FALSE(log.lines().empty());
  // Only the last line is checked for this, since setting the bad file aside may be logged before
  // it.
  EXPECT_NE(log.lines().back().find("in memory"), std::string::npos) << log.lines().back();
}

// The value the killed writer below gives its i-th key.
SettingValue writerValue(int i) {
  switch (i % 3) {
    case 0:
      return I(i % 2 == 0 ? i * 7919 : -i * 7919);
    case 1:
      return S("value " + std::to_string(i));
    default:
      return B(i % 2 == 0);
  }
}

// The round is part of the key, as in "r1-k4", so later rounds add to the store without
// overwriting what earlier ones left to be checked.
std::string writerKey(int round, int i) {
  return "r" + std::to_string(round) + "-k" + std::to_string(i);
}

// Kills and reaps the child if a failed assertion leaves the test before it did.
class ChildReaper {
 public:
  explicit ChildReaper(pid_t child) : child_(child) {}
  // Does nothing once wait() has succeeded. The process id may have been reused by then, and the
  // kill could hit another process.
  ~ChildReaper() {
    if (child_ <= 0) return;
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  // Returns the raw wait status, or -1 if waitpid fails. In that case child_ stays set and the
  // destructor tries again. Copying is disabled because two owners would both reap the same child.
  int wait() {
    int status = 0;
    if (waitpid(child_, &status, 0) != child_) return -1;
    child_ = 0;
    return status;
  }
  ChildReaper(const ChildReaper&) = delete;
  ChildReaper& operator=(const ChildReaper&) = delete;

 private:
  pid_t child_;
};

// The writer works as the game does: frames of a few writes each, committed at the frame's end.
TEST(SettingsStoreDurability, KilledWriterLosesNoCommittedWrite) {
  constexpr int kRounds = 5;
  constexpr int kWritesPerFrame = 3;
  constexpr int kMaxWrites = 1000000;  // never reached: the writer is always killed first
  const unsigned seed = std::random_device{}();
  // Shown with a failure, so the same kill points can be drawn again, although the exact moment
  // still depends on timing.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  TempDir dir;
  std::vector<int> committedPerRound;

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // The parent has no store open here, as the last round's was closed at the end of the loop
    // body. SQLite connections must not be carried across a fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      auto settings = SettingsStore::open(dir.path());
      // The child leaves only through _exit or the kill. Returning would run the parent's TempDir
      // destructor in the child and delete the directory under test. Codes 3 and 4 tell a failed
      // open from a failed report.
      if (!settings) _exit(3);
      settings->setDeferredCommits(true);
      for (int32_t frame = 0; frame * kWritesPerFrame < kMaxWrites; ++frame) {
        const int32_t first = frame * kWritesPerFrame;
        for (int32_t i = first; i < first + kWritesPerFrame; ++i)
          store(*settings, writerKey(round, i), writerValue(i));
        settings->commit();
        // The frame's commit has returned, so its writes count as acknowledged from here on.
        for (int32_t i = first; i < first + kWritesPerFrame; ++i) {
          // Pipe writes this small are atomic, so the parent reads whole numbers even if the kill
          // falls between two reports.
          if (write(pipeFds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
        }
      }
      _exit(0);
    }
    // With the parent's copy of the write end closed, read returns 0 once the child is dead.
    // Otherwise the loop below would wait for ever.
    close(pipeFds[1]);
    ChildReaper reaper(child);

    // Kill after a random number of reports plus a random pause, i.e. at some point mid-write.
    const int reportsBeforeKill = std::uniform_int_distribution<int>(1, 300)(random);
    const int pauseMicros = std::uniform_int_distribution<int>(0, 2000)(random);
    int reported = 0;
    bool killed = false;
    int32_t index;
    ssize_t got;
    // Goes on reading after the kill, because reports already in the pipe stand for committed
    // writes and must be counted.
    while ((got = read(pipeFds[0], &index, sizeof index)) == static_cast<ssize_t>(sizeof index)) {
      ASSERT_EQ(index, reported) << "reports arrive in order";
      ++reported;
      if (!killed && reported == reportsBeforeKill) {
        usleep(static_cast<useconds_t>(pauseMicros));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        killed = true;
      }
    }
    EXPECT_EQ(got, 0) << "pipe read: " << std::strerror(errno);
    close(pipeFds[0]);
    const int status = reaper.wait();
    ASSERT_NE(status, -1) << "waitpid: " << std::strerror(errno);
    // Rules out a child that stopped by itself, for which the round would prove nothing about
    // being killed.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer status " << status;
    ASSERT_GE(reported, reportsBeforeKill);
    committedPerRound.push_back(reported);

    // Installed before the open, so any complaint during recovery is caught. Coming back from a
    // kill must be silent and set nothing aside.
    SettingsLog log;
    auto settings = SettingsStore::open(dir.path());
    ASSERT_TRUE(settings);
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(setAsideNames(dir.path()).empty());

    // Every reported write of every round so far is there. At most one more frame per round may
    // be, whole: it had committed when the writer died before reporting it.
    const auto entries = asMap(settings->all());
    size_t expectedAtLeast = 0;
    for (int r = 0; r <= round; ++r) {
      const int reportedInRound = committedPerRound[r];
      // Rounds down to full frames: 7 reports give 7 / 3 * 3 = 6, so keys 0 to 5 must be there.
      // Keys 6 to 8 form the frame in doubt. Key 8, its last, decides whether all three or none
      // are expected.
      const int wholeFrames = reportedInRound / kWritesPerFrame * kWritesPerFrame;
      expectedAtLeast += static_cast<size_t>(wholeFrames);
      const bool nextFrameLanded =
          entries.count(writerKey(r, wholeFrames + kWritesPerFrame - 1)) > 0;
      for (int i = 0; i < wholeFrames + kWritesPerFrame; ++i) {
        const auto found = entries.find(writerKey(r, i));
        if (i >= wholeFrames && !nextFrameLanded) {
          ASSERT_EQ(found, entries.end())
              << writerKey(r, i) << ": a frame lands whole or not at all";
          continue;
        }
        ASSERT_NE(found, entries.end()) << writerKey(r, i);
        ASSERT_EQ(found->second, writerValue(i)) << writerKey(r, i);
      }
    }
    EXPECT_GE(entries.size(), expectedAtLeast);
    // Allows one extra frame for each round so far, since the rounds share one store: after the
    // second round that is 2 * 3 = 6 rows. More would mean keys nobody accounted for.
    EXPECT_LE(entries.size(), expectedAtLeast + static_cast<size_t>((round + 1) * kWritesPerFrame));
  }
}

// Sets or, for nullopt, unsets a variable and restores it at the end of the scope. An empty string
// is set as such, which is not the same as unset. The old value is copied, because the pointer
// from getenv may become invalid when the variable changes. The name is kept as a pointer and must
// outlive the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SettingsStoreDefaultDirectory, FollowsXdgDataHomeThenHome) {
  struct Case {
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::string expected;
  };
  // An empty XDG_DATA_HOME counts as unset, and a slash at the end of either variable is not
  // doubled in the result.
  const Case cases[] = {
      {"/data/me", "/home/me", "/data/me/nursery"},
      {"/data/me/", "/home/me", "/data/me/nursery"},
      {"", "/home/me", "/home/me/.local/share/nursery"},
      {std::nullopt, "/home/me", "/home/me/.local/share/nursery"},
      {std::nullopt, "/home/me/", "/home/me/.local/share/nursery"},
  };
  for (const Case& c : cases) {
    // Both variables are fixed in every case, so the machine's own environment cannot affect the
    // result.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(SettingsStore::defaultDirectory(), c.expected)
        << "XDG_DATA_HOME=" << c.xdgDataHome.value_or("(unset)")
        << " HOME=" << c.home.value_or("(unset)");
  }
}

}  // namespace
}  // namespace stage
