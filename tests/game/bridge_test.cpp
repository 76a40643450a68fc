/*
 * Checks the message bridge in both directions: values turned into outgoing JSON text, and
 * incoming JSON turned into stored settings, log lines and replies. The fixture puts a recording
 * channel and a log sink in place of the process-wide ones. Its handle() then runs one incoming
 * message and gathers all effects in an Outcome, while send() returns the texts one outgoing call
 * produced. Most cases are table rows that compare complete results, so an unwanted extra effect
 * fails too. The last tests use real threads to show that senders may overlap and that a channel
 * is not replaced while a send is still inside it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bridge/bridge_channel.h"
#include "bridge/bridge_messages.h"
#include "bridge/bridge_value.h"
#include "fake_store.h"
#include "settings/settings_keys.h"
#include "stage/log.h"

namespace {

using Dict = BridgeValue::Dictionary;
using List = BridgeValue::List;

const std::string kHideAdText = R"({"calling_method_name":"hideAd"})";
const std::string kUnityLoaded = "interstitialCanShow=int:0 unityAdLoaded=bool:true";
const std::string kUnityGone = "interstitialCanShow=int:1 unityAdLoaded=bool:false";

// The store's dump after a banner message, as key=type:value entries in key order. A test that
// adds other keys has to place them in that order too.
std::string bannerState(int h) {
  return "adData=int:" + std::to_string(h) + " scaleY=bool:true";
}

std::string incoming(const std::string& name, const std::string& bundleId) {
  return R"({"calling_method_name":")" + name + R"(","calling_method_params":{"bundleid":")" +
         bundleId + R"("}})";
}

// Everything one incoming message did.
struct Outcome {
  std::string store;              // FakeStore::dump() afterwards
  std::vector<std::string> sent;  // outgoing message texts
  std::vector<std::string> log;   // "tag: text" lines
  std::string stderrText;
};

// Channel and log sink are global to the process, so each test installs its own and puts the
// previous ones back. Both refer to members of the fixture and must be gone before it is
// destroyed.
class BridgeTest : public testing::Test {
 protected:
  void SetUp() override {
    previousChannel_ = setBridgeChannel(&channel_);
    previousSink_ = stage::setLogSink([this](const std::string& tag, const std::string& text) {
      // The lock is needed because a log line may come from whichever thread is using the bridge,
      // not only from the test's own.
      std::lock_guard<std::mutex> lock(logMutex_);
      log_.push_back(tag + ": " + text);
    });
  }
  void TearDown() override {
    stage::setLogSink(previousSink_);
    setBridgeChannel(previousChannel_);
  }

  // Runs one incoming message and collects what it did. Channel and log are emptied first but the
  // store is not, so settings pile up over several calls; tests that need an empty store clear it
  // themselves.
  Outcome handle(
      const std::string& text, std::function<int()> sceneHeight = [] { return 640; }) {
    channel_.clear();
    {
      // The inner block gives the mutex back before the handler runs. The sink takes the same
      // mutex, and holding it here would lock up on the first log line.
      std::lock_guard<std::mutex> lock(logMutex_);
      log_.clear();
    }
    const BridgeHost host{store_, std::move(sceneHeight)};
    // The capture wraps the handler call alone, so other output does not mix in. gtest permits one
    // stderr capture at a time, so this must be closed by GetCapturedStderr() before the next
    // begins.
    testing::internal::CaptureStderr();
    CPPNativeCallHandler(text, host);
    Outcome outcome;
    outcome.stderrText = testing::internal::GetCapturedStderr();
    outcome.store = store_.dump();
    outcome.sent = channel_.texts();
    std::lock_guard<std::mutex> lock(logMutex_);
    outcome.log = log_;
    return outcome;
  }

  // Returns a list rather than a single text, so that a message that was refused shows as an empty
  // list and one sent twice as two entries. A null params means the call has no parameters at all.
  std::vector<std::string> send(const std::string& name, const BridgeValue* params) {
    channel_.clear();
    SendMessageWithParams(name, params);
    return channel_.texts();
  }

  FakeStore store_;
  RecordingBridgeChannel channel_;

 private:
  BridgeChannel* previousChannel_ = nullptr;
  stage::LogSink previousSink_;
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

// --- Outgoing ------------------------------------------------------------------------------------

TEST_F(BridgeTest, OutgoingWireText) {
  struct Case {
    const char* label;
    std::string name;
    // An absent value becomes a null pointer below, while BridgeValue() is a real pointer to a
    // value that holds nothing. Both end without a params member, but they are different inputs
    // and both have rows.
    std::optional<BridgeValue> params;
    std::vector<std::string> sent;
  };
  const std::string e_acute = "\xc3\xa9";
  // JSON escapes such a character as two surrogates. 0x1F600 - 0x10000 = 0xF600; its upper ten
  // bits give 0xD800 + 0x3D = D83D and its lower ten give 0xDC00 + 0x200 = DE00.
  const std::string grinning = "\xf0\x9f\x98\x80";  // U+1F600, outside the BMP
  // Only texts, lists and dictionaries cross the bridge. Numbers, booleans and empty values are
  // left out where they stand, so a list closes up around them, yet an emptied container stays as
  // {} or []. At the top level nothing remains and the params member itself is missing. A bad text
  // is likewise dropped alone, but a bad method name stops the whole message. The NUL row passes
  // its length of 3, since a plain literal would be cut to "a".
  const std::vector<Case> cases = {
      {"launch banner request",
       "loadAdMobBanner",
       std::nullopt,
       {R"({"calling_method_name":"loadAdMobBanner"})"}},
      {"banner layer request",
       "loadAdMobBanner",
       loadADMobParams(),
       {R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})"}},
      {"interstitial",
       "loadAdMobInterstitial",
       loadADMobParams(),
       {R"({"calling_method_name":"loadAdMobInterstitial","calling_method_params":{"bundleid":"loadADMob"}})"}},
      {"hide", "hideAd", std::nullopt, {kHideAdText}},
      {"show", "showAd", std::nullopt, {R"({"calling_method_name":"showAd"})"}},
      {"video", "callUnityAd10", std::nullopt, {R"({"calling_method_name":"callUnityAd10"})"}},
      {"chartboost",
       "callChartBoostInterAd",
       std::nullopt,
       {R"({"calling_method_name":"callChartBoostInterAd"})"}},
      {"empty name sends nothing", "", std::nullopt, {}},
      {"empty name with params sends nothing", "", loadADMobParams(), {}},
      {"name that is not UTF-8 sends nothing", "bad\xff", std::nullopt, {}},
      {"non-ASCII is escaped",
       "caf" + e_acute,
       BridgeValue(grinning + "!"),
       {R"({"calling_method_name":"caf\u00E9","calling_method_params":"\uD83D\uDE00!"})"}},
      {"quotes, backslash and controls are escaped",
       "m",
       BridgeValue("a\"b\\c\n\t\x01"),
       {R"({"calling_method_name":"m","calling_method_params":"a\"b\\c\n\t\u0001"})"}},
      {"embedded NUL survives",
       "m",
       BridgeValue(std::string("a\0b", 3)),
       {R"({"calling_method_name":"m","calling_method_params":"a\u0000b"})"}},
      {"dictionary members in key order, others left out",
       "m",
       BridgeValue(
           Dict{{"z", "last"}, {"n", 5}, {"b", true}, {"d", 0.5}, {"a", "first"}, {"x", {}}}),
       {R"({"calling_method_name":"m","calling_method_params":{"a":"first","z":"last"}})"}},
      {"list keeps texts in order, others left out",
       "m",
       BridgeValue(List{"x", 1, BridgeValue(), "y", false}),
       {R"({"calling_method_name":"m","calling_method_params":["x","y"]})"}},
      {"nesting converts recursively",
       "m",
       BridgeValue(Dict{{"l", List{Dict{{"k", "v"}, {"n", 2}}, List{"a", List{}}}}, {"d", Dict{}}}),
       {R"({"calling_method_name":"m","calling_method_params":{"d":{},"l":[{"k":"v"},["a",[]]]}})"}},
      {"top-level number leaves params out",
       "m",
       BridgeValue(7),
       {R"({"calling_method_name":"m"})"}},
      {"top-level nothing leaves params out",
       "m",
       BridgeValue(),
       {R"({"calling_method_name":"m"})"}},
      {"text and key that are not UTF-8 are left out",
       "m",
       BridgeValue(Dict{{"ok", "\xc3"}, {"k\xfe", "v"}, {"good", List{"\x80", "fine"}}}),
       {R"({"calling_method_name":"m","calling_method_params":{"good":["fine"]}})"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(send(c.name, c.params ? &*c.params : nullptr), c.sent);
  }
}

TEST_F(BridgeTest, WithoutChannelMessagesAreDropped) {
  // Having no channel affects sending only: the banner message below still stores its height,
  // although its hideAd reply has nowhere to go.
  setBridgeChannel(nullptr);
  SendMessageWithParams(bridge_messages::kHideAd);
  EXPECT_EQ(handle(incoming("returnFromBanner", "50")).store, bannerState(50));
  setBridgeChannel(&channel_);
  // Installing a channel again delivers nothing from before, so messages sent in the meantime are
  // lost, not queued.
  EXPECT_TRUE(channel_.texts().empty());
}

// --- Incoming ------------------------------------------------------------------------------------

TEST_F(BridgeTest, ReturnFromUnityStoresTheEvent) {
  struct Case {
    std::string bundleId;
    std::string store;
    std::string logLine;
  };
  // Number 0 marks the ad as loaded and 5 as gone, each writing the same two keys with opposite
  // values. The twelve video numbers set one flag each. The last four rows are near misses that
  // are logged but store nothing: 14 lies just past a group, and -5 and 110 would match if the
  // sign or a digit were ignored.
  const std::vector<Case> cases = {
      {"0", kUnityLoaded, "returnFromUnity 0"},
      {"5", kUnityGone, "returnFromUnity 5"},
      {"10", "video10Viewed=bool:true", "returnFromUnity 10"},
      {"11", "video11Viewed=bool:true", "returnFromUnity 11"},
      {"12", "video12Viewed=bool:true", "returnFromUnity 12"},
      {"13", "video13Viewed=bool:true", "returnFromUnity 13"},
      {"20", "video20Viewed=bool:true", "returnFromUnity 20"},
      {"21", "video21Viewed=bool:true", "returnFromUnity 21"},
      {"22", "video22Viewed=bool:true", "returnFromUnity 22"},
      {"23", "video23Viewed=bool:true", "returnFromUnity 23"},
      {"30", "video30Viewed=bool:true", "returnFromUnity 30"},
      {"31", "video31Viewed=bool:true", "returnFromUnity 31"},
      {"32", "video32Viewed=bool:true", "returnFromUnity 32"},
      {"33", "video33Viewed=bool:true", "returnFromUnity 33"},
      {"14", "", "returnFromUnity 14"},
      {"1", "", "returnFromUnity 1"},
      {"-5", "", "returnFromUnity -5"},
      {"110", "", "returnFromUnity 110"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("bundleid " + c.bundleId);
    // Without this the flags of earlier rows would still be in the dump and every later comparison
    // would fail.
    store_.clear();
    const Outcome outcome = handle(incoming("returnFromUnity", c.bundleId));
    EXPECT_EQ(outcome.store, c.store);
    EXPECT_EQ(outcome.log, std::vector<std::string>{"bridge: " + c.logLine});
    EXPECT_TRUE(outcome.sent.empty());
    EXPECT_EQ(outcome.stderrText, "");
  }
}

TEST_F(BridgeTest, ReturnFromUnityZeroAndFiveOverwriteEachOther) {
  // The store is kept between these three calls on purpose: each event must replace both values
  // the one before it left.
  EXPECT_EQ(handle(incoming("returnFromUnity", "0")).store, kUnityLoaded);
  EXPECT_EQ(handle(incoming("returnFromUnity", "5")).store, kUnityGone);
  EXPECT_EQ(handle(incoming("returnFromUnity", "0")).store, kUnityLoaded);
}

TEST_F(BridgeTest, ReturnFromUnityWithoutBundleIdDoesNothing) {
  const Outcome outcome = handle(R"({"calling_method_name":"returnFromUnity"})");
  EXPECT_EQ(outcome.store, "");
  // Even the returnFromUnity line is missing, because the number is needed before anything is
  // logged.
  EXPECT_TRUE(outcome.log.empty());
}

TEST_F(BridgeTest, ReturnFromBannerStoresHeightAndHidesTheAd) {
  const Outcome outcome = handle(incoming("returnFromBanner", "50"));
  EXPECT_EQ(outcome.store, bannerState(50));
  EXPECT_EQ(outcome.sent, std::vector<std::string>{kHideAdText});
  // The scale is the share of the scene left beside the banner: (640 - 50) / 640 = 0.921875. It
  // appears here only in the log; the store holds the plain height 50.
  EXPECT_EQ(outcome.log, (std::vector<std::string>{
                             "bridge: in helper",
                             "bridge: ad size form java 50.000000",
                             "bridge: device scene height 640",
                             "bridge: scale of scene 0.921875",
                             "bridge: breaked here",
                         }));
}

TEST_F(BridgeTest, ReturnFromBannerWithoutSceneHeightStillStoresAndSends) {
  for (std::function<int()> height :
       {std::function<int()>(), std::function<int()>([] { return 0; })}) {
    store_.clear();
    const Outcome outcome = handle(incoming("returnFromBanner", "50"), height);
    EXPECT_EQ(outcome.store, bannerState(50));
    EXPECT_EQ(outcome.sent, std::vector<std::string>{kHideAdText});
    // A fatal check, because the next line indexes the log and would read past the end of a
    // shorter one.
    ASSERT_EQ(outcome.log.size(), 5u);
    EXPECT_EQ(outcome.log[2], "bridge: device scene height 0");
  }
}

TEST_F(BridgeTest, ReturnFromBannerLeavesOtherKeysAlone) {
  // One key is unrelated and must survive; the other holds an old height of 7 that the new 90 must
  // replace.
  keys::write(store_, keys::bannerAllowed, true);
  keys::write(store_, keys::adData, 7);
  EXPECT_EQ(handle(incoming("returnFromBanner", "90")).store,
            "adData=int:90 bannerAllowed=bool:true scaleY=bool:true");
}

TEST_F(BridgeTest, OtherNamesOnlyLogInHelper) {
  // Names are compared exactly, so a change of case or a trailing space makes a different name.
  // The first entry is a known name, but without params it goes no further than the unknown ones.
  for (const char* name :
       {"returnFromBanner", "hideAd", "returnfromunity", "returnFromUnity ", "", "anything"}) {
    SCOPED_TRACE(name);
    const Outcome outcome = handle(std::string(R"({"calling_method_name":")") + name + R"("})");
    EXPECT_EQ(outcome.store, "");
    EXPECT_TRUE(outcome.sent.empty());
    EXPECT_EQ(outcome.log, std::vector<std::string>{"bridge: in helper"});
  }
  // showAd is a name the game sends, not one it obeys: arriving from outside with complete params
  // it still does nothing.
  const Outcome withParams = handle(incoming("showAd", "50"));
  EXPECT_EQ(withParams.store, "");
  EXPECT_TRUE(withParams.sent.empty());
}

// Outside input that must neither crash nor do more than stated in the handler's header.
TEST_F(BridgeTest, BadInput) {
  struct Case {
    const char* label;
    std::string text;
    std::string store;  // FakeStore::dump() afterwards, from an empty store
    bool hidesAd;       // "hideAd" was sent
    // Tells refused text from text that parses but has the wrong shape. The first is reported on
    // stderr, the second is passed over in silence.
    bool parseError;    // a line on stderr
  };
  const std::string longName(100000, 'r');
  // Arrays opened and never closed, to meet the parser's depth limit: the result must be an
  // ordinary parse error and not an exhausted stack.
  const std::string deepArray(5000, '[');
  // The number is read like atoi: white space and a sign may lead, reading stops at the first
  // other character, and no digits give 0, so "abc" counts as event 0. Unlike atoi, a value
  // outside 32 bits is refused whole. 4294967306 is 2^32 + 10 and would mark video 10 if it were
  // cut to an int. Range depends on value, not length: 100000 zeros and a 5 still read as 5. The
  // smallest int is written -2147483647 - 1 because 2147483648 does not fit an int literal.
  const std::vector<Case> cases = {
      // Not JSON, or JSON the parser refuses.
      {"empty text", "", "", false, true},
      {"truncated", R"({"calling_method_name":"returnFromUnity")", "", false, true},
      {"bare number", "5", "", false, true},
      {"bare string", R"("returnFromUnity")", "", false, true},
      {"null", "null", "", false, true},
      {"trailing text", incoming("returnFromUnity", "0") + " x", "", false, true},
      {"raw NUL byte after the object", incoming("returnFromUnity", "0") + std::string(1, '\0'), "",
       false, true},
      {"raw NUL byte in a string", std::string(R"({"calling_method_name":"return)") + '\0' + "\"}",
       "", false, true},
      {"escaped NUL in the name",
       R"({"calling_method_name":"returnFromUnity\u0000x","calling_method_params":{"bundleid":"0"}})",
       "", false, true},
      {"escaped NUL in bundleid", incoming("returnFromUnity", R"(5\u00001)"), "", false, true},
      {"invalid UTF-8", incoming("returnFromUnity", "\xff"), "", false, true},
      {"overlong UTF-8", incoming("returnFromUnity", "\xc0\xb0"), "", false, true},
      {"lone surrogate", incoming("returnFromUnity", R"(\ud800)"), "", false, true},
      {"nesting beyond the parser's limit", deepArray, "", false, true},
      // Valid JSON of the wrong shape.
      {"array root", "[" + incoming("returnFromUnity", "0") + "]", "", false, false},
      {"empty object", "{}", "", false, false},
      {"name is a number", R"({"calling_method_name":5,"calling_method_params":{"bundleid":"0"}})",
       "", false, false},
      {"name is null", R"({"calling_method_name":null,"calling_method_params":{"bundleid":"0"}})",
       "", false, false},
      {"name is an array",
       R"({"calling_method_name":["returnFromUnity"],"calling_method_params":{"bundleid":"0"}})",
       "", false, false},
      {"name is an object",
       R"({"calling_method_name":{"returnFromBanner":1},"calling_method_params":{"bundleid":"0"}})",
       "", false, false},
      {"params absent", R"({"calling_method_name":"returnFromBanner"})", "", false, false},
      {"params is a string",
       R"({"calling_method_name":"returnFromBanner","calling_method_params":"50"})", "", false,
       false},
      {"params is an array",
       R"({"calling_method_name":"returnFromBanner","calling_method_params":[{"bundleid":"50"}]})",
       "", false, false},
      {"params is null",
       R"({"calling_method_name":"returnFromUnity","calling_method_params":null})", "", false,
       false},
      {"bundleid is a number",
       R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":50}})", "",
       false, false},
      {"bundleid is true",
       R"({"calling_method_name":"returnFromUnity","calling_method_params":{"bundleid":true}})", "",
       false, false},
      {"bundleid is null",
       R"({"calling_method_name":"returnFromUnity","calling_method_params":{"bundleid":null}})", "",
       false, false},
      {"bundleid is an object",
       R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":{"v":"5"}}})",
       "", false, false},
      {"bundleid at the top, not in params",
       R"({"calling_method_name":"returnFromBanner","bundleid":"50"})", "", false, false},
      {"deep params",
       R"({"calling_method_name":"returnFromUnity","calling_method_params":[[[[[["0"]]]]]]})", "",
       false, false},
      // bundleid texts, read like atoi.
      {"empty bundleid reads as 0", incoming("returnFromUnity", ""), kUnityLoaded, false, false},
      {"letters read as 0", incoming("returnFromUnity", "abc"), kUnityLoaded, false, false},
      {"hex reads as 0", incoming("returnFromUnity", "0x10"), kUnityLoaded, false, false},
      {"minus zero", incoming("returnFromUnity", "-0"), kUnityLoaded, false, false},
      {"leading white space", incoming("returnFromUnity", R"( \t\n5)"), kUnityGone, false, false},
      {"plus sign and leading zeros", incoming("returnFromUnity", "+0005"), kUnityGone, false,
       false},
      {"stops at the first non-digit", incoming("returnFromUnity", "12abc"),
       "video12Viewed=bool:true", false, false},
      {"decimal point", incoming("returnFromUnity", "13.9"), "video13Viewed=bool:true", false,
       false},
      {"digits after a space are not read", incoming("returnFromUnity", "1 0"), "", false, false},
      {"very long zeros", incoming("returnFromUnity", std::string(100000, '0') + "5"), kUnityGone,
       false, false},
      // The 32-bit range.
      {"banner height at int max", incoming("returnFromBanner", "2147483647"),
       bannerState(2147483647), true, false},
      {"banner height at int min", incoming("returnFromBanner", "-2147483648"),
       bannerState(-2147483647 - 1), true, false},
      {"banner height above int max", incoming("returnFromBanner", "2147483648"), "", false, false},
      {"banner height below int min", incoming("returnFromBanner", "-2147483649"), "", false,
       false},
      {"banner height beyond long", incoming("returnFromBanner", "99999999999999999999999"), "",
       false, false},
      {"video number 2^32 + 10 is not 10", incoming("returnFromUnity", "4294967306"), "", false,
       false},
      {"very long digits", incoming("returnFromUnity", std::string(100000, '9')), "", false, false},
      // Suspicious but well-formed banner heights are stored as they come.
      {"negative banner height", incoming("returnFromBanner", "-50"), bannerState(-50), true,
       false},
      {"zero banner height", incoming("returnFromBanner", "0"), bannerState(0), true, false},
      // Other oddities.
      {"very long name", incoming(longName, "0"), "", false, false},
      {"very long unrelated member",
       R"({"x":")" + std::string(100000, 'x') +
           R"(","calling_method_name":"returnFromUnity","calling_method_params":{"bundleid":"5"}})",
       kUnityGone, false, false},
      {"non-ASCII name", incoming("returnFromUnity\xc3\xa9", "0"), "", false, false},
      {"escaped name matches", incoming(R"(return\u0046romUnity)", "0"), kUnityLoaded, false,
       false},
      {"last duplicate name wins",
       R"({"calling_method_name":"returnFromBanner","calling_method_name":"returnFromUnity","calling_method_params":{"bundleid":"5"}})",
       kUnityGone, false, false},
      {"extra params members are ignored",
       R"({"calling_method_name":"returnFromUnity","calling_method_params":{"a":1,"bundleid":"0","z":[]}})",
       kUnityLoaded, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    store_.clear();
    const Outcome outcome = handle(c.text);
    EXPECT_EQ(outcome.store, c.store);
    // The reply is compared for all rows, so a message that is refused or ignored must also send
    // nothing.
    EXPECT_EQ(outcome.sent,
              c.hidesAd ? std::vector<std::string>{kHideAdText} : std::vector<std::string>{});
    if (c.parseError) {
      // Searching backwards from position 0 makes this a test for the beginning of the line. The
      // rest varies with the kind of error and is pinned down for a few texts in the next test.
      EXPECT_EQ(outcome.stderrText.rfind("error: on line ", 0), 0u) << outcome.stderrText;
    } else {
      EXPECT_EQ(outcome.stderrText, "");
    }
  }
}

TEST_F(BridgeTest, ParseErrorReportsLineAndParserMessage) {
  struct Case {
    std::string text;
    std::string stderrText;
  };
  const std::vector<Case> cases = {
      {"", "error: on line 1: '[' or '{' expected near end of file\n"},
      {"{", "error: on line 1: string or '}' expected near end of file\n"},
      {"{\n\"calling_method_name\":\n}", "error: on line 3: unexpected token near '}'\n"},
      {R"({"calling_method_name":"a\u0000"})",
       "error: on line 1: \\u0000 is not allowed without JSON_ALLOW_NUL near '\"a\\u0000\"'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Outcome outcome = handle(c.text);
    EXPECT_EQ(outcome.stderrText, c.stderrText);
    // A parse failure ends the handling before the "in helper" line that well-formed messages with
    // other names leave.
    EXPECT_TRUE(outcome.log.empty());
  }
}

// --- Channel -------------------------------------------------------------------------------------

TEST_F(BridgeTest, ConcurrentSendersAreAllRecorded) {
  constexpr int kThreads = 8;
  constexpr int kMessages = 200;
  channel_.clear();
  std::vector<std::thread> threads;
  // All threads send through the one installed channel, 8 * 200 = 1600 messages in total. An
  // unguarded list would lose or damage entries under this load.
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < kMessages; ++i) SendMessageWithParams(bridge_messages::kShowAd);
    });
  }
  // Joining comes before reading, so that the count is final.
  for (std::thread& thread : threads) thread.join();
  const std::vector<std::string> texts = channel_.texts();
  ASSERT_EQ(texts.size(), static_cast<size_t>(kThreads * kMessages));
  for (const std::string& text : texts) EXPECT_EQ(text, R"({"calling_method_name":"showAd"})");
}

// A channel whose sendToJava blocks until released.
class GateChannel : public BridgeChannel {
 public:
  // Reports its arrival first, then sleeps until release(). Waiting gives up the mutex, which is
  // what lets the other two methods in while a send is held here.
  void sendToJava(const std::string&) override {
    std::unique_lock<std::mutex> lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }
  // The condition is a stored flag, so it does not matter whether the sender arrives before or
  // after this call.
  void waitUntilEntered() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return entered_; });
  }
  // The gate stays open from then on, and later sends pass straight through.
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  // One condition variable serves two different waits, arrival and release, so both signals wake
  // all waiters and each checks its own flag.
  std::condition_variable changed_;
  bool entered_ = false;
  bool released_ = false;
};

// Shows the rule that makes it possible to destroy a channel once it has been replaced:
// setBridgeChannel() does not return while a send is still running inside the old one.
TEST_F(BridgeTest, ReplacingTheChannelWaitsForSendsInsideIt) {
  GateChannel gate;
  setBridgeChannel(&gate);
  std::thread sender([] { SendMessageWithParams(bridge_messages::kHideAd); });
  // Fixes the order of the two threads. If the replacement could start first, the message would go
  // to the recording channel and nothing would be held up.
  gate.waitUntilEntered();

  // Atomic because the test thread reads it while the other thread may be writing it.
  std::atomic<bool> replaced{false};
  std::thread replacer([&] {
    setBridgeChannel(&channel_);
    replaced = true;
  });
  // A replacement that did not wait would normally finish well within this pause and set the flag.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(replaced);

  // Must come before the joins: the replacer waits for the send and the send waits for the gate,
  // so joining first would hang the test.
  gate.release();
  replacer.join();
  sender.join();
  EXPECT_TRUE(replaced);
}

}  // namespace
