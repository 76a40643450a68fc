/*
 * Pins the settings key table: the text under which a value is stored, the value an absent key
 * reads as, and which numbers have a viewed key. Reads and writes go through keys::read and
 * keys::write on a FakeStore, whose dump() shows the stored names, types and values together. Key
 * texts are compared letter by letter, so changing the spelling of a listed one fails here.
 */
#include "settings/settings_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fake_store.h"

namespace {

TEST(SettingsKeys, VideoViewedKeysFollowTheNumberRule) {
  std::set<int> numbers;
  for (const keys::VideoViewedKey& entry : keys::videoViewed) {
    EXPECT_EQ(std::string(entry.key.name), "video" + std::to_string(entry.number) + "Viewed");
    numbers.insert(entry.number);
  }
  // Comparing sets leaves the order of the table free.
  EXPECT_EQ(numbers, (std::set<int>{10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33}));
}

TEST(SettingsKeys, VideoViewedKeyLookup) {
  struct Case {
    int number;
    const char* name;  // null: not a rewarded video
  };
  // The null cases sit at the edges of the runs 10..13, 20..23 and 30..33, such as 9, 14, 19 and
  // 24.
  const Case cases[] = {
      {10, "video10Viewed"}, {13, "video13Viewed"}, {21, "video21Viewed"}, {33, "video33Viewed"},
      {0, nullptr},          {5, nullptr},          {9, nullptr},          {14, nullptr},
      {19, nullptr},         {24, nullptr},         {34, nullptr},         {-10, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const keys::BoolKey* key = keys::videoViewedKey(c.number);
    if (c.name == nullptr) {
      EXPECT_EQ(key, nullptr);
    } else {
      // Stops before the null key would be dereferenced below.
      ASSERT_NE(key, nullptr);
      EXPECT_STREQ(key->name, c.name);
      EXPECT_FALSE(key->fallback);
    }
  }
}

TEST(SettingsKeys, AbsentKeysReadAsTheirFallback) {
  const FakeStore fresh;
  EXPECT_TRUE(keys::read(fresh, keys::touchState));
  EXPECT_FALSE(keys::read(fresh, keys::touchStateParentScene));
  EXPECT_EQ(keys::read(fresh, keys::interstitialCanShow), 0);
  EXPECT_EQ(keys::read(fresh, keys::rulesMetaResponce), "");
}

TEST(SettingsKeys, WritesLandUnderTheExactKeyText) {
  FakeStore store;
  keys::write(store, keys::touchState, false);
  keys::write(store, keys::laodingImages, true);
  keys::write(store, keys::HandPointerPosition, 2);
  keys::write(store, keys::rulesMetaResponce, keys::kNoneText);
  keys::write(store, keys::adImagePath, std::string("/data/a.png"));
  // Entries come sorted by name, capitals first, not in the order written.
  EXPECT_EQ(store.dump(),
            "HandPointerPosition=int:2 adImagePath=string:/data/a.png laodingImages=bool:true "
            "rulesMetaResponce=string:NULL touchState=bool:false");
  // A stored false wins over the fallback, which is true.
  EXPECT_FALSE(keys::read(store, keys::touchState));
  EXPECT_EQ(keys::read(store, keys::rulesMetaResponce), "NULL");
}

}  // namespace
