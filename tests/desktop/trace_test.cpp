// The trace's text forms: numbers that never change from run to run, and strings that are always
// valid JSON whatever bytes the game hands over.
#include "runner/trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Values are rounded to three decimals before trailing zeros go, so 2.0 / 3.0 gives "0.667". A
// result that rounds to zero loses its sign: -0.0001 gives "0", not "-0". NaN and infinity become
// null because JSON has no number for them.
TEST(TraceTest, NumbersHaveAtMostThreeDecimalsAndNoTrailingZeros) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {480, "480"},
      {0.5, "0.5"},
      {616.88f, "616.88"},  // a float's widening noise is rounded away
      {1.0 / 3.0, "0.333"},
      {2.0 / 3.0, "0.667"},
      {-12.125, "-12.125"},
      {-0.0001, "0"},
      {-0.0, "0"},
      {1e9, "1000000000"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop::formatNumber(c.value), c.text) << c.value;
}

// Unlike formatNumber, this keeps trailing zeros. Adding 1.0 / 30.0 thirty times gathers rounding
// error, which three decimals must hide: the sum still reads "1.000".
TEST(TraceTest, TimeAlwaysHasThreeDecimals) {
  double thirtyFrames = 0;
  for (int i = 0; i < 30; ++i) thirtyFrames += 1.0 / 30.0;
  const struct {
    double value;
    const char* text;
  } cases[] = {{0, "0.000"},
               {-0.0, "0.000"},
               {thirtyFrames, "1.000"},
               {1.0 / 30.0, "0.033"},
               {333.33333, "333.333"}};
  for (const auto& c : cases) EXPECT_EQ(desktop::formatTime(c.value), c.text) << c.value;
}

TEST(TraceTest, StringsAreEscapedAndInvalidUtf8Replaced) {
  const struct {
    // A std::string with an explicit length, since a plain literal would end at its first zero
    // byte and the "nul\0here" row would lose its last five bytes.
    std::string text;
    const char* json;
  } cases[] = {
      {"plain", R"("plain")"},
      {R"(say "hi" \ bye)", R"("say \"hi\" \\ bye")"},
      {"a\nb\tc\r", R"("a\nb\tc\r")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {std::string("nul\0here", 8), R"("nul\u0000here")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\x88",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\x88\""},
      {"\xff", R"("\ufffd")"},
      {"\xc0\xaf", R"("\ufffd\ufffd")"},                      // overlong '/'
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},            // a surrogate
      {"\xe2\x82", R"("\ufffd\ufffd")"},                      // cut short
      {"\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // above U+10FFFF
  };
  // In the malformed rows one replacement character stands for each rejected byte, not for the
  // sequence: the three bytes of the encoded surrogate give three.
  for (const auto& c : cases) {
    std::string out;
    desktop::appendJsonString(out, c.text);
    EXPECT_EQ(out, c.json) << c.text;
  }
}

// The stamp comes first as t, f and ev, then the members in the order given, unsorted. RawJson
// text goes in unquoted, so the nested object stays an object.
TEST(TraceTest, EventsKeepTheirMembersInOrderAfterTheStamp) {
  desktop::TraceEvent event;
  event.t = 1.0 / 3.0;
  event.f = 10;
  event.ev = "node";
  event.members = {{"path", std::string("a/b")}, {"found", true},
                   {"opacity", int64_t{128}},    {"x", 12.5},
                   {"picture", nullptr},         {"values", desktop::RawJson{R"({"k":1})"}}};
  EXPECT_EQ(desktop::formatEvent(event),
            R"({"t":0.333,"f":10,"ev":"node","path":"a/b","found":true,"opacity":128,"x":12.5,)"
            R"("picture":null,"values":{"k":1}})");
}

}  // namespace
